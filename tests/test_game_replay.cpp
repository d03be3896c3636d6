// Replays: the file read strictly, and the real game recorded and played back
// on the headless display to the same picture, sound and score, however its
// run ended; a window's seek back lands on the frame a straight playback shows.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "display/audio.h"
#include "game.h"
#include "game_hooks.h"
#include "kz_game.h"
#include "program/replay.h"
#include "program/replay_window.h"
#include "support/harness.h"

using zp::Ev;
using zp::Replay;

namespace {

// ---- the file ---------------------------------------------------------------------

KZ_FrameInput frame(int x, int y, int held, int keys = 0, uint32_t step = 25) {
    KZ_FrameInput in;
    in.x = int16_t(x);
    in.y = int16_t(y);
    in.held = uint8_t(held);
    in.keys = uint8_t(keys);
    in.step = step;
    return in;
}

bool same_input(const KZ_FrameInput& a, const KZ_FrameInput& b) {
    return a.x == b.x && a.y == b.y && a.held == b.held && a.keys == b.keys && a.step == b.step;
}

// Frames with every kind of change, runs of equal ones, the screen's edges,
// a long clock step (a pause) and the first frame's reading.
std::vector<KZ_FrameInput> sample_frames() {
    std::vector<KZ_FrameInput> f = {frame(0, 0, 0, 0, 317)};
    for (int i = 0; i < 40; i++) f.push_back(frame(0, 0, 0));
    f.push_back(frame(239, 319, 1));
    f.push_back(frame(120, 319, 1));
    f.push_back(frame(120, 7, 1, KZ_TAPKEY_ALL));
    f.push_back(frame(120, 7, 0, KZ_TAPKEY_ACTION, 86400000));
    for (int i = 0; i < 300; i++) f.push_back(frame(i % 240, 300 - i % 290, i & 1, (i / 7) & 31, 24 + i % 3));
    for (int i = 0; i < 1000; i++) f.push_back(frame(5, 6, 1));
    return f;
}

Replay sample_replay() {
    zp::InputStream s;
    for (const KZ_FrameInput& in : sample_frames()) s.add(in);
    Replay r;
    r.head = {"zariz", "1.0.0", "1.0.0", 3, 40, s.frames(), zp::ReplayEnd::ClosedAfterPaint, true, 4040};
    r.input = s.bytes();
    r.outcome = {0x473e1136488c0a65ull, 0x8d82604a3b1c1a38ull};
    return r;
}

std::vector<uint8_t> bytes_of(const Replay& r) {
    std::vector<uint8_t> out;
    std::string why;
    EXPECT_TRUE(zp::write_replay(r, out, why)) << why;
    return out;
}

TEST(ReplayFile, FramesComeBackAsTheyWentInAndTheHeaderWhole) {
    const Replay r = sample_replay();
    const std::vector<uint8_t> file = bytes_of(r);
    Replay back;
    std::string why;
    ASSERT_TRUE(zp::read_replay(file.data(), file.size(), back, why)) << why;
    EXPECT_EQ(back.head.program, "zariz");
    EXPECT_EQ(back.head.seed, 3u);
    EXPECT_EQ(back.head.frames, r.head.frames);
    EXPECT_EQ(back.head.end, zp::ReplayEnd::ClosedAfterPaint);
    EXPECT_TRUE(back.head.has_score);
    EXPECT_EQ(back.head.score, 4040);
    EXPECT_EQ(back.outcome, r.outcome);
    EXPECT_EQ(back.input, r.input);
    zp::InputCursor cursor(&back.input);
    const std::vector<KZ_FrameInput> frames = sample_frames();
    for (size_t i = 0; i < frames.size(); i++) ASSERT_TRUE(same_input(cursor.next(), frames[i])) << "frame " << i;
    // Past the end, the last frame again.
    EXPECT_TRUE(same_input(cursor.next(), frames.back()));
    // Only changes are stored: the run of 1000 equal frames costs a record.
    EXPECT_LT(r.input.size(), 300u * 8 + 64);
}

// Saved values of every kind the store holds: numbers at their ends, the
// longest key and text, an empty text, UTF-8.
zp::SavedValues sample_saved() {
    zp::SavedValues v;
    v["best"].number = INT64_MIN;
    v[std::string(KZ_SAVE_MAX_KEY, 'k')].number = INT64_MAX;
    v["name"] = {true, 0, "Zo\xC3\xAB the 3rd"};
    v["empty"] = {true, 0, ""};
    v["A-z_0.9"] = {true, 0, std::string(KZ_SAVE_MAX_TEXT, '~')};
    return v;
}

TEST(ReplayFile, EveryCutShortFileIsRefused) {
    Replay saved = sample_replay();
    saved.saved = sample_saved();
    for (const std::vector<uint8_t>& file : {bytes_of(sample_replay()), bytes_of(saved)}) {
        for (size_t n = 0; n < file.size(); n++) {
            Replay back;
            std::string why;
            ASSERT_FALSE(zp::read_replay(file.data(), n, back, why)) << n << " bytes";
            EXPECT_FALSE(why.empty());
            EXPECT_EQ(why.find('\n'), std::string::npos);
        }
    }
}

// Header fields at their offsets in a file whose names are "zariz", "1.0.0", "1.0.0".
constexpr size_t AT_VERSION = 8, AT_RATE = 32, AT_FRAMES = 34, AT_END = 38, AT_FLAGS = 39, AT_INPUT = 48,
                 AT_PACKED = 52, AT_BODY = 56;

void put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) f[at + size_t(i)] = uint8_t(v >> (8 * i));
}

