// The SDL display under the real WinMain and frame loop: what its events become
// and how it draws into a window of any size. It needs a display (an X server
// such as Xvfb); without one the tests skip, unless ZARIZ_REQUIRE_DISPLAY is
// set (as in CI), where they fail.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>
#include <string>
#include <thread>

#include "display/display.h"
#include "display/headless.h"
#include "display/picture.h"
#include "display/sdl.h"
#include "kz_game.h"
#include "kz_gamehost.h"
#include "program/capture.h"
#include "program/keys.h"
#include "program/recorder.h"
#include "support/harness.h"

// SDL's video start-up opens a D-Bus connection whose library keeps the
// buffer its reader filled for the life of the process; that is not ours to
// free. The suppression (as in scripts/lsan-sdl.supp) names that reader, no
// more, so allocation stacks are unwound whole.
extern "C" const char* __lsan_default_suppressions() { return "leak:_dbus_read\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {

// Runs `body` as the game on the SDL display at scale 1, then goes back to the
// headless display. False when no window can be opened.
// Windows of tests running side by side take the focus from each other:
// pausing stays off but where a test asks for it.
std::string why_no_window;
// What the display said of the options it was given (a scale reduced).
std::string display_note;

bool run_on_sdl(const std::function<void()>& body, zp::SdlOptions options = {1, false}, bool pausing = false) {
    engine_reset();
    // A busy X server may turn a window down once; the reason is kept.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; attempt++) opened = zp::use_sdl(options, why_no_window, display_note);
    if (!opened) return false;
    zp::set_pause_enabled(pausing);
    scripted_game_body = [&] {
        KZ_Init();
        kz_showfps = 0;
        body();
        return 0;
    };
    WinMain(test_instance(), nullptr, nullptr, 0);
    scripted_game_body = nullptr;
    zp::set_pause_enabled(true);
    zp::shutdown();
    zp::use_headless();
    return true;
}

void no_display() {
    if (getenv("ZARIZ_REQUIRE_DISPLAY"))
        FAIL() << "no window (" << why_no_window << "), and ZARIZ_REQUIRE_DISPLAY is set";
    else
        GTEST_SKIP() << "no window (" << why_no_window << ")";
}

SDL_Window* the_window() {
    for (Uint32 id = 1; id < 256; id++)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

void push_key(Uint32 type, SDL_Keycode key, Uint16 mod) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

TEST(SdlDisplay, KeysAndTouchesBecomeTheStylusAndPad) {
    bool ran = run_on_sdl([] {
        // A key let go while Alt is down is still let go.
        push_key(SDL_KEYDOWN, SDLK_LEFT, KMOD_NONE);
        KZ_Refresh();
        EXPECT_EQ(Pad.held.left, 1);
        push_key(SDL_KEYUP, SDLK_LEFT, KMOD_LALT);
        KZ_Refresh();
        EXPECT_EQ(Pad.held.left, 0) << "key stuck after a release with Alt held";

        // A touch is one stylus press, not also the mouse press SDL makes of it.
        SDL_Event finger{};
        finger.type = SDL_FINGERDOWN;
        finger.tfinger.touchId = 7;
        finger.tfinger.fingerId = 1;
        finger.tfinger.x = 0.5f;
        finger.tfinger.y = 0.25f;
        SDL_PushEvent(&finger);
        SDL_Event mouse{};
        mouse.type = SDL_MOUSEBUTTONDOWN;
        mouse.button.which = SDL_TOUCH_MOUSEID;
        mouse.button.button = SDL_BUTTON_LEFT;
        mouse.button.x = 10;
        mouse.button.y = 300;
        SDL_PushEvent(&mouse);
        KZ_Refresh();
        EXPECT_EQ(Stylus.pressed, 1);
        EXPECT_EQ(Stylus.x, 120);
        EXPECT_EQ(Stylus.y, 80);
        finger.type = SDL_FINGERUP;
        SDL_PushEvent(&finger);
        KZ_Refresh();
        EXPECT_EQ(Stylus.held, 0);
    });
    if (!ran) no_display();
}

// A game's own input on the desktop: any key, the mouse with no button, a game
// controller (SDL's virtual one), and the title the game gives its window.
TEST(SdlDisplay, AGamesOwnKeysPointerGamepadAndTitle) {
    bool ran = run_on_sdl([] {
        ASSERT_EQ(KZ_KeyState(KZ_KEY_A), 0);
        ASSERT_EQ(KZ_SetWindowTitle("Bricks"), KZ_OK);
        EXPECT_STREQ(SDL_GetWindowTitle(the_window()), "Bricks");
        push_key(SDL_KEYDOWN, SDLK_a, KMOD_NONE);
        push_key(SDL_KEYDOWN, SDLK_F5, KMOD_NONE);
        KZ_Refresh();
        EXPECT_EQ(KZ_KeyState(KZ_KEY_A), KZ_HELD | KZ_PRESSED);
        EXPECT_EQ(KZ_KeyState(KZ_KEY_F5), KZ_HELD | KZ_PRESSED);
        push_key(SDL_KEYUP, SDLK_a, KMOD_NONE);
        KZ_Refresh();
        EXPECT_EQ(KZ_KeyState(KZ_KEY_A), KZ_RELEASED);

        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(the_window());
        e.motion.x = 100;
        e.motion.y = 200;
        SDL_PushEvent(&e);
        KZ_Refresh();
        int x = 0, y = 0;
        EXPECT_EQ(KZ_PointerPosition(&x, &y), 1);
        EXPECT_EQ(x, 100);
        EXPECT_EQ(y, 200);
        EXPECT_EQ(Stylus.held, 0);

        // A controller plugged in takes slot 0; its A button is Pad's action.
        const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
        if (device < 0) return;  // no virtual joysticks in this SDL: the rest is untested here
        SDL_Joystick* joystick = SDL_JoystickOpen(device);
        ASSERT_NE(joystick, nullptr);
        KZ_Refresh();
        EXPECT_EQ(KZ_GamepadConnected(0), 1);
        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 30000);
        KZ_Refresh();
        EXPECT_EQ(KZ_GamepadButtonState(0, KZ_PAD_A), KZ_HELD | KZ_PRESSED);
        EXPECT_EQ(Pad.pressed.action, 1);
        EXPECT_EQ(Pad.held.right, 1);
        SDL_JoystickClose(joystick);
        SDL_JoystickDetachVirtual(device);
        KZ_Refresh();
        KZ_Refresh();
        EXPECT_EQ(KZ_GamepadConnected(0), 0);
        EXPECT_EQ(Pad.held.right, 0);
    });
    zp::reset_game_identity();
    kz_resetrawinput();
    if (!ran) no_display();
}

// A window made smaller than the picture shows the middle of it, cut to the
// window, and draws nothing outside the window's pixels.
TEST(SdlDisplay, WindowSmallerThanThePictureShowsItsMiddle) {
    bool ran = run_on_sdl([] {
        SDL_Window* window = the_window();
        ASSERT_NE(window, nullptr);
        // As under a window manager that ignores the window's minimum size.
        SDL_SetWindowMinimumSize(window, 1, 1);
        SDL_SetWindowSize(window, 100, 90);
        kz_bgcolor = 0xF800;
        for (int i = 0; i < 10; i++) KZ_Refresh();
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->w, 100);
        ASSERT_EQ(surface->h, 90);
        ASSERT_EQ(surface->format->BytesPerPixel, 4);
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        uint32_t centre;
        memcpy(&centre, static_cast<uint8_t*>(surface->pixels) + 45 * surface->pitch + 50 * 4, 4);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        Uint8 r, g, b;
        SDL_GetRGB(centre, surface->format, &r, &g, &b);
        EXPECT_EQ(r, 255);
        EXPECT_EQ(g, 0);
        EXPECT_EQ(b, 0);
    });
    if (!ran) no_display();
}

