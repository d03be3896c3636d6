// The engine's start values, seen in a fresh process before anything has
// reset them, and seen again after kz_reset has put back a well-used engine.
// This file holds one test so that it always runs in a process of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "support/gif_maker.h"
#include "support/harness.h"

namespace {

// A name, a reader for the current value and the start value. Readers turn pointers into a
// non-null flag, so their start value is 0.
struct StartValue {
    const char* name;
    std::function<int64_t()> now;
    int64_t start;
};

// The table is read both before and after the engine is used. KZ_GifInfo.speed is a float, so it
// is compared as speed * 1000.
const StartValue kStartValues[] = {
    {"kz_FPS", [] { return kz_FPS; }, 40},
    {"kz_destFPS", [] { return kz_destFPS; }, 40},
    {"kz_FPSms", [] { return kz_FPSms; }, 25},
    {"kz_showfps", [] { return kz_showfps; }, 1},
    {"kz_refresh", [] { return kz_refresh; }, 1},
    {"kz_nfps", [] { return kz_nfps; }, 0},
    {"kz_fpscnt[5]", [] { return kz_fpscnt[5]; }, 0},
    {"kz_fps_first", [] { return kz_fps_first; }, 0},
    {"kz_timeron[3]", [] { return kz_timeron[3]; }, 0},
    {"KZ_Timer[3]", [] { return KZ_Timer[3]; }, 0},
    {"kz_hwnd", [] { return kz_hwnd != nullptr; }, 0},
    {"KZ_Path", [] { return KZ_Path != nullptr; }, 0},
    {"kz_buffer[1000]", [] { return kz_buffer[1000]; }, 0},
    {"stylusx", [] { return stylusx; }, 0},
    {"stylusheld", [] { return stylusheld; }, 0},
    {"kz_transpcolor", [] { return kz_transpcolor; }, 0xF81F},
    {"kz_cursprite", [] { return kz_cursprite; }, -1},
    {"kz_curwindow", [] { return kz_curwindow; }, 0},
    {"kz_bgcolor", [] { return kz_bgcolor; }, 0},
    {"kz_fade.level", [] { return kz_fade.level; }, 0},
    {"kz_window[0].x2", [] { return kz_window[0].x2; }, 0},
    {"kz_window[7].y1", [] { return kz_window[7].y1; }, 0},
    {"kz_randstate", [] { return kz_randstate; }, 1},
    {"kz_minsprite", [] { return kz_minsprite; }, 4096},
    {"kz_maxsprite", [] { return kz_maxsprite; }, -1},
    {"kz_sprites[5]", [] { return kz_sprites[5] != nullptr; }, 0},
    {"kz_nsprite_alloc", [] { return kz_nsprite_alloc; }, 0},
    {"kz_bg[2].active", [] { return kz_bg[2].active; }, 0},
    {"kz_bg[4].active", [] { return kz_bg[4].active; }, 0},
    {"kz_dovecto", [] { return kz_dovecto != nullptr; }, 0},
    {"kz_fonts[0]", [] { return kz_fonts[0] != nullptr; }, 0},
    {"kz_textinfo.spacing", [] { return kz_textinfo.spacing; }, 1},
    {"kz_textinfo.alpha", [] { return kz_textinfo.alpha; }, 32},
    {"kz_textinfo.bg", [] { return kz_textinfo.bg; }, 0},
    {"kz_debug_bg", [] { return kz_debug_bg; }, -1},
    {"kz_debug_color", [] { return kz_debug_color; }, 0},
    {"debug_width", [] { return debug_width; }, 0},
    {"Stylus.x", [] { return Stylus.x; }, 0},
    {"Pad.held.left", [] { return Pad.held.left; }, 0},
    {"PadInfo.action", [] { return PadInfo.action; }, 0},
    {"KZ_MovedSprite.moving", [] { return KZ_MovedSprite.moving; }, 0},
    {"KZ_GifInfo.speed x 1000", [] { return int64_t(KZ_GifInfo.speed * 1000); }, 1000},
    {"KZ_GifInfo.state", [] { return KZ_GifInfo.state; }, 1},
    {"hWndTaskBar", [] { return hWndTaskBar != nullptr; }, 0},
};

// Every entry is checked, and each failure names the value and when it was read.
void expect_start_values(const char* when) {
    for (const StartValue& v : kStartValues) EXPECT_EQ(v.now(), v.start) << v.name << " " << when;
}

// A do-nothing function of the hook's type, so kz_dovecto can be made non-null.
void dovecto(uint8_t) {}

TEST(StartValues, FreshProcessAndAfterReset) {
    // This must come first, before anything in the process sets engine state.
    expect_start_values("in a fresh process");

    // Run the frame loop, then leave every value away from its start and the
    // engine holding sprites, layers, fonts, the overlay and the path.
    run_game([] {
        KZ_Init();
        // At 30 frames a second, kz_FPS, kz_destFPS and kz_FPSms all move from their start values
        // of 40 and 25.
        KZ_SetFrameRate(30);
        kz_timeron[3] = 1;
        for (int i = 0; i < 40; i++) KZ_Refresh();
        return 0;
    });
    // Static, so its address stays valid as a non-null window handle for the rest of the process.
    static int window;
    kz_hwnd = reinterpret_cast<HWND>(&window);
    hWndTaskBar = kz_hwnd;
    kz_getcurrentpath();
    kz_showfps = 0;
    kz_refresh = 0;
    kz_fps_first = 1;
    kz_buffer[1000] = 7;
    stylusx = 30;
    stylusheld = 1;
    kz_transpcolor = 0x1234;
    kz_cursprite = 3;
    kz_curwindow = 2;
    kz_bgcolor = 0x4321;
    kz_fade.level = 9;
    // Window 0 gets x2 = 239 and window 7 gets y1 = 5, both away from 0.
    KZ_SetWindowLimits(0, 0, 0, 239, 319);
    KZ_SetWindowLimits(7, 5, 5, 9, 9);
    kz_rand();
    // Holding sprite 5 makes kz_sprites[5] non-null and moves kz_minsprite, kz_maxsprite and
    // kz_nsprite_alloc.
    KZ_CreateSprite(5, &kz_quit, 16, 16, 100, 100);
    const gifmk::Bytes gif = gifmk::simple_gif(2, 2, gifmk::ramp(2), {0, 1, 1, 0});
    ASSERT_NE(KZ_GifToSprite(gif.data(), gif.size()), nullptr);
    KZ_BgLoadBitmap(2, 8, 8, 0);
    KZ_LoadTextBg(4);
    // Text in font 0 on text layer 4, after which the table expects kz_fonts[0] to be loaded.
    KZ_CreateTextEx(4, 0, 0, 0, 100, 20, "start", 0xFFFF, 0, 32, 3, 0, 0, 16);
    kz_textinfo.spacing = 3;
    kz_textinfo.alpha = 16;
    kz_textinfo.bg = 4;
    KZ_InitDebug(0);
    kz_debug_color = 5;
    kz_dovecto = dovecto;
    Stylus.x = 12;
    Pad.held.left = 1;
    PadInfo.action = 1;
    KZ_MovedSprite.moving = 1;
    KZ_GifInfo.speed = 2.5f;
    KZ_GifInfo.state = 2;
    // Each value must differ from its start value, so the check after kz_reset shows that the
    // reset restored it.
    for (const StartValue& v : kStartValues) EXPECT_NE(v.now(), v.start) << v.name << " was not changed";

    kz_reset();
    expect_start_values("after kz_reset");
}

}  // namespace
