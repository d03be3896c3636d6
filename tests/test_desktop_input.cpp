// What a mouse does that a stylus cannot, and pausing: the stylus stays held
// through a drag off the picture, no tap is too short for a frame, and a pause
// leaves the engine's clock where it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/ZAriz.h"
#include "engine/kz_game.h"
#include "engine/kz_gamehost.h"
#include "display/display.h"
#include "display/events.h"
#include "display/headless.h"
#include "display/picture.h"
#include "display/stylus.h"
#include "program/capture.h"
#include "program/keys.h"
#include "program/recorder.h"
#include "support/harness.h"

namespace {

using zp::Ev;

struct Raw {
    Ev ev;
    int x = 0, y = 0;
};

struct Seen {
    int held, pressed, released, x, y;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{held " << s.held << ", pressed " << s.pressed << ", released " << s.released << ", at " << s.x
              << ", " << s.y << "}";
}

// Runs frames, the events of each reaching the window during its wait, and
// returns what each frame saw of the stylus.
std::vector<Seen> play(const std::vector<std::vector<Raw>>& frames) {
    std::vector<Seen> seen;
    run_game([&] {
        KZ_Init();
        kz_showfps = 0;
        KZ_Refresh();
        for (const auto& events : frames) {
            for (const Raw& e : events) zp::headless_script(zp::headless_time() + 3, e.ev, e.x, e.y);
            KZ_Refresh();
            seen.push_back({Stylus.held, Stylus.pressed, Stylus.released, Stylus.x, Stylus.y});
        }
        return 0;
    });
    return seen;
}

constexpr Raw down(int x, int y) { return {Ev::StylusDown, x, y}; }
constexpr Raw move(int x, int y) { return {Ev::StylusMove, x, y}; }
constexpr Raw up(int x, int y) { return {Ev::StylusUp, x, y}; }

TEST(DesktopStylus, ADragOffThePictureStaysHeldAtItsEdge) {
    std::vector<Seen> seen = play({
        {down(100, 100)},
        {move(300, -50)},    // out past the top right corner
        {move(-20, 400)},    // round to the bottom left, still off
        {move(120, 130)},    // and back in: the stylus follows
        {up(500, 500)},      // let go outside: the last position stays
        {down(-5, 10)},      // a press off the picture is no press
        {move(30, 30)},
    });
    std::vector<Seen> want = {
        {1, 1, 0, 100, 100}, {1, 0, 0, 239, 0}, {1, 0, 0, 0, 319}, {1, 0, 0, 120, 130},
        {0, 0, 1, 120, 130}, {0, 0, 0, 120, 130}, {0, 0, 0, 120, 130},
    };
    EXPECT_EQ(seen, want);
}

// The picture is 240 x 320: a press one pixel past any edge of it (in the
// window's black bands) is no press, and the display neither captures nor
// hides the pointer for it, nor for the drag that follows; its outermost
// pixels take one.
TEST(DesktopStylus, APressCountsOnlyOnThePicture) {
    const struct {
        int x, y;
        bool on;
    } cases[] = {
        {-1, 100, false}, {240, 100, false}, {100, -1, false}, {100, 320, false}, {-1, -1, false},
        {240, 320, false}, {-80, 160, false}, {0, 0, true},    {239, 319, true},  {0, 319, true},
        {239, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "press at " << c.x << ", " << c.y);
        zp::StylusFilter stylus;
        stylus.down(c.x, c.y);
        EXPECT_EQ(stylus.held(), c.on);
        stylus.move(120, 160);
        EXPECT_EQ(stylus.held(), c.on) << "dragged into the picture";
        // What the frames see of it.
        std::vector<Seen> seen = play({{down(c.x, c.y)}, {up(c.x, c.y)}});
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], (c.on ? Seen{1, 1, 0, c.x, c.y} : Seen{0, 0, 0, seen[0].x, seen[0].y}));
        EXPECT_EQ(seen[1].released, int(c.on));
    }
}