uint32_t window_pixel(SDL_Surface* surface, int x, int y) {
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    uint32_t p = 0;
    memcpy(&p, static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4, 4);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    Uint8 r, g, b;
    SDL_GetRGB(p, surface->format, &r, &g, &b);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

// The strip: the window grows by its height at the picture's scale and shows
// what the program paints there; a window too short for it but wide enough
// has it in a column beside the picture; and the picture (what screenshots,
// recordings and --hash take) is the same with it and without it.
TEST(SdlDisplay, TheStripSitsOutsideThePictureAndNeverInIt) {
    std::vector<std::pair<int, int>> rooms;
    const auto painter = [&rooms](int w, int h) {
        rooms.push_back({w, h});
        return zp::StripPicture{w, 10, std::vector<uint16_t>(size_t(w) * 10, 0x07E0)};
    };
    uint64_t hashes[2] = {};
    for (int with : {0, 1}) {
        SCOPED_TRACE(with ? "with the strip" : "without");
        zp::set_strip(with ? zp::StripPainter(painter) : nullptr, 20);
        bool ran = run_on_sdl([&] {
            kz_bgcolor = 0x001F;
            for (int i = 0; i < 5; i++) KZ_Refresh();
            SDL_Window* window = the_window();
            SDL_Surface* surface = SDL_GetWindowSurface(window);
            ASSERT_EQ(surface->format->BytesPerPixel, 4);
            EXPECT_EQ(surface->w, 480);
            EXPECT_EQ(surface->h, with ? 680 : 640);
            EXPECT_EQ(window_pixel(surface, 10, 630), 0x0000FFu) << "the picture";
            hashes[with] = zp::picture_hash(zp::last_picture());
            if (!with) return;
            EXPECT_EQ(rooms.back(), (std::pair{240, 20}));
            EXPECT_EQ(window_pixel(surface, 10, 641), 0x00FF00u) << "the strip's first row";
            EXPECT_EQ(window_pixel(surface, 479, 659), 0x00FF00u) << "its tenth row, at the scale";
            EXPECT_EQ(window_pixel(surface, 10, 661), 0u) << "below what it painted";
            // Too short for the strip below, wide enough beside.
            SDL_SetWindowSize(window, 880, 640);
            for (int i = 0; i < 5; i++) KZ_Refresh();
            surface = SDL_GetWindowSurface(window);
            ASSERT_EQ(surface->w, 880);
            EXPECT_EQ(rooms.back(), (std::pair{96, 320}));
            EXPECT_EQ(window_pixel(surface, 300, 10), 0x0000FFu) << "the picture, centred";
            EXPECT_EQ(window_pixel(surface, 689, 5), 0x00FF00u) << "the strip right of it";
            EXPECT_EQ(window_pixel(surface, 686, 5), 0u) << "a gap between them";
        }, {2, false});
        zp::set_strip(nullptr, 0);
        if (!ran) return no_display();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

void push_button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(the_window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void push_motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(the_window());
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

// The mouse as the stylus: a drag that leaves the window and comes back stays
// held, the system pointer hides while the button is down, and a click
// shorter than a frame is seen.
TEST(SdlDisplay, TheMouseDragsOffTheWindowAndBackAndNoClickIsLost) {
    bool ran = run_on_sdl([] {
        push_button(SDL_MOUSEBUTTONDOWN, 100, 100);
        KZ_Refresh();
        EXPECT_EQ(Stylus.pressed, 1);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "one cursor while dragging: the game's";
        push_motion(-50, 400);
        KZ_Refresh();
        EXPECT_EQ(Stylus.held, 1);
        EXPECT_EQ(Stylus.x, 0);
        EXPECT_EQ(Stylus.y, 319);
        push_motion(120, 130);
        KZ_Refresh();
        EXPECT_EQ(Stylus.held, 1);
        EXPECT_EQ(Stylus.x, 120);
        EXPECT_EQ(Stylus.y, 130);
        push_button(SDL_MOUSEBUTTONUP, 500, -7);
        KZ_Refresh();
        EXPECT_EQ(Stylus.released, 1);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

        // An instant click: press and release before the frame.
        push_button(SDL_MOUSEBUTTONDOWN, 30, 40);
        push_button(SDL_MOUSEBUTTONUP, 30, 40);
        KZ_Refresh();
        EXPECT_EQ(Stylus.pressed, 1);
        EXPECT_EQ(Stylus.x, 30);
        KZ_Refresh();
        EXPECT_EQ(Stylus.released, 1);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    });
    if (!ran) no_display();
}

TEST(SdlDisplay, EscapeAndCtrlQEndTheProgramAsClosingTheWindowDoes) {
    for (auto [key, mod] : {std::pair{SDLK_ESCAPE, KMOD_NONE}, std::pair{SDLK_q, KMOD_LCTRL}}) {
        int frames = 0;
        bool ran = run_on_sdl([&] {
            push_key(SDL_KEYDOWN, key, Uint16(mod));
            for (; frames < 50; frames++) KZ_Refresh();  // leaves by the closed window
        });
        if (!ran) return no_display();
        EXPECT_LE(frames, 1) << SDL_GetKeyName(key);
    }
}

TEST(SdlDisplay, AScaleTooLargeIsReducedToTheScreenAndTheWindowKeepsTheWholePicture) {
    testing::internal::CaptureStderr();
    int w = 0, h = 0, min_w = 0, min_h = 0, shrunk_w = 0, shrunk_h = 0;
    SDL_Rect usable{};
    bool ran = run_on_sdl(
        [&] {
            SDL_Window* window = the_window();
            SDL_GetWindowSize(window, &w, &h);
            SDL_GetDisplayUsableBounds(0, &usable);
            SDL_GetWindowMinimumSize(window, &min_w, &min_h);
            SDL_SetWindowSize(window, 200, 200);
            SDL_GetWindowSize(window, &shrunk_w, &shrunk_h);
        },
        {16, false});
    std::string err = testing::internal::GetCapturedStderr();
    if (!ran) return no_display();
    ASSERT_LT(usable.h, 16 * 320) << "a screen this large fits scale 16";
    EXPECT_LE(h, usable.h);
    EXPECT_EQ(w * 320, h * 240);
    EXPECT_GT(h + 320, usable.h - 32) << "the largest scale that fits";
    EXPECT_EQ(display_note.rfind("scale 16 does not fit", 0), 0u) << display_note;
    EXPECT_EQ(display_note.find('\n'), std::string::npos) << display_note;
    EXPECT_EQ(err, "") << "the program, not the display, tells the user";
    EXPECT_EQ(min_w, 240);
    EXPECT_EQ(min_h, 320);
    EXPECT_EQ(shrunk_w, 240);
    EXPECT_EQ(shrunk_h, 320);
}

// The window manager's word on the test window (minimised, restored, focus
// ...), made on the test's thread; SDL_PushEvent may send it from any thread.
SDL_Event window_event(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(the_window());
    e.window.event = event;
    return e;
}

TEST(SdlDisplay, LosingTheFocusStopsTheEngineClockUntilItComesBack) {
    uint32_t engine_ms = 0;
    std::chrono::steady_clock::duration wall{};
    bool ran = run_on_sdl([&] {
        KZ_Refresh();
        SDL_Event lost = window_event(SDL_WINDOWEVENT_FOCUS_LOST), gained = window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
        SDL_PushEvent(&lost);
        std::thread back([gained]() mutable {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            SDL_PushEvent(&gained);
        });
        auto start = std::chrono::steady_clock::now();
        uint32_t before = GetTickCount();
        KZ_Refresh();
        engine_ms = GetTickCount() - before;
        wall = std::chrono::steady_clock::now() - start;
        back.join();
    }, {1, false}, true);
    if (!ran) return no_display();
    EXPECT_GE(wall, std::chrono::milliseconds(1000));
    EXPECT_LT(engine_ms, 500u) << "the paused second is not the engine's";
}

// A stop signal while the window is minimised ends the run as a close does,
// at the next paused wait, not when the window comes back. The handler only sets
// the flag (it may not touch SDL's queue); nothing else wakes the display.
TEST(SdlDisplay, AStopSignalWhileMinimisedEndsTheRunBeforeTheWindowIsRestored) {
    using clock = std::chrono::steady_clock;
    clock::time_point stopped{}, ended{};
    std::atomic<bool> restored{false};
    bool restored_before_end = false;
    std::thread helper;
    bool ran = run_on_sdl([&] {
        KZ_Refresh();
        SDL_Event minimised = window_event(SDL_WINDOWEVENT_MINIMIZED), back = window_event(SDL_WINDOWEVENT_RESTORED);
        SDL_PushEvent(&minimised);
        helper = std::thread([back, &stopped, &restored]() mutable {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            stopped = clock::now();
            zp::request_stop(SIGTERM);
            // Deaf to the stop, the run would wait for this.
            std::this_thread::sleep_for(std::chrono::milliseconds(3000));
            restored = true;
            SDL_PushEvent(&back);
        });
        // The frame loop leaves by the close the stop makes: the time it
        // takes is the paused wait's, not the window's shut-down (slow under
        // wine).
        try {
            for (;;) KZ_Refresh();
        } catch (...) {
            ended = clock::now();
            restored_before_end = restored;
            throw;
        }
    }, {1, false}, true);
    if (helper.joinable()) helper.join();
    zp::clear_stop();
    if (!ran) return no_display();
    // It hears the stop at its next paused wait, not at the restore 3 s later
    // (how soon is the machine's: about 50 ms here, 2 s under wine).
    EXPECT_GT(ended, stopped);
    EXPECT_FALSE(restored_before_end) << "ended only when restored";
}

// The window's picture at every scale the display uses, against the plain
// repetition of each converted pixel; no window needed.
TEST(SdlDisplay, ScaledPictureRepeatsEachConvertedPixel) {
    constexpr int W = KZ_SCREEN_W, H = KZ_SCREEN_H;
    std::vector<uint32_t> lut(65536);
    for (uint32_t p = 0; p < 65536; p++) lut[p] = p * 2654435761u;
    std::vector<uint16_t> picture(size_t(W) * H);
    for (size_t i = 0; i < picture.size(); i++) picture[i] = uint16_t(i * 40503u >> 3);
    for (int scale = 1; scale <= 9; scale++) {
        // A pitch wider than the picture, with a border that must stay.
        const ptrdiff_t pitch = ptrdiff_t(W * scale + 3) * 4;
        std::vector<uint8_t> window(size_t(pitch) * H * scale + 8, 0xEE);
        zp::scale_picture(picture.data(), lut.data(), window.data() + 4, pitch, scale);
        std::vector<uint32_t> want(size_t(pitch) / 4, 0xEEEEEEEEu), got(want.size());
        for (int y = 0; y < H * scale; y++) {
            for (int x = 0; x < W * scale; x++) want[size_t(x)] = lut[picture[(y / scale) * W + x / scale]];
            std::memcpy(got.data(), window.data() + 4 + y * pitch, size_t(pitch));
            ASSERT_EQ(got, want) << "scale " << scale << ", row " << y;
        }
        EXPECT_EQ(window[0], 0xEE);
    }
}

}  // namespace
