// A game of its own (kz_game.h): the keyboard, the pointer and the gamepads
// through the frame loop and through a replay, the saved values in memory and
// on disk, and every call's refusal of bad arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "ZAriz.h"
#include "display/audio.h"
#include "display/headless.h"
#include "kz_game.h"
#include "kz_gamehost.h"
#include "program/replay.h"
#include "program/replay_window.h"
#include "program/saved_values.h"
#include "support/harness.h"

namespace {

using zp::Ev;

// One frame, with these key events reaching the window during its wait.
void frame(std::initializer_list<std::pair<Ev, int>> keys = {}) {
    for (const auto& [ev, key] : keys) zp::headless_script(zp::headless_time(), ev, key);
    KZ_Refresh();
}

void as_game(const std::function<void()>& body) {
    run_game([&] {
        KZ_Init();
        body();
        return 0;
    });
    kz_resetrawinput();
}

const int16_t kNoAxes[KZ_TAP_AXES] = {};

// ---- the input, frame by frame ----------------------------------------------------------

TEST(GameInput, KeysHaveEdgesPerFrameAndATapWithinAFrameIsSeen) {
    as_game([] {
        ASSERT_EQ(KZ_KeyState(KZ_KEY_A), 0);  // the game asks: the keyboard enters from the next frame
        frame({{Ev::KeyDown, KZ_KEY_A}});
        EXPECT_EQ(KZ_KeyState(KZ_KEY_A), KZ_HELD | KZ_PRESSED);
        frame();
        EXPECT_EQ(KZ_KeyState(KZ_KEY_A), KZ_HELD);
        frame({{Ev::KeyUp, KZ_KEY_A}});
        EXPECT_EQ(KZ_KeyState(KZ_KEY_A), KZ_RELEASED);
        frame();
        EXPECT_EQ(KZ_KeyState(KZ_KEY_A), 0);
        // Down and up before the frame reads them: one frame down, then up.
        frame({{Ev::KeyDown, KZ_KEY_0}, {Ev::KeyUp, KZ_KEY_0}});
        EXPECT_EQ(KZ_KeyState(KZ_KEY_0), KZ_HELD | KZ_PRESSED);
        frame();
        EXPECT_EQ(KZ_KeyState(KZ_KEY_0), KZ_RELEASED);
        // A key the device knows reaches Pad and the keyboard alike.
        frame({{Ev::KeyDown, KZ_KEY_LEFT}});
        EXPECT_EQ(Pad.held.left, 1);
        EXPECT_EQ(KZ_KeyState(KZ_KEY_LEFT), KZ_HELD | KZ_PRESSED);
    });
}

// One frame during which `key` is pressed at once and again 5 s later (0:
// the window loses its focus and gets it back then): how long the frame
// lasted on the display's clock (a pause lasts until the second press), and
// the key's state as the game reads it after the frame.
struct AcrossAPause {
    uint32_t ms;
    int state;
};
AcrossAPause frame_across_a_pause(int key) {
    const uint32_t t = zp::headless_time();
    for (const uint32_t at : {t, t + 5000}) {
        if (key) {
            zp::headless_script(at, Ev::KeyDown, key);
            zp::headless_script(at + 1, Ev::KeyUp, key);
        } else {
            zp::headless_script(at, at == t ? Ev::FocusLost : Ev::FocusGained);
        }
    }
    KZ_Refresh();
    const AcrossAPause out{zp::headless_time() - t, key ? KZ_KeyState(key) : 0};
    while (zp::headless_time() <= t + 5001) KZ_Refresh();
    return out;
}

TEST(GameInput, SpaceAndPPauseUntilTheGameAsksForThem) {
    as_game([] {
        for (int key : {KZ_KEY_SPACE, KZ_KEY_P, KZ_KEY_PAUSE}) EXPECT_GE(frame_across_a_pause(key).ms, 5000u) << key;
        for (int key : {KZ_KEY_SPACE, KZ_KEY_P}) {
            SCOPED_TRACE(key);
            ASSERT_EQ(KZ_KeyState(key), 0);  // asked for: the game's from the next frame
            const AcrossAPause taken = frame_across_a_pause(key);
            EXPECT_LT(taken.ms, 100u) << "no pause";
            EXPECT_EQ(taken.state, KZ_HELD | KZ_PRESSED);
        }
        // The Pause key and the window's focus still pause, asked for or not.
        ASSERT_EQ(KZ_KeyState(KZ_KEY_PAUSE), 0);
        const AcrossAPause pause = frame_across_a_pause(KZ_KEY_PAUSE);
        EXPECT_GE(pause.ms, 5000u);
        EXPECT_EQ(pause.state, 0);
        EXPECT_GE(frame_across_a_pause(0).ms, 5000u);
    });
    // A new run has asked for nothing yet.
    as_game([] { EXPECT_GE(frame_across_a_pause(KZ_KEY_SPACE).ms, 5000u); });
}

TEST(GameInput, ThePointerIsKnownWithNoButtonHeld) {
    as_game([] {
        int x = -1, y = -1;
        ASSERT_EQ(KZ_PointerPosition(&x, &y), 0);
        zp::raw_pointer(10, 300, true);
        frame();
        EXPECT_EQ(KZ_PointerPosition(&x, &y), 1);
        EXPECT_EQ(x, 10);
        EXPECT_EQ(y, 300);
        EXPECT_EQ(Stylus.held, 0);
        // It leaves the picture: not over it, where it last was.
        zp::raw_pointer(-5, 900, false);
        frame();
        EXPECT_EQ(KZ_PointerPosition(&x, &y), 0);
        EXPECT_EQ(x, 10);
        EXPECT_EQ(y, 300);
    });
}

TEST(GameInput, AGamepadReadsAsItselfAndDrivesPad) {
    as_game([] {
        const uint16_t a = 1u << KZ_PAD_A;
        int16_t left[KZ_TAP_AXES] = {-30000, 0, 0, 0, 0, 0};
        zp::raw_gamepad(0, true, a, left);
        frame();
        EXPECT_EQ(KZ_GamepadConnected(0), 1);
        EXPECT_EQ(KZ_GamepadConnected(1), 0);
        EXPECT_EQ(KZ_GamepadButtonState(0, KZ_PAD_A), KZ_HELD | KZ_PRESSED);
        int v = 0;
        EXPECT_EQ(KZ_GamepadAxisValue(0, KZ_AXIS_LEFTX, &v), KZ_OK);
        EXPECT_EQ(v, -30000);
        // The stick is the left key; the first button one action pulse per press.
        EXPECT_EQ(Pad.held.left, 1);
        EXPECT_EQ(Pad.pressed.action, 1);
        frame();
        EXPECT_EQ(Pad.pressed.action, 0) << "a held button is one press";
        EXPECT_EQ(KZ_GamepadButtonState(0, KZ_PAD_A), KZ_HELD);
        // A stick barely off centre is no direction; the d-pad is.
        int16_t slight[KZ_TAP_AXES] = {-8000, 8000, 0, 0, 0, 0};
        zp::raw_gamepad(0, true, 1u << KZ_PAD_UP, slight);
        frame();
        EXPECT_EQ(Pad.released.left, 1);
        EXPECT_EQ(Pad.pressed.up, 1);
        EXPECT_EQ(Pad.held.down, 0);
        EXPECT_EQ(KZ_GamepadButtonState(0, KZ_PAD_A), KZ_RELEASED);
        // Unplugged: nothing held, no axes.
        zp::raw_gamepad(0, false, 0xFFFF, slight);
        frame();
        EXPECT_EQ(KZ_GamepadConnected(0), 0);
        EXPECT_EQ(Pad.released.up, 1);
        EXPECT_EQ(KZ_GamepadAxisValue(0, KZ_AXIS_LEFTY, &v), KZ_OK);
        EXPECT_EQ(v, 0);
    });
}

TEST(GameInput, ArgumentsOutOfRangeAreRefused) {
    int v = 0;
    const struct {
        const char* call;
        int got, want;
    } cases[] = {
        {"key 0", KZ_KeyState(0), KZ_ERANGE},
        {"key 256", KZ_KeyState(256), KZ_ERANGE},
        {"key -1", KZ_KeyState(-1), KZ_ERANGE},
        {"pointer into null", KZ_PointerPosition(nullptr, &v), KZ_EARG},
        {"pointer y into null", KZ_PointerPosition(&v, nullptr), KZ_EARG},
        {"pad -1", KZ_GamepadConnected(-1), KZ_ERANGE},
        {"pad 4", KZ_GamepadConnected(KZ_GAMEPADS), KZ_ERANGE},
        {"button 15", KZ_GamepadButtonState(0, KZ_PAD_BUTTONS), KZ_ERANGE},
        {"button of pad 4", KZ_GamepadButtonState(KZ_GAMEPADS, 0), KZ_ERANGE},
        {"button -1", KZ_GamepadButtonState(0, -1), KZ_ERANGE},
        {"axis 6", KZ_GamepadAxisValue(0, KZ_PAD_AXES, &v), KZ_ERANGE},
        {"axis of pad -1", KZ_GamepadAxisValue(-1, 0, &v), KZ_ERANGE},
        {"axis into null", KZ_GamepadAxisValue(0, 0, nullptr), KZ_EARG},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.call;
    // Raw input out of range goes nowhere.
    ASSERT_EQ(KZ_KeyState(KZ_KEY_A), 0);
    zp::raw_gamepad(KZ_TAP_PADS, true, 1, kNoAxes);
    zp::raw_gamepad(-1, true, 1, kNoAxes);
    kz_rawkey(0, true);
    kz_rawkey(4096, true);
    KZ_FrameInput in;
    kz_gatherinput(in);
    EXPECT_FALSE(kz_tapextended(in));
    kz_resetrawinput();
}

// ---- through a replay ---------------------------------------------------------------------

struct RecordTap : KZ_FrameTap {
    zp::InputStream stream;
    void input(uint32_t, KZ_FrameInput& in) override { stream.add(in); }
};

struct PlayTap : KZ_FrameTap {
    explicit PlayTap(const std::vector<uint8_t>* body) : cursor(body) {}
    zp::InputCursor cursor;
    void input(uint32_t, KZ_FrameInput& in) override { in = cursor.next(); }
};

// A game that reads every new input: what it read each frame, as text.
std::string reading_game(bool reads, const std::function<void(int)>& before_frame) {
    std::ostringstream seen;
    as_game([&] {
        for (int f = 0; f < 40; f++) {
            before_frame(f);
            KZ_Refresh();
            int x = 0, y = 0, ax = 0;
            if (reads) {
                const int over = KZ_PointerPosition(&x, &y);
                KZ_GamepadAxisValue(1, KZ_AXIS_RIGHTTRIGGER, &ax);
                seen << KZ_KeyState(KZ_KEY_Z) << KZ_KeyState(KZ_KEY_F1) << over << ' ' << x << ',' << y << ' '
                     << KZ_GamepadConnected(1) << KZ_GamepadButtonState(1, KZ_PAD_START) << ' ' << ax << ' ';
            }
            seen << int(Pad.held.right) << int(Pad.pressed.action) << ';';
        }
    });
    return seen.str();
}

// What a player does: keys, the pointer and a pad over the 40 frames.
void play(int f) {
    if (f == 3) zp::headless_script(zp::headless_time(), Ev::KeyDown, KZ_KEY_Z);
    if (f == 9) zp::headless_script(zp::headless_time(), Ev::KeyUp, KZ_KEY_Z);
    if (f == 12) {
        zp::headless_script(zp::headless_time(), Ev::KeyDown, KZ_KEY_F1);
        zp::headless_script(zp::headless_time(), Ev::KeyUp, KZ_KEY_F1);
    }
    if (f >= 5 && f < 30) zp::raw_pointer(f * 7, 319 - f, f != 20);
    int16_t axes[KZ_TAP_AXES] = {int16_t(f * 1200), 0, 0, 0, 0, int16_t(f * 800)};
    if (f == 15) zp::raw_gamepad(1, true, 1u << KZ_PAD_START | 1u << KZ_PAD_A, axes);
    if (f > 15 && f < 35) zp::raw_gamepad(1, true, f % 4 ? 1u << KZ_PAD_START : 0, axes);
    if (f == 35) zp::raw_gamepad(1, false, 0, nullptr);
}

std::vector<uint8_t> recorded(bool reads, std::string& seen, uint16_t& version) {
    RecordTap rec;
    kz_settap(&rec);
    seen = reading_game(reads, play);
    kz_settap(nullptr);
    zp::Replay r;
    r.head = {"test", "1", "1", 1, 40, rec.stream.frames(), zp::ReplayEnd::Stopped,
              false, 0};
    r.input = rec.stream.bytes();
    std::vector<uint8_t> file;
    std::string why;
    EXPECT_TRUE(zp::write_replay(r, file, why)) << why;
    zp::Replay back;
    EXPECT_TRUE(zp::read_replay(file.data(), file.size(), back, why)) << why;
    version = back.head.version;
    return back.input;
}

TEST(GameInputReplay, AGameThatReadsTheNewInputPlaysBackAsRecorded) {
    std::string live;
    uint16_t version = 0;
    const std::vector<uint8_t> input = recorded(true, live, version);
    EXPECT_EQ(version, zp::REPLAY_VERSION);
    // Played back while the player does something else: the recorded input counts.
    PlayTap player(&input);
    kz_settap(&player);
    const std::string played = reading_game(true, [](int f) {
        zp::headless_script(zp::headless_time(), Ev::KeyDown, KZ_KEY_F1);
        zp::raw_pointer(f, f, true);
        zp::raw_gamepad(1, true, 0x7FFF, kNoAxes);
    });
    kz_settap(nullptr);
    EXPECT_EQ(played, live);
    EXPECT_NE(live.find("1 35,314"), std::string::npos) << "the pointer was seen: " << live;
}

TEST(GameInputReplay, AGameThatNeverAsksKeepsTheOriginalFormatAndGainsThePadAnyway) {
    std::string live;
    uint16_t version = 0;
    recorded(false, live, version);
    // The pad's buttons and stick reach the original's Pad, so the pad enters
    // the replay; the keyboard and the pointer never asked for do not.
    EXPECT_EQ(version, zp::REPLAY_VERSION);
    EXPECT_NE(live.find("11;"), std::string::npos) << live;

    RecordTap rec;
    kz_settap(&rec);
    reading_game(false, [](int f) {
        if (f == 3) zp::headless_script(zp::headless_time(), Ev::KeyDown, KZ_KEY_Z);
        zp::raw_pointer(f, f, true);
    });
    kz_settap(nullptr);
    const std::vector<uint8_t> body = rec.stream.bytes();
    zp::InputCursor cursor(&body);
    for (uint32_t f = 0; f < rec.stream.frames(); f++) ASSERT_FALSE(kz_tapextended(cursor.next())) << f;
}

// Extended input that unpacks but is not in its one form: refused.
TEST(GameInputReplay, ExtendedInputNotInItsOneFormIsRefused) {
    const struct {
        const char* name;
        std::vector<uint8_t> input;
    } cases[] = {
        {"no extra part after its bit", {0x20}},
        {"an extra part of nothing", {0x20, 0x00}},
        {"an unknown extra bit", {0x20, 0x40}},
        {"no keys in a key change", {0x20, 0x01, 0x00}},
        {"key 0", {0x20, 0x01, 0x01, 0x00}},
        {"keys out of order", {0x20, 0x01, 0x02, 0x41, 0x41}},
        {"more keys than there are", {0x20, 0x01, 0x80, 0x02}},
        {"the pointer off the screen", {0x20, 0x02, 0x01, 0xF0, 0x01, 0x00}},
        {"the pointer as it was", {0x20, 0x02, 0x00, 0x00, 0x00}},
        {"a pointer flag of 2", {0x20, 0x02, 0x02, 0x00, 0x00}},
        {"a pad unplugged that was never there", {0x20, 0x04, 0x00}},
        {"a pad with a sixteenth button", {0x20, 0x04, 0x01, 0x80, 0x80, 0x02, 0, 0, 0, 0, 0, 0}},
        {"an axis past its range", {0x20, 0x04, 0x01, 0x00, 0x80, 0x80, 0x04, 0, 0, 0, 0, 0}},
        {"a pad record cut short", {0x20, 0x04, 0x01, 0x01, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zp::Replay r;
        r.head = {"test", "1", "1", 1, 40, 1, zp::ReplayEnd::Stopped, false, 0};
        r.input = c.input;
        std::vector<uint8_t> out;
        std::string why;
        EXPECT_FALSE(zp::write_replay(r, out, why));
        EXPECT_NE(why.find("corrupt"), std::string::npos) << why;
    }
    // Well formed, the same records pass; in a file that says version 1 they do not.
    zp::Replay r;
    r.head = {"test", "1", "1", 1, 40, 1, zp::ReplayEnd::Stopped, false, 0};
    r.input = {0x20, 0x03, 0x02, 0x41, 0x5A, 0x01, 0x05, 0x06};
    std::vector<uint8_t> file;
    std::string why;
    ASSERT_TRUE(zp::write_replay(r, file, why)) << why;
    EXPECT_EQ(file[8], zp::REPLAY_VERSION);
    file[8] = zp::REPLAY_VERSION_ORIGINAL;
    zp::Replay back;
    EXPECT_FALSE(zp::read_replay(file.data(), file.size(), back, why));
    EXPECT_NE(why.find("corrupt"), std::string::npos) << why;
}

// ---- saved values ---------------------------------------------------------------------------

// A store in memory that counts its writes.
struct MemoryStore {
    std::string bytes;
    bool present = false, fail = false;
    int writes = 0, set_asides = 0;
    zp::SaveBackend backend() {
        zp::SaveBackend b;
        b.load = [this](const std::string&, std::string& out) {
            out = bytes;
            return present ? 1 : 0;
        };
        b.store = [this](const std::string&, const std::string& in) {
            if (fail) return false;
            bytes = in;
            present = true;
            writes++;
            return true;
        };
        b.set_aside = [this](const std::string&) { set_asides++; };
        return b;
    }
};

class SavedValues : public testing::Test {
protected:
    void SetUp() override { zp::set_save_backend(store.backend()); }
    void TearDown() override {
        zp::set_save_backend({});
        zp::reset_game_identity();
    }
    MemoryStore store;
};

TEST_F(SavedValues, NumbersAndTextsComeBackAndAreWrittenAtOnce) {
    EXPECT_EQ(KZ_SaveSetNumber("best", -9007199254740993LL), KZ_OK);
    EXPECT_EQ(KZ_SaveSetText("name", "Zoe the 3rd"), KZ_OK);
    EXPECT_EQ(KZ_SaveSetText("empty", ""), KZ_OK);
    EXPECT_EQ(store.writes, 3);
    EXPECT_EQ(KZ_SaveSetNumber("best", -9007199254740993LL), KZ_OK);
    EXPECT_EQ(store.writes, 3) << "an unchanged value is not written again";

    // A later run reads what this one wrote.
    zp::set_save_backend(store.backend());
    int64_t n = 0;
    char text[16] = "unchanged";
    EXPECT_EQ(KZ_SaveGetNumber("best", &n), KZ_OK);
    EXPECT_EQ(n, -9007199254740993LL);
    EXPECT_EQ(KZ_SaveGetText("name", text, sizeof text), 11);
    EXPECT_STREQ(text, "Zoe the 3rd");
    EXPECT_EQ(KZ_SaveGetText("empty", text, sizeof text), 0);
    EXPECT_STREQ(text, "");

    const struct {
        const char* call;
        int got, want;
    } cases[] = {
        {"a number that is not there", KZ_SaveGetNumber("none", &n), KZ_ENOTFOUND},
        {"a text read as a number", KZ_SaveGetNumber("name", &n), KZ_ETYPE},
        {"a number read as a text", KZ_SaveGetText("best", text, sizeof text), KZ_ETYPE},
        {"a text one byte too long for the buffer", KZ_SaveGetText("name", text, 11), KZ_ESPACE},
        {"remove what is not there", KZ_SaveRemove("none"), KZ_ENOTFOUND},
        {"remove", KZ_SaveRemove("name"), KZ_OK},
        {"a removed text", KZ_SaveGetText("name", text, sizeof text), KZ_ENOTFOUND},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.call;
    EXPECT_STREQ(text, "") << "a refused read leaves the buffer";
}

TEST_F(SavedValues, BadKeysTextsAndBuffersAreRefusedAndChangeNothing) {
    const std::string long_key(KZ_SAVE_MAX_KEY + 1, 'k'), longest_key(KZ_SAVE_MAX_KEY, 'k');
    const std::string long_text(KZ_SAVE_MAX_TEXT + 1, 't'), longest_text(KZ_SAVE_MAX_TEXT, 't');
    int64_t n = 0;
    char buf[8];
    const struct {
        const char* call;
        int got, want;
    } cases[] = {
        {"null key", KZ_SaveSetNumber(nullptr, 1), KZ_EARG},
        {"empty key", KZ_SaveSetNumber("", 1), KZ_EARG},
        {"a key too long", KZ_SaveSetNumber(long_key.c_str(), 1), KZ_EARG},
        {"the longest key", KZ_SaveSetNumber(longest_key.c_str(), 1), KZ_OK},
        {"a key with a space", KZ_SaveSetNumber("a b", 1), KZ_EARG},
        {"a key with a slash", KZ_SaveSetText("../x", "t"), KZ_EARG},
        {"null text", KZ_SaveSetText("t", nullptr), KZ_EARG},
        {"a text with a newline", KZ_SaveSetText("t", "two\nlines"), KZ_EARG},
        {"a text with a tab", KZ_SaveSetText("t", "a\tb"), KZ_EARG},
        {"a text too long", KZ_SaveSetText("t", long_text.c_str()), KZ_EARG},
        {"the longest text", KZ_SaveSetText("t", longest_text.c_str()), KZ_OK},
        {"UTF-8 text", KZ_SaveSetText("u", "caf\xC3\xA9"), KZ_OK},
        {"read into null", KZ_SaveGetNumber("t", nullptr), KZ_EARG},
        {"read text into null", KZ_SaveGetText("t", nullptr, 8), KZ_EARG},
        {"read text into 0 bytes", KZ_SaveGetText("t", buf, 0), KZ_EARG},
        {"read with a bad key", KZ_SaveGetNumber("a b", &n), KZ_EARG},
        {"remove a bad key", KZ_SaveRemove(""), KZ_EARG},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.call;
    EXPECT_EQ(store.writes, 3);
    // The store holds KZ_SAVE_MAX_ENTRIES values; one more is refused, a change is not.
    for (int i = 3; i < KZ_SAVE_MAX_ENTRIES; i++) ASSERT_EQ(KZ_SaveSetNumber(("k" + std::to_string(i)).c_str(), i), KZ_OK);
    EXPECT_EQ(KZ_SaveSetNumber("one-more", 1), KZ_EFULL);
    EXPECT_EQ(KZ_SaveSetNumber("k3", 33), KZ_OK);
    // What was written reads back whole.
    std::string why;
    EXPECT_TRUE(zp::parse_save(store.bytes, why)) << why;
    EXPECT_EQ(KZ_SaveGetText("u", buf, sizeof buf), 5);
}

TEST_F(SavedValues, ACorruptStoreCountsAsEmptyWithOneLine) {
    const std::string good = "zariz-save 1\nn a 1\nt b x y\nend 2\n";
    const char* corrupt[] = {
        "",
        "zariz-save 2\nend 0\n",
        "zariz-save 1\nn a 1\n",                       // cut short
        "zariz-save 1\nn a 1\nend 2\n",                // a count that does not match
        "zariz-save 1\nn a 01\nend 1\n",               // a number not in its one form
        "zariz-save 1\nn a 99999999999999999999\nend 1\n",
        "zariz-save 1\nn a 1\nn a 2\nend 2\n",         // a key twice
        "zariz-save 1\nx a 1\nend 1\n",
        "zariz-save 1\nt a b\tc\nend 1\n",
        "zariz-save 1\nend 0\ntrailing",
    };
    store.present = true;
    store.bytes = good;
    zp::set_save_backend(store.backend());
    int64_t n = 0;
    EXPECT_EQ(KZ_SaveGetNumber("a", &n), KZ_OK);
    for (const char* text : corrupt) {
        SCOPED_TRACE(text);
        store.bytes = text;
        store.set_asides = 0;
        zp::set_save_backend(store.backend());
        testing::internal::CaptureStderr();
        EXPECT_EQ(KZ_SaveGetNumber("a", &n), KZ_ENOTFOUND);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(store.set_asides, 1);
        // The store goes on, empty: a new value is kept.
        EXPECT_EQ(KZ_SaveSetNumber("a", 2), KZ_OK);
        EXPECT_EQ(KZ_SaveGetNumber("a", &n), KZ_OK);
    }
    // A store that cannot be written keeps the value for the run and says so.
    store.fail = true;
    EXPECT_EQ(KZ_SaveSetNumber("c", 3), KZ_EIO);
    EXPECT_EQ(KZ_SaveGetNumber("c", &n), KZ_OK);
    EXPECT_EQ(n, 3);
}

// A game that draws what it loaded and saves over it during its run: its
// replay starts from the values its recording started from, played straight
// and after a window's seek back (a run again from the start), though the
// recorded run changed them and the replay's run has no store.
TEST_F(SavedValues, AReplayStartsFromTheValuesItsRecordingStartedFrom) {
    ASSERT_EQ(KZ_SaveSetNumber("best", 500), KZ_OK);
    ASSERT_EQ(KZ_SaveSetText("name", "Zoe"), KZ_OK);
    std::vector<int64_t> loaded;
    const auto game = [&] {
        KZ_Init();
        int64_t best = 0;
        char name[8] = "";
        KZ_SaveGetNumber("best", &best);
        KZ_SaveGetText("name", name, sizeof name);
        loaded.push_back(best);
        for (int f = 0; f < 200; f++) {
            kz_bgcolor = uint16_t(best * 7 + f + name[0]);
            if (f == 20) KZ_SaveSetNumber("best", best + 1000);
            KZ_Refresh();
        }
        return 0;
    };
    const zp::ReplayProgram program = zp::replay_program();
    zp::set_replay_program({"test", "1", nullptr, [] {}});
    zp::start_input_recording(1);
    run_game(game);
    zp::Replay rec;
    ASSERT_TRUE(zp::recorded_replay(rec, true));
    zp::stop_input_recording();
    std::vector<uint8_t> file;
    std::string why;
    ASSERT_TRUE(zp::write_replay(rec, file, why)) << why;
    zp::Replay back;
    ASSERT_TRUE(zp::read_replay(file.data(), file.size(), back, why)) << why;
    EXPECT_EQ(back.head.version, zp::REPLAY_VERSION_SAVED);
    ASSERT_EQ(back.saved.size(), 2u);
    EXPECT_EQ(back.saved.at("best").number, 500);

    // As the program plays a replay: no store. Left at frame 150 goes back to the start.
    zp::set_save_backend({});
    engine_reset();
    zp::headless_reset(0);
    zp::headless_script(25 * 150, Ev::KeyDown, VK_LEFT);
    zp::headless_script(25 * 150 + 1, Ev::KeyUp, VK_LEFT);
    scripted_game_body = game;
    zp::play_replay_window("test", back, [] { return WinMain(test_instance(), nullptr, nullptr, 0); });
    scripted_game_body = nullptr;
    zp::set_pause_enabled(true);
    const zp::ReplayOutcome got{zp::picture_hash(zp::last_picture()), zp::audio_hash()};
    const uint32_t played = zp::playback_played();
    zp::stop_playback();
    EXPECT_EQ(loaded, (std::vector<int64_t>{500, 500, 500})) << "the recorded run, the playback, the seek back";
    EXPECT_EQ(zp::replay_difference(back, false, 0, got, played), "");
    zp::set_replay_program(program);
}

TEST(SavedValuesFile, WrittenAtomicallyInItsFolderAndACorruptFileSetAside) {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "author-input-saved" / "bricks";
    std::filesystem::remove_all(dir.parent_path());
    zp::set_save_backend(zp::file_save_backend(dir.string()));
    EXPECT_EQ(KZ_SaveSetNumber("level", 7), KZ_OK);
    const std::filesystem::path file = dir / "saved";
    ASSERT_TRUE(std::filesystem::exists(file));
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) entries += e.path() == file ? 1 : 100;
    EXPECT_EQ(entries, 1u) << "no temporary file left";

    // Damaged on disk: the next run starts empty, the damaged file is kept aside.
    { std::ofstream(file, std::ios::binary | std::ios::app) << "garbage"; }
    zp::set_save_backend(zp::file_save_backend(dir.string()));
    int64_t n = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(KZ_SaveGetNumber("level", &n), KZ_ENOTFOUND);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("unreadable"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "saved.corrupt"));
    EXPECT_EQ(KZ_SaveSetNumber("level", 8), KZ_OK);
    zp::set_save_backend(zp::file_save_backend(dir.string()));
    EXPECT_EQ(KZ_SaveGetNumber("level", &n), KZ_OK);
    EXPECT_EQ(n, 8);

    // A folder that cannot be made: refused, the value kept for the run.
    const std::filesystem::path blocked = dir / "saved.corrupt" / "below";
    zp::set_save_backend(zp::file_save_backend(blocked.string()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(KZ_SaveSetNumber("level", 9), KZ_EIO);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("could not keep"), std::string::npos);
    EXPECT_EQ(KZ_SaveGetNumber("level", &n), KZ_OK);
    EXPECT_EQ(n, 9);
    zp::set_save_backend({});
    std::filesystem::remove_all(dir.parent_path());
}

// ---- identity ----------------------------------------------------------------------------------

TEST(GameIdentity, NamesVersionsAndTitlesAreChecked) {
    const std::string long33(33, 'a');
    const struct {
        const char* name;
        const char* version;
        int want;
    } identities[] = {
        {"bricks", "1.0", KZ_OK},
        {"b2-x_y.z", "2026.12-beta+3", KZ_OK},
        {nullptr, "1", KZ_EARG},
        {"bricks", nullptr, KZ_EARG},
        {"", "1", KZ_EARG},
        {"Bricks", "1", KZ_EARG},
        {"-bricks", "1", KZ_EARG},
        {"../x", "1", KZ_EARG},
        {long33.c_str(), "1", KZ_EARG},
        {"bricks", "", KZ_EARG},
        {"bricks", "1 0", KZ_EARG},
        {"bricks", long33.c_str(), KZ_EARG},
    };
    for (const auto& c : identities) {
        zp::reset_game_identity();
        EXPECT_EQ(KZ_SetGameIdentity(c.name, c.version), c.want) << (c.name ? c.name : "null");
        EXPECT_EQ(zp::game_name().empty(), c.want != KZ_OK);
    }
    zp::reset_game_identity();
    zp::set_default_game_name("my-game");
    EXPECT_EQ(zp::effective_game_name(), "my-game");
    ASSERT_EQ(KZ_SetGameIdentity("bricks", "1.0"), KZ_OK);
    EXPECT_EQ(zp::effective_game_name(), "bricks");
    EXPECT_EQ(zp::game_version(), "1.0");

    EXPECT_EQ(zp::game_title(), "Coded using ZAriz");
    const std::string long65(65, 't');
    for (const char* bad : {static_cast<const char*>(nullptr), "", "tab\there", long65.c_str(), "caf\xC3\xA9"})
        EXPECT_EQ(KZ_SetWindowTitle(bad), KZ_EARG);
    EXPECT_EQ(zp::game_title(), "Coded using ZAriz");
    EXPECT_EQ(KZ_SetWindowTitle("Bricks - level 1"), KZ_OK);
    EXPECT_EQ(zp::game_title(), "Bricks - level 1");
    zp::reset_game_identity();
}

}  // namespace