TEST(DesktopStylus, EveryPressAndReleaseIsSeenByAFrame) {
    struct Case {
        const char* what;
        std::vector<std::vector<Raw>> frames;
        std::vector<Seen> want;
    } cases[] = {
        {"a tap inside one wait",
         {{down(50, 60), up(50, 60)}, {}, {}},
         {{1, 1, 0, 50, 60}, {0, 0, 1, 50, 60}, {0, 0, 0, 50, 60}}},
        {"press, release, press inside one wait: a release between two presses",
         {{down(50, 60), up(50, 60), down(70, 80)}, {}, {}, {up(70, 80)}, {}},
         {{1, 1, 0, 50, 60}, {0, 0, 1, 50, 60}, {1, 1, 0, 70, 80}, {0, 0, 1, 70, 80}, {0, 0, 0, 70, 80}}},
        {"a move after a held-back release waits behind it",
         {{down(10, 10), up(10, 10), move(90, 90)}, {}},
         {{1, 1, 0, 10, 10}, {0, 0, 1, 10, 10}}},
        {"moves within a press go with it",
         {{down(10, 10), move(20, 20), move(30, 40)}, {up(30, 40)}},
         {{1, 1, 0, 30, 40}, {0, 0, 1, 30, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(play(c.frames), c.want);
    }
}

// A run of frames with timers counting, the window losing the focus or being
// minimised for 10 virtual seconds in the middle; what the engine measured.
struct Measured {
    uint32_t engine_ms;
    int32_t fps;
    uint32_t timer;
    unsigned paints;
    int16_t x, y;
    uint32_t display_ms;  // the display's own clock, which runs on while paused
};

// The player goes away (out) before frame `frame` and comes back (in) `ms` later.
struct Away {
    int frame;
    Ev out, in;
    uint32_t ms;
    int key = 0;  // for key events: the key pressed (P pauses, P again resumes)
};

Measured with_pauses(const std::vector<Away>& pauses) {
    Measured m{};
    run_game([&] {
        KZ_Init();
        kz_showfps = 0;
        kz_timeron[3] = 1;
        for (int f = 0; f < 200; f++) {
            for (const Away& a : pauses)
                if (f == a.frame) {
                    zp::headless_script(zp::headless_time() + 7, a.out, a.key);
                    zp::headless_script(zp::headless_time() + 7 + a.ms, a.in, a.key);
                }
            if (f == 120) zp::headless_script(zp::headless_time() + 5, Ev::StylusDown, 33, 44);
            KZ_Refresh();
        }
        m = {GetTickCount(), kz_FPS, KZ_Timer[3], zp::headless_paints(), Stylus.x, Stylus.y, zp::headless_time()};
        return 0;
    });
    return m;
}

Measured with_pause(Ev out, Ev in, uint32_t pause_ms, int key = 0) {
    return pause_ms ? with_pauses({{80, out, in, pause_ms, key}}) : with_pauses({});
}

// Away from the window, or paused with a key (P, the Pause key or Space, each
// pressed again to go on): the same clock stands.
TEST(DesktopPause, TheEngineClockStandsWhileThePlayerIsAway) {
    Measured plain = with_pause(Ev::FocusLost, Ev::FocusGained, 0);
    const struct {
        Ev out, in;
        int key;
    } aways[] = {{Ev::FocusLost, Ev::FocusGained, 0}, {Ev::Minimise, Ev::Restore, 0}, {Ev::Hidden, Ev::Shown, 0},
                 {Ev::KeyDown, Ev::KeyDown, zp::KEY_P},     {Ev::KeyDown, Ev::KeyDown, zp::KEY_PAUSE},
                 {Ev::KeyDown, Ev::KeyDown, zp::KEY_SPACE}};
    for (auto [out, in, key] : aways) {
        SCOPED_TRACE(key);
        Measured paused = with_pause(out, in, 10000, key);
        EXPECT_EQ(paused.engine_ms, plain.engine_ms);
        EXPECT_EQ(paused.fps, plain.fps);
        EXPECT_EQ(paused.timer, plain.timer);
        EXPECT_EQ(paused.paints, plain.paints);
        EXPECT_EQ(paused.x, 33);
        EXPECT_GE(paused.display_ms - plain.display_ms, 10000u) << "the pause did happen";
    }
}

// Each pause is left out, not just the last: the time away adds up.
TEST(DesktopPause, EveryPauseOfARunIsLeftOut) {
    const Measured plain = with_pauses({});
    const struct {
        const char* what;
        std::vector<Away> pauses;
    } cases[] = {
        {"a long pause, then a short one of another kind",
         {{60, Ev::FocusLost, Ev::FocusGained, 10000}, {140, Ev::Minimise, Ev::Restore, 3000}}},
        {"three of the same length",
         {{40, Ev::FocusLost, Ev::FocusGained, 500}, {90, Ev::FocusLost, Ev::FocusGained, 500},
          {160, Ev::FocusLost, Ev::FocusGained, 500}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Measured paused = with_pauses(c.pauses);
        EXPECT_EQ(paused.engine_ms, plain.engine_ms);
        EXPECT_EQ(paused.timer, plain.timer);
        EXPECT_EQ(paused.fps, plain.fps);
        EXPECT_FALSE(zp::paused());
    }
}

TEST(DesktopPause, TheFrameWaitsOutThePauseUnlessPausingIsOff) {
    for (bool pausing : {true, false}) {
        SCOPED_TRACE(pausing ? "pausing" : "--no-pause");
        run_game([&] {
            zp::set_pause_enabled(pausing);
            KZ_Init();
            kz_showfps = 0;
            KZ_Refresh();
            uint32_t start = zp::headless_time(), engine = GetTickCount();
            zp::headless_script(start + 10, Ev::FocusLost);
            zp::headless_script(start + 5010, Ev::FocusGained);
            unsigned paints = zp::headless_paints();
            KZ_Refresh();
            EXPECT_EQ(zp::headless_paints(), paints + 1);
            EXPECT_EQ(GetTickCount() - engine, 25u) << "one frame's time, paused or not";
            EXPECT_EQ(zp::headless_time() - start, pausing ? 5025u : 25u);
            EXPECT_FALSE(zp::paused());
            zp::set_pause_enabled(true);
            return 0;
        });
    }
}

TEST(DesktopPause, ClosingWhilePausedEndsTheProgram) {
    uint32_t start = 0;
    run_game([&] {
        KZ_Init();
        KZ_Refresh();
        start = zp::headless_time();
        zp::headless_script(start + 5, Ev::Minimise);
        zp::headless_script(start + 60000, Ev::Close);
        for (int f = 0; f < 10; f++) KZ_Refresh();  // leaves at the close
        return 0;
    });
    EXPECT_TRUE(zp::paused());
    EXPECT_EQ(zp::headless_time(), start + 60000);
}

void set_env(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

// The keys reach the program and the game through the one delivery every
// display uses: F12 writes the picture and F9 starts and stops a recording,
// named after the game, M mutes, an arrow key still reaches the game while
// the program has keys of its own, and Escape closes.
TEST(DesktopKeys, TheProgramsKeysTheGamesKeysAndEscapeThroughTheOneDelivery) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zariz-keys-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    set_env("XDG_PICTURES_DIR", dir.string().c_str());
    int frames = 0;
    uint8_t left_seen = 0;
    std::vector<bool> mutes;
    zp::set_mute_listener([&](bool muted) { mutes.push_back(muted); });
    run_game([&] {
        zp::use_window_keys("keys-test");
        EXPECT_EQ(KZ_SetGameIdentity("keyed", "1.0"), KZ_OK);
        KZ_Init();
        kz_showfps = 0;
        kz_bgcolor = 0x001F;
        KZ_Refresh();
        const uint32_t t = zp::headless_time();
        zp::headless_script(t + 30, Ev::KeyDown, zp::KEY_F12);
        zp::headless_script(t + 60, Ev::KeyDown, zp::KEY_F9);
        zp::headless_script(t + 90, Ev::KeyDown, VK_LEFT);
        zp::headless_script(t + 120, Ev::KeyDown, zp::KEY_M);
        zp::headless_script(t + 150, Ev::KeyDown, zp::KEY_M);
        zp::headless_script(t + 180, Ev::KeyDown, zp::KEY_M);
        zp::headless_script(t + 200, Ev::KeyDown, zp::KEY_F9);
        zp::headless_script(t + 300, Ev::KeyDown, zp::KEY_ESCAPE);
        for (frames = 0; frames < 100; frames++) {
            KZ_Refresh();
            left_seen |= Pad.held.left;
        }
        return 0;
    });
    zp::set_key_handler(nullptr);
    zp::set_mute_listener(nullptr);
    zp::reset_game_identity();
    set_env("XDG_PICTURES_DIR", nullptr);
    EXPECT_LT(frames, 20) << "Escape closes";
    EXPECT_EQ(mutes, (std::vector<bool>{true, false, true})) << "M mutes and brings the sound back";
    EXPECT_TRUE(KZ_SoundMuted());
    EXPECT_TRUE(left_seen) << "a device key reaches the game";
    EXPECT_FALSE(zp::recording());
    std::vector<std::string> pngs, gifs;
    for (const auto& f : fs::directory_iterator(dir)) {
        const std::string name = f.path().filename().string();
        EXPECT_EQ(name.rfind("keyed-", 0), 0u) << name;
        if (f.path().extension() == ".png") pngs.push_back(name);
        if (f.path().extension() == ".gif") gifs.push_back(name);
        EXPECT_GT(fs::file_size(f.path()), 100u) << name;
    }
    EXPECT_EQ(pngs.size(), 1u);
    EXPECT_EQ(gifs.size(), 1u);
    EXPECT_GE(zp::recording_summary().frames, 2u);
    fs::remove_all(dir);
}

// The pictures F12 and F9 write go to the user's pictures folder as the
// desktop defines it, never to the current folder while there is a home.
TEST(DesktopFiles, PicturesGoToTheUsersPicturesFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has its Pictures known folder";
#else
    namespace fs = std::filesystem;
    const fs::path home = fs::temp_directory_path() / ("zariz-home-" + std::to_string(getpid()));
    const std::string h = home.string();
    const auto saved = [](const char* name) { return getenv(name) ? std::string(getenv(name)) : std::string("\x01"); };
    const std::string saved_home = saved("HOME"), saved_config = saved("XDG_CONFIG_HOME"),
                      saved_pictures = saved("XDG_PICTURES_DIR");
    const struct {
        const char* what;
        std::vector<const char*> folders;  // made under the home
        const char* user_dirs;             // ~/.config/user-dirs.dirs, or null
        const char* pictures_env;          // $XDG_PICTURES_DIR under the home, or null
        std::string want;                  // under the home
    } cases[] = {
        {"nothing but a home", {}, nullptr, nullptr, ""},
        {"~/Pictures", {"Pictures"}, nullptr, nullptr, "/Pictures"},
        {"user-dirs.dirs", {"Pictures", "Bilder"}, "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", nullptr, "/Bilder"},
        {"its last line counts", {"A", "B"}, "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B/\"\n", nullptr, "/B"},
        {"a folder not there is passed over", {"Pictures"}, "XDG_PICTURES_DIR=\"$HOME/Gone\"\n", nullptr, "/Pictures"},
        {"a relative path is not allowed", {}, "XDG_PICTURES_DIR=\"Pictures\"\n", nullptr, ""},
        {"the environment first", {"Pictures", "Env"}, nullptr, "/Env", "/Env"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home);
        fs::create_directories(home / ".config");
        for (const char* f : c.folders) fs::create_directories(home / f);
        if (c.user_dirs) std::ofstream(home / ".config" / "user-dirs.dirs") << c.user_dirs;
        set_env("HOME", h.c_str());
        set_env("XDG_CONFIG_HOME", nullptr);
        set_env("XDG_PICTURES_DIR", c.pictures_env ? (h + c.pictures_env).c_str() : nullptr);
        EXPECT_EQ(zp::pictures_dir(), h + c.want);
        const std::string name = zp::timestamped_file("zariz.exe", ".png");
        EXPECT_EQ(name.rfind(h + c.want + "/zariz-20", 0), 0u) << name;
    }
    set_env("HOME", nullptr);
    set_env("XDG_PICTURES_DIR", nullptr);
    EXPECT_EQ(zp::pictures_dir(), ".") << "no home at all";
    fs::remove_all(home);
    for (const auto& [name, value] : {std::pair{"HOME", saved_home}, {"XDG_CONFIG_HOME", saved_config},
                                      {"XDG_PICTURES_DIR", saved_pictures}})
        set_env(name, value == "\x01" ? nullptr : value.c_str());
#endif
}

// A display that is minimised from the second frame on and stays so: a stop
// signal arrives during its first paused wait. It gives the restore only
// after many paused waits, so a loop deaf to the stop still ends.
class MinimisedDisplay : public zp::Backend {
public:
    uint32_t now = 0;
    int pumps = 0, paused_waits = 0;
    bool restored = false;
    uint32_t ticks() override { return now; }
    void pump(HWND window) override {
        if (++pumps == 3) zp::deliver(window, now, Ev::Minimise);
        if (paused_waits == 1000 && !restored) {
            restored = true;
            zp::deliver(window, now, Ev::Restore);
        }
        zp::deliver_end(window);
    }
    void idle() override { now++; }
    void wait(uint32_t ms) override { now += ms; }
    void wait_paused() override {
        if (++paused_waits == 1) zp::request_stop(SIGTERM);
        now += 50;
    }
    void window_created(const wchar_t*) override {}
    void window_destroyed() override {}
    void present(const uint16_t*) override {}
};

// A display whose player presses P at its third pump, holds it (a repeat
// and a release follow) and presses it again after some paused waits; it
// keeps what its title and strip were told.
class PauseKeyDisplay : public zp::Backend {
public:
    uint32_t now = 0;
    int pumps = 0, paused_waits = 0;
    std::vector<std::string> titles;
    std::vector<bool> strips;  // the pause as each new strip saw it
    uint32_t ticks() override { return now; }
    void pump(HWND window) override {
        if (++pumps == 3) {
            zp::deliver(window, now, Ev::KeyDown, zp::KEY_P);
            zp::deliver(window, now, Ev::KeyDown, zp::KEY_P, 1);
            zp::deliver(window, now, Ev::KeyUp, zp::KEY_P);
        }
        if (paused_waits == 40) {
            paused_waits++;
            zp::deliver(window, now, Ev::KeyDown, zp::KEY_P);
        }
        zp::deliver_end(window);
    }
    void idle() override { now++; }
    void wait(uint32_t ms) override { now += ms; }
    void wait_paused() override {
        paused_waits++;
        now += 50;
    }
    void retitle() override { titles.push_back(zp::shown_note()); }
    void restrip() override { strips.push_back(zp::paint_strip(240, 10).w > 0); }
    void window_created(const wchar_t*) override {}
    void window_destroyed() override {}
    void present(const uint16_t*) override {}
};

// P pauses and resumes on the pause clock, also with pausing off (--no-pause
// is about the window); the title and the strip say "paused" meanwhile; a
// repeat or a release of the key changes nothing.
TEST(DesktopPause, ThePauseKeyStopsTheClockAndSaysSo) {
    engine_reset();
    auto owned = std::make_unique<PauseKeyDisplay>();
    PauseKeyDisplay* display = owned.get();
    zp::install_backend(std::move(owned), false);
    zp::set_pause_enabled(false);
    zp::set_strip([](int w, int) { return zp::paused() ? zp::StripPicture{w, 1, std::vector<uint16_t>(size_t(w))} : zp::StripPicture{}; }, 10);
    zp::set_title_note(" - best 7");
    uint32_t engine_ms = 0;
    scripted_game_body = [&] {
        KZ_Init();
        const uint32_t before = GetTickCount();
        for (int f = 0; f < 6; f++) KZ_Refresh();
        engine_ms = GetTickCount() - before;
        return 0;
    };
    WinMain(test_instance(), nullptr, nullptr, 0);
    scripted_game_body = nullptr;
    EXPECT_EQ(display->paused_waits, 41) << "paused until P came again";
    EXPECT_LT(engine_ms, 6 * 25u + 25u) << "the paused two seconds are not the engine's";
    EXPECT_FALSE(zp::paused());
    EXPECT_EQ(display->titles, (std::vector<std::string>{" - best 7", " - best 7 - paused", " - best 7"}));
    EXPECT_EQ(display->strips, (std::vector<bool>{false, true, false}));
    zp::set_strip(nullptr, 0);
    zp::set_title_note("");
    zp::set_pause_enabled(true);
    zp::use_headless();
}

TEST(DesktopPause, AStopSignalWhilePausedEndsTheProgramAsAClose) {
    engine_reset();
    auto owned = std::make_unique<MinimisedDisplay>();
    MinimisedDisplay* display = owned.get();
    zp::install_backend(std::move(owned), false);
    zp::clear_stop();
    int frames = 0;
    scripted_game_body = [&] {
        KZ_Init();
        for (;;) {
            KZ_Refresh();
            frames++;
        }
        return 0;
    };
    WinMain(test_instance(), nullptr, nullptr, 0);
    scripted_game_body = nullptr;
    EXPECT_EQ(zp::stop_signal(), SIGTERM);
    EXPECT_FALSE(display->restored) << "the pause had to end before the stop was seen";
    EXPECT_LE(display->paused_waits, 2);
    EXPECT_TRUE(zp::paused());
    zp::clear_stop();
    zp::use_headless();
}

}  // namespace