TEST(ReplayFile, DamagedFilesAreRefusedWithTheirReason) {
    const std::vector<uint8_t> good = bytes_of(sample_replay());
    const uint32_t frames = sample_replay().head.frames;
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* reason;
    } cases[] = {
        {"not a replay", [](auto& f) { f[1] = 'z'; }, "not a replay"},
        {"a later version", [](auto& f) { f[AT_VERSION] = 4; }, "format version 4"},
        {"a name with a space", [](auto& f) { f[11] = ' '; }, "printable"},
        {"a name longer than the file", [](auto& f) { f[10] = 200; }, "printable"},
        {"no frames", [](auto& f) { put32(f, AT_FRAMES, 0); }, "0 frames"},
        {"too many frames", [](auto& f) { put32(f, AT_FRAMES, zp::REPLAY_MAX_FRAMES + 1); }, "frames"},
        {"one frame fewer than the input", [=](auto& f) { put32(f, AT_FRAMES, frames - 1); }, "more frames"},
        {"one frame more than the input", [=](auto& f) { put32(f, AT_FRAMES, frames + 1); }, "holds"},
        {"frame rate 0", [](auto& f) { f[AT_RATE] = 0; }, "frame rate"},
        {"an unknown end", [](auto& f) { f[AT_END] = 4; }, "unknown end"},
        {"unknown flags", [](auto& f) { f[AT_FLAGS] = 3; }, "flags"},
        {"a score without its flag", [](auto& f) { f[AT_FLAGS] = 0; }, "flags"},
        {"more input than the packed bytes can hold", [](auto& f) { put32(f, AT_INPUT, 30u << 20); }, "packed"},
        {"input past the limit", [](auto& f) { put32(f, AT_INPUT, 0xFFFFFFF0u); }, "input of"},
        {"a packed size past the end", [](auto& f) { put32(f, AT_PACKED, 1u << 30); }, "cut short"},
        {"a packed size short of the trailer", [](auto& f) {
             uint32_t n = uint32_t(f[AT_PACKED]) | uint32_t(f[AT_PACKED + 1]) << 8;
             put32(f, AT_PACKED, n - 1);
         }, "does not match"},
        {"a byte after the trailer", [](auto& f) { f.push_back(0); }, "does not match"},
        {"a broken trailer", [](auto& f) { f.back() = 'X'; }, "trailer"},
        {"packed bytes that do not unpack", [](auto& f) { f[AT_BODY + 5] ^= 0xFF; f[AT_BODY + 6] ^= 0x5A; }, "corrupt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> f = good;
        c.damage(f);
        Replay back;
        std::string why;
        EXPECT_FALSE(zp::read_replay(f.data(), f.size(), back, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

// A replay carries the game's saved values as its run began, between the
// header's score and the input; one that began with none is written as
// before them, byte for byte.
TEST(ReplayFile, SavedValuesComeBackAndWithoutThemTheFileIsAsBefore) {
    Replay r = sample_replay();
    const std::vector<uint8_t> plain = bytes_of(r);
    EXPECT_EQ(plain[AT_VERSION], zp::REPLAY_VERSION_ORIGINAL);
    r.saved = sample_saved();
    const std::vector<uint8_t> file = bytes_of(r);
    EXPECT_EQ(file[AT_VERSION], zp::REPLAY_VERSION_SAVED);
    Replay back;
    std::string why;
    ASSERT_TRUE(zp::read_replay(file.data(), file.size(), back, why)) << why;
    EXPECT_EQ(back.saved, r.saved);
    EXPECT_EQ(back.input, r.input);
    EXPECT_EQ(back.outcome, r.outcome);
    EXPECT_EQ(back.head.score, 4040);
    std::vector<uint8_t> without = file;
    without.erase(without.begin() + AT_INPUT, without.begin() + ptrdiff_t(AT_INPUT + file.size() - plain.size()));
    without[AT_VERSION] = zp::REPLAY_VERSION_ORIGINAL;
    EXPECT_EQ(without, plain);

    // Only what the store could hold is written.
    zp::SavedValues too_many;
    for (int i = 0; i <= KZ_SAVE_MAX_ENTRIES; i++) too_many["k" + std::to_string(i)].number = i;
    const zp::SavedValues unwritable[] = {
        too_many,
        {{"a b", {}}},
        {{std::string(KZ_SAVE_MAX_KEY + 1, 'k'), {}}},
        {{"t", {true, 0, "two\nlines"}}},
        {{"t", {true, 0, std::string(KZ_SAVE_MAX_TEXT + 1, 't')}}},
        {{"t", {true, 0, std::string("a\0b", 3)}}},
    };
    for (const zp::SavedValues& values : unwritable) {
        r.saved = values;
        std::vector<uint8_t> out;
        EXPECT_FALSE(zp::write_replay(r, out, why));
        EXPECT_NE(why.find("saved values"), std::string::npos) << why;
    }
}

std::vector<uint8_t> number_entry(const std::string& key) {
    std::vector<uint8_t> e = {uint8_t(key.size())};
    e.insert(e.end(), key.begin(), key.end());
    e.insert(e.end(), 9, 0);  // the kind, a number, and the number 0
    return e;
}

std::vector<uint8_t> text_entry(const std::string& key, const std::string& text) {
    std::vector<uint8_t> e = {uint8_t(key.size())};
    e.insert(e.end(), key.begin(), key.end());
    e.push_back(1);
    e.push_back(uint8_t(text.size()));
    e.insert(e.end(), text.begin(), text.end());
    return e;
}

std::vector<uint8_t> joined(uint8_t count, std::initializer_list<std::vector<uint8_t>> entries) {
    std::vector<uint8_t> out = {count};
    for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
    return out;
}

// Saved values in a file that the store would not hold, or not in their one
// form: refused, with the store's own limits.
TEST(ReplayFile, SavedValuesTheStoreWouldNotHoldAreRefused) {
    Replay r = sample_replay();
    r.saved["b"].number = 0;
    const std::vector<uint8_t> good = bytes_of(r);
    const size_t one = number_entry("b").size() + 1;
    std::vector<std::vector<uint8_t>> many;
    for (int i = 0; i < 65; i++) many.push_back(number_entry("k" + std::to_string(100 + i)));
    std::vector<uint8_t> all65 = {65};
    for (const auto& e : many) all65.insert(all65.end(), e.begin(), e.end());
    const struct {
        const char* name;
        std::vector<uint8_t> block;
        const char* reason;
    } cases[] = {
        {"none", {0}, "0 of them"},
        {"65 of them", all65, "65 of them"},
        {"an empty key", joined(1, {number_entry("")}), "a key that"},
        {"a key of 33", joined(1, {number_entry(std::string(33, 'k'))}), "a key that"},
        {"a key with a slash", joined(1, {number_entry("../b")}), "a key that"},
        {"keys out of order", joined(2, {number_entry("d"), number_entry("b")}), "out of order"},
        {"a key twice", joined(2, {number_entry("b"), number_entry("b")}), "out of order"},
        {"an unknown kind", {1, 1, 'b', 2, 0}, "unknown kind 2"},
        {"a text with a newline", joined(1, {text_entry("b", "x\n")}), "control character"},
        {"a text with a tab", joined(1, {text_entry("b", "\tx")}), "control character"},
        {"a text with DEL", joined(1, {text_entry("b", "x\x7F")}), "control character"},
        {"a text with a 0 inside", joined(1, {text_entry("b", std::string("x\0y", 3))}), "control character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> f = good;
        f.erase(f.begin() + AT_INPUT, f.begin() + ptrdiff_t(AT_INPUT + one));
        f.insert(f.begin() + AT_INPUT, c.block.begin(), c.block.end());
        Replay back;
        std::string why;
        EXPECT_FALSE(zp::read_replay(f.data(), f.size(), back, why));
        EXPECT_EQ(why.rfind("corrupt saved values (", 0), 0u) << why;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    // The same splice of a good block reads: the cases fail for what they hold.
    std::vector<uint8_t> f = good;
    f.erase(f.begin() + AT_INPUT, f.begin() + ptrdiff_t(AT_INPUT + one));
    const std::vector<uint8_t> two = joined(2, {number_entry("b"), text_entry("d", "x y")});
    f.insert(f.begin() + AT_INPUT, two.begin(), two.end());
    Replay back;
    std::string why;
    ASSERT_TRUE(zp::read_replay(f.data(), f.size(), back, why)) << why;
    EXPECT_EQ(back.saved.at("d").text, "x y");
}

// Input that unpacks but says something no recorder writes: the reader
// refuses it rather than guess.
TEST(ReplayFile, InputNotInItsOneFormIsRefused) {
    const struct {
        const char* name;
        std::vector<uint8_t> input;
        uint32_t frames;
    } cases[] = {
        {"a second record that changes nothing", {0x00, 0x00}, 2},
        {"x off the screen's right", {0x01, 0xE0, 0x03}, 1},
        {"x off the screen's left", {0x01, 0x01}, 1},
        {"y off the screen's bottom", {0x02, 0x80, 0x05}, 1},
        {"a value written longer than it is", {0x01, 0x85, 0x00}, 1},
        {"a change to the value it had", {0x01, 0x00}, 1},
        {"unknown buttons", {0x04, 64}, 1},
        {"an unknown mask bit", {0x40}, 1},
        {"a count of one more frame written as a run", {0x10, 0x00}, 1},
        {"a record cut short", {0x08, 0x80}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Replay r = sample_replay();
        r.input = c.input;
        r.head.frames = c.frames;
        std::vector<uint8_t> out;
        std::string why;
        EXPECT_FALSE(zp::write_replay(r, out, why));
        EXPECT_NE(why.find("corrupt"), std::string::npos) << why;
    }
}

// ---- the game, recorded and played back ----------------------------------------------

int64_t game_score() { return game::score; }

std::function<void(int, bool)> each_frame;
int frames_seen;
void watch(bool title) {
    if (each_frame) each_frame(frames_seen, title);
    frames_seen++;
}

// A fresh engine, game and headless display, the game run through the real
// WinMain with `seed`; `frame` looks at each frame before its refresh.
void run_game(unsigned seed, std::function<void(int, bool)> frame) {
    engine_reset();
    zp::headless_reset(0);
    zp::set_seed(seed);
    game::reset();
    zp::set_replay_program({"zariz", "1.0.0", game_score, [] { game::reset(); }});
    each_frame = std::move(frame);
    frames_seen = 0;
    game::observer = watch;
    WinMain(test_instance(), nullptr, nullptr, 0);
    game::observer = nullptr;
    each_frame = nullptr;
}

zp::ReplayOutcome outcome_now() {
    static const uint16_t black[KZ_SCREEN_W * KZ_SCREEN_H] = {};
    const uint16_t* shown = zp::last_picture();
    return {zp::picture_hash(shown ? shown : black), zp::audio_hash()};
}

// Plays `r` on a fresh headless display: what the run came to.
zp::ReplayOutcome play_back(const Replay& r, int64_t& score, uint32_t& frames) {
    zp::start_playback(r);
    run_game(r.head.seed, nullptr);
    score = game::score;
    frames = zp::playback_played();
    zp::stop_playback();
    return outcome_now();
}

void now(Ev ev, int x = 0, int y = 0) { zp::headless_script(zp::headless_time(), ev, x, y); }

// A hand's play: a press to start, drags that leave the screen and come back,
// taps shorter than a frame, the clock stepping unevenly (a frame that takes
// long, a stall of a second) so that the frame-rate meter moves.
void hand(int f) {
    if (f == 10) now(Ev::StylusDown, 60, 250);
    if (f == 11) now(Ev::StylusUp, 60, 250);
    if (f > 40 && f % 90 < 50) {
        const int x = 120 + (f * 7) % 180 - 90, y = 160 + (f * 11) % 260 - 130;
        now(f % 90 == 41 ? Ev::StylusDown : Ev::StylusMove, f % 90 == 45 ? -30 : x, f % 90 == 46 ? 400 : y);
    }
    if (f > 40 && f % 90 == 50) now(Ev::StylusUp, 10, 10);
    if (f % 130 == 7) {
        zp::headless_script(zp::headless_time() + 3, Ev::StylusDown, 100, 100);
        zp::headless_script(zp::headless_time() + 5, Ev::StylusUp, 100, 100);
    }
    if (f % 17 == 3) zp::headless_advance(13);
    if (f == 300) zp::headless_advance(1000);
}

struct Recorded {
    Replay replay;
    zp::ReplayOutcome outcome;
    int64_t score;
};

// The game played by `play` from `seed`, recorded; `cut_at` > 0: the replay
// is taken as the frame `cut_at` is about to start (a round kept mid-run).
Recorded record(unsigned seed, std::function<void(int, bool)> play, int cut_at = 0) {
    Recorded out;
    zp::start_input_recording(seed);
    bool cut = false;
    run_game(seed, [&](int f, bool title) {
        play(f, title);
        if (f == cut_at && cut_at > 0) {
            EXPECT_TRUE(zp::recorded_replay(out.replay, false));
            out.outcome = outcome_now();
            out.score = game::score;
            cut = true;
        }
    });
    if (!cut) {
        EXPECT_TRUE(zp::recorded_replay(out.replay, true));
        out.outcome = outcome_now();
        out.score = game::score;
    }
    zp::stop_input_recording();
    return out;
}

TEST(ReplayGame, APlaybackComesToTheRecordedRunHoweverItEnded) {
    const struct {
        const char* name;
        std::function<void(int, bool)> end;  // besides the hand's play
        int cut_at;
        zp::ReplayEnd expected;
    } cases[] = {
        {"the frame limit", [](int f, bool) { if (f == 0) zp::set_frame_limit(900); }, 0,
         zp::ReplayEnd::ClosedBeforePaint},
        {"closed before the frame's picture", [](int f, bool) { if (f == 700) now(Ev::Close); }, 0,
         zp::ReplayEnd::ClosedBeforePaint},
        {"closed after the frame's picture",
         [](int f, bool) { if (f == 700) zp::headless_script(zp::headless_time() + 2, Ev::Close); }, 0,
         zp::ReplayEnd::ClosedAfterPaint},
        {"cut mid-run, as a round is kept", [](int f, bool) { if (f == 0) zp::set_frame_limit(800); }, 650,
         zp::ReplayEnd::Stopped},
        // At frame 590 the hand lifts and touches the quit button.
        {"the game's own end (the quit button)",
         [&](int f, bool) {
             if (f == 590) {
                 now(Ev::StylusUp, 200, 40);
                 zp::headless_script(zp::headless_time() + 5, Ev::StylusDown, 232, 8);
             }
             if (f == 1000) now(Ev::Close);
         },
         0, zp::ReplayEnd::GameEnded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Recorded rec = record(21, [&](int f, bool title) {
            if (c.expected != zp::ReplayEnd::GameEnded || f < 590) hand(f);
            c.end(f, title);
        }, c.cut_at);
        const Replay& r = rec.replay;
        EXPECT_EQ(r.head.end, c.expected);
        EXPECT_EQ(r.head.score, rec.score);
        EXPECT_EQ(r.outcome, rec.outcome);
        // Through the file and back, then played on a display of its own.
        Replay back;
        std::string why;
        const std::vector<uint8_t> file = bytes_of(r);
        ASSERT_TRUE(zp::read_replay(file.data(), file.size(), back, why)) << why;
        int64_t score = -1;
        uint32_t frames = 0;
        const zp::ReplayOutcome got = play_back(back, score, frames);
        EXPECT_EQ(zp::replay_difference(back, true, score, got, frames), "");
    }
}

TEST(ReplayGame, TheClockStepsAreTheRecordedOnes) {
    // The frame-rate meter and the timers add up the clock's steps: played
    // back on a clock that never stalls, they still come out as recorded.
    int32_t fps_recorded = 0;
    const Recorded rec = record(5, [&](int f, bool) {
        hand(f);
        if (f == 0) {
            zp::set_frame_limit(400);
            kz_timeron[3] = 1;
        }
        fps_recorded = kz_FPS;
    });
    const uint32_t timer_recorded = KZ_Timer[3];
    zp::start_playback(rec.replay);
    int32_t fps_played = 0;
    run_game(5, [&](int f, bool) {
        if (f == 0) kz_timeron[3] = 1;
        fps_played = kz_FPS;
    });
    zp::stop_playback();
    EXPECT_EQ(fps_played, fps_recorded);
    EXPECT_EQ(KZ_Timer[3], timer_recorded);
    EXPECT_GT(timer_recorded, 400u * 25 + 500);  // the stall and the long frames are in it
}

TEST(ReplayGame, APlaybackThatWouldRunPastItsFramesStopsThere) {
    Recorded rec = record(8, [](int f, bool) {
        hand(f);
        if (f == 0) zp::set_frame_limit(300);
    });
    // Claimed as the game's own end: the game does not end, the playback
    // stops after the last frame, and the picture it stops on is not the
    // recorded run's last (which the window's close left unshown).
    rec.replay.head.end = zp::ReplayEnd::GameEnded;
    int64_t score = 0;
    uint32_t frames = 0;
    const zp::ReplayOutcome got = play_back(rec.replay, score, frames);
    EXPECT_EQ(frames, rec.replay.head.frames);
    EXPECT_NE(zp::replay_difference(rec.replay, true, score, got, frames).find("picture"), std::string::npos);
}

// A window's Left: the replay runs again from its start, unseen, up to 10 s
// back, then on as before; every frame shown is the straight playback's.
TEST(ReplayGame, SeekingBackLandsOnTheFrameAStraightPlaybackShows) {
    const Recorded rec = record(13, [](int f, bool) {
        hand(f);
        if (f == 0) zp::set_frame_limit(1400);
    });
    std::map<uint32_t, uint64_t> straight;
    zp::set_picture_observer([&](const uint16_t* p, uint32_t) { straight[zp::playback_frame()] = zp::picture_hash(p); });
    int64_t score = 0;
    uint32_t frames = 0;
    const zp::ReplayOutcome whole = play_back(rec.replay, score, frames);

    engine_reset();
    zp::headless_reset(0);
    zp::set_seed(13);
    game::reset();
    zp::set_replay_program({"zariz", "1.0.0", game_score, [] { game::reset(); }});
    std::vector<std::pair<uint32_t, uint64_t>> shown;
    zp::set_picture_observer([&](const uint16_t* p, uint32_t) {
        shown.push_back({zp::playback_frame(), zp::picture_hash(p)});
    });
    // Left at about frame 1000 (25 ms a frame).
    zp::headless_script(25 * 1000, Ev::KeyDown, VK_LEFT);
    zp::headless_script(25 * 1000 + 1, Ev::KeyUp, VK_LEFT);
    zp::play_replay_window("zariz", rec.replay, [] { return WinMain(test_instance(), nullptr, nullptr, 0); });
    zp::set_picture_observer(nullptr);
    zp::set_pause_enabled(true);
    const zp::ReplayOutcome after = outcome_now();
    zp::stop_playback();

    size_t back = 0;
    for (size_t i = 1; i < shown.size(); i++)
        if (shown[i].first < shown[i - 1].first) back = i;
    ASSERT_GT(back, 0u) << "no seek back happened";
    const uint32_t left_at = shown[back - 1].first;
    // The run again reaches the frame sought.
    size_t first_seen = back;
    while (first_seen < shown.size() && shown[first_seen].first < left_at - 400) first_seen++;
    ASSERT_LT(first_seen, shown.size());
    EXPECT_EQ(shown[first_seen].first, left_at - 400);
    for (size_t i = 0; i < shown.size(); i++)
        ASSERT_EQ(shown[i].second, straight[shown[i].first]) << "frame " << shown[i].first;
    EXPECT_EQ(after, whole);
}

// ---- kept rounds -----------------------------------------------------------------------

std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.') out.push_back(e->d_name);
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ReplayRounds, TheBestAndTheLastRoundsAreKept) {
    // The Windows build runs this too: no mkdtemp there.
    const std::string base = ::testing::TempDir() + "zariz-rounds-" + std::to_string(getpid());
    const std::string dir = base + "/replays";
    Replay r = sample_replay();
    std::string why;
    for (unsigned i = 0; i < 25; i++) {
        r.head.score = 100 + i;
        // Frames name a round apart from another of the same second.
        ASSERT_TRUE(zp::keep_round_replay(dir, r, i == 3, 20, why)) << why;
        zp::InputStream more;
        for (const KZ_FrameInput& in : sample_frames()) more.add(in);
        for (unsigned k = 0; k <= i; k++) more.add(frame(1, 1, 1));
        r.input = more.bytes();
        r.head.frames = more.frames();
    }
    const std::vector<std::string> kept = files_in(dir);
    ASSERT_EQ(kept.size(), 21u);
    ASSERT_EQ(kept[0], "best.zrp");
    Replay best;
    ASSERT_TRUE(zp::read_replay_file(dir + "/best.zrp", best, why)) << why;
    EXPECT_EQ(best.head.score, 103);
    // The oldest five went: the first round left is the sixth.
    Replay oldest;
    ASSERT_TRUE(zp::read_replay_file(dir + "/" + kept[1], oldest, why)) << why;
    EXPECT_EQ(oldest.head.score, 105);
    for (const std::string& f : kept) unlink((dir + "/" + f).c_str());
    rmdir(dir.c_str());
    rmdir(base.c_str());
}

}  // namespace
