// Start-up, the frame loop and its pacing, the window procedure, presentation,
// full screen and the fade, driven through the real WinMain on the headless
// display.
#include <gtest/gtest.h>

#include <vector>

#include "support/harness.h"

namespace {

// The tests below index the picture as 240 pixels a row, with 320 rows (fade and window corners at
// 239 and 319), so kPixels covers one whole screen.
constexpr int kPixels = KZ_SCREEN_W * KZ_SCREEN_H;

// engine_reset puts the globals back to their start values first, so the first checks see defaults
// and not what an earlier test left behind.
TEST(StartUp, GlobalsStartAsDocumentedAndInitSetsOnlyItsShare) {
    engine_reset();
    EXPECT_EQ(kz_FPS, 40);
    // 25 ms is 1000 / 40, the frame period for the default target of 40 frames a second.
    EXPECT_EQ(kz_FPSms, 25);
    EXPECT_EQ(kz_destFPS, 40);
    EXPECT_EQ(kz_showfps, 1);
    EXPECT_EQ(kz_refresh, 1);
    EXPECT_EQ(kz_transpcolor, 0xF81F);
    EXPECT_EQ(kz_cursprite, -1);
    EXPECT_EQ(kz_minsprite, 4096);
    EXPECT_EQ(kz_maxsprite, -1);
    EXPECT_EQ(kz_fade.level, 0);

    // Window 3 and the background colour are set before KZ_Init, so the last checks can show that
    // KZ_Init leaves them as they were, with an x1 of 1 and a y2 of 4.
    KZ_SetWindowLimits(3, 1, 2, 3, 4);
    kz_bgcolor = 0x1234;
    zp::set_seed(77);
    KZ_Init();
    // Drawing once, calling KZ_Init again and drawing again gives the same number only if KZ_Init
    // restarts the generator from the seed given to zp::set_seed, rather than carrying on the
    // sequence.
    int first = kz_rand();
    KZ_Init();
    EXPECT_EQ(kz_rand(), first) << "KZ_Init seeds the generator";
    // The stylus starts at the middle of the 240 by 320 screen.
    EXPECT_EQ(Stylus.x, 120);
    EXPECT_EQ(Stylus.y, 160);
    // Level 32 is the level at which the Fade tests show the picture left untouched.
    EXPECT_EQ(kz_fade.level, 32);
    EXPECT_EQ(kz_fade.color, 0);
    EXPECT_EQ(kz_fade.prio, 0);
    EXPECT_EQ(kz_fade.x2, 239);
    EXPECT_EQ(kz_fade.y2, 319);
    EXPECT_EQ(kz_window[0].x2, 239);
    EXPECT_EQ(kz_window[0].y2, 319);
    // Left alone:
    EXPECT_EQ(kz_window[3].x1, 1);
    EXPECT_EQ(kz_window[3].y2, 4);
    EXPECT_EQ(kz_bgcolor, 0x1234);
}

// The game's random numbers: the same arithmetic on every platform. Seed 1
// gives the sequence well known for this linear congruence; the state wraps
// modulo 2^32 and only bits 16..30 are returned.
TEST(StartUp, RandomGeneratorArithmetic) {
    // Each case seeds and then checks its first five draws in order; seeds 0 and 0xFFFFFFFF are
    // the two ends of the 32-bit seed range.
    struct Case { uint32_t seed; std::vector<int> draws; };
    const Case cases[] = {{1, {41, 18467, 6334, 26500, 19169}},
                          {0, {38, 7719, 21238, 2437, 8855}},
                          {0xFFFFFFFFu, {35, 29739, 3374, 11141, 31308}}};
    for (const Case& c : cases) {
        kz_srand(c.seed);
        for (int d : c.draws) EXPECT_EQ(kz_rand(), d) << c.seed;
    }
}

// The fingerprint printed by --hash: 64-bit FNV-1a, each pixel low byte first.
TEST(Picture, HashIsFnv1aOfTheLittleEndianBytes) {
    // The empty input must give back the FNV-1a 64-bit offset basis unchanged; one byte and a
    // short string then check the multiply-and-xor step.
    EXPECT_EQ(zp::fnv1a64("", 0), 0xCBF29CE484222325u);
    EXPECT_EQ(zp::fnv1a64("a", 1), 0xAF63DC4C8601EC8Cu);
    EXPECT_EQ(zp::fnv1a64("foobar", 6), 0x85944171F73967E8u);
    // The byte string is written by hand: pixel 0x1234 becomes 0x34 then 0x12, and the last pixel,
    // 0xF800, has a low byte of 0, so only its high byte is set.
    std::vector<uint16_t> picture(kPixels, 0);
    std::vector<uint8_t> bytes(kPixels * 2, 0);
    picture[0] = 0x1234;
    bytes[0] = 0x34;
    bytes[1] = 0x12;
    picture[kPixels - 1] = 0xF800;
    bytes[kPixels * 2 - 1] = 0xF8;
    EXPECT_EQ(zp::picture_hash(picture.data()), zp::fnv1a64(bytes.data(), bytes.size()));
    // With the first two bytes swapped, pixel 0 is in big-endian order, and the hash must no
    // longer match, which shows byte order counts.
    std::swap(bytes[0], bytes[1]);
    EXPECT_NE(zp::picture_hash(picture.data()), zp::fnv1a64(bytes.data(), bytes.size()));
}

// MainProc is called directly on the game's window, not through the message queue, so each answer
// can be checked as it returns.
TEST(Window, MainProcAnswersAsTabled) {
    run_game([] {
        struct Case {
            UINT message;
            WPARAM wparam;
            LPARAM lparam;
            LRESULT result;
        } cases[] = {
            {WM_ERASEBKGND, 0, 0, -1},
            {WM_KEYDOWN, 0x41, 0, 0},  // another key: nothing changes
            {WM_KEYUP, 0x41, 0, 0},
        };
        // A copy taken before the table's messages; after them PadInfo must match it byte for
        // byte.
        KZ_Keys before = PadInfo;
        for (const Case& c : cases) EXPECT_EQ(MainProc(kz_hwnd, c.message, c.wparam, c.lparam), c.result);
        EXPECT_EQ(0, memcmp(&before, &PadInfo, sizeof before));

        // Each entry names its KZ_Keys member through a pointer to member; Return sets action and
        // its key-up leaves it set, while each arrow is cleared on release.
        struct Key {
            UINT vk;
            uint8_t KZ_Keys::*slot;
            bool up_clears;
        } keys[] = {
            {VK_RETURN, &KZ_Keys::action, false}, {VK_LEFT, &KZ_Keys::left, true},
            {VK_UP, &KZ_Keys::up, true},          {VK_RIGHT, &KZ_Keys::right, true},
            {VK_DOWN, &KZ_Keys::down, true},
        };
        for (const Key& k : keys) {
            EXPECT_EQ(MainProc(kz_hwnd, WM_KEYDOWN, k.vk, 0), 0);
            EXPECT_EQ(PadInfo.*k.slot, 1) << k.vk;
            EXPECT_EQ(MainProc(kz_hwnd, WM_KEYUP, k.vk, 0), 0);
            EXPECT_EQ(PadInfo.*k.slot, k.up_clears ? 0 : 1) << k.vk;
        }

        // The window procedure keeps positions as given, negatives included; clamping to the
        // screen happens later in KZ_Refresh, as StylusOffTheScreenIsClampedAndLifted shows.
        EXPECT_EQ(MainProc(kz_hwnd, WM_LBUTTONDOWN, 1, MAKELPARAM(-3, -70)), 0);
        EXPECT_EQ(stylusheld, 1);
        EXPECT_EQ(stylusx, -3);
        EXPECT_EQ(stylusy, -70);
        EXPECT_EQ(MainProc(kz_hwnd, WM_MOUSEMOVE, 1, MAKELPARAM(17, 300)), 0);
        EXPECT_EQ(stylusx, 17);
        EXPECT_EQ(stylusy, 300);
        // Button-up clears held but keeps the position of the last move, not the 50,50 carried by
        // the up.
        EXPECT_EQ(MainProc(kz_hwnd, WM_LBUTTONUP, 0, MAKELPARAM(50, 50)), 0);
        EXPECT_EQ(stylusheld, 0);
        EXPECT_EQ(stylusx, 17) << "stylus up leaves the position";
        return 0;
    });
}

// In full screen the window covers the 240 by 320 screen at 0,0 and the work area ends at 320; the
// task bar and the input panel's button are moved to start at y 320, off the screen.
TEST(Window, CreationEntersFullScreenAndLeavingRestoresTheDesktop) {
    run_game([] {
        RECT r;
        GetWindowRect(kz_hwnd, &r);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.right, 240);
        EXPECT_EQ(r.bottom, 320);
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
        EXPECT_EQ(r.bottom, 320);
        GetWindowRect(hWndTaskBar, &r);
        EXPECT_EQ(r.top, 320) << "task bar below the screen";
        GetWindowRect(hWndInputPanel, &r);
        EXPECT_EQ(r.bottom, 320) << "input panel at the bottom";
        GetWindowRect(hWndSipButton, &r);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 320);

        // When leaving full screen, the expected window height is the desktop's less one task bar,
        // and the input panel must end that same bar height above the desktop's bottom.
        DisableFullScreen(kz_hwnd);
        GetWindowRect(kz_hwnd, &r);
        LONG bar = rtTaskBar.bottom - rtTaskBar.top;
        EXPECT_EQ(r.left, rtDesktop.left);
        EXPECT_EQ(r.top, rtDesktop.top);
        EXPECT_EQ(r.bottom - r.top, rtDesktop.bottom - rtDesktop.top - bar);
        RECT area;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        EXPECT_EQ(area.top, rtDesktop.top);
        EXPECT_EQ(area.bottom, rtDesktop.bottom);
        GetWindowRect(hWndTaskBar, &r);
        EXPECT_EQ(r.top, rtTaskBar.top);
        GetWindowRect(hWndInputPanel, &r);
        EXPECT_EQ(r.bottom, rtDesktop.bottom - bar);
        // Full screen is turned back on so that the rest of the run and its shut-down find the
        // window as the game began it.
        EnableFullScreen(kz_hwnd);
        return 0;
    });
}

// headless_paints counts paints of the headless display: one has already happened at start-up,
// before the game body runs.
TEST(Window, StartUpPaintsTheBlackBufferOnceAndRecordsThePath) {
    run_game([] {
        EXPECT_EQ(zp::headless_paints(), 1u);
        EXPECT_NE(hbitmap, nullptr);
        EXPECT_NE(KZ_Path, nullptr);
        size_t n = KZ_Path ? strlen(KZ_Path) : 0;
        EXPECT_GT(n, 0u);
        if (n) {
            EXPECT_EQ(KZ_Path[n - 1], '\\');
        }
        return 0;
    });
    // Checked after run_game returns: shut-down both frees the path and sets KZ_Path back to null.
    EXPECT_EQ(KZ_Path, nullptr) << "freed at shut-down";
}

// A call asks for a repaint at the end of its wait; the paint is served during
// the next call's wait, after that call has composed: the window always shows
// the most recently composed frame.
TEST(FrameLoop, RepaintAskedInOneCallIsServedInTheNext) {
    // Trace: call 1 composes 0x1111 and asks for a paint, so nothing is shown yet; call 2 composes
    // 0x2222 and then serves that request, so the picture shows 0x2222, never 0x1111.
    run_game([] {
        KZ_Init();
        kz_showfps = 0;
        unsigned paints = zp::headless_paints();
        kz_bgcolor = 0x1111;
        KZ_Refresh();
        EXPECT_EQ(zp::headless_paints(), paints) << "nothing asked for a paint yet";
        EXPECT_EQ(zp::last_picture()[0], 0);
        for (uint16_t color : {0x2222, 0x3333}) {
            kz_bgcolor = color;
            KZ_Refresh();
            EXPECT_EQ(zp::headless_paints(), ++paints);
            EXPECT_EQ(zp::last_picture()[0], color);
            EXPECT_EQ(zp::last_picture()[kPixels - 1], color);
        }
        return 0;
    });
}

TEST(FrameLoop, PacingAndFrameRateOnASteadyClock) {
    run_game(
        [] {
            KZ_Init();
            kz_showfps = 0;
            uint32_t start = zp::headless_time();
            KZ_Refresh();
            // The first deadline is 32 ms rather than the 25 ms of each later frame.
            EXPECT_EQ(zp::headless_time() - start, 32u) << "first deadline 32 ms after the call";
            std::vector<int> fps;
            for (int frame = 2; frame <= 100; frame++) {
                uint32_t before = zp::headless_time();
                KZ_Refresh();
                EXPECT_EQ(zp::headless_time() - before, 25u);
                fps.push_back(kz_FPS);
            }
            // fps[k] is kz_FPS after frame k + 2.
            for (int frame = 2; frame <= 31; frame++) EXPECT_EQ(fps[size_t(frame - 2)], 40) << frame;
            // The one slow first frame shows in kz_FPS only from frame 32 and is worked out of it
            // by frame 96, so kz_FPS reacts late to a slow frame and recovers slowly.
            EXPECT_EQ(fps[32 - 2], 38);
            EXPECT_EQ(fps[63 - 2], 38);
            EXPECT_EQ(fps[64 - 2], 39);
            EXPECT_EQ(fps[96 - 2], 40);
            EXPECT_EQ(fps[100 - 2], 40);
            return 0;
        },
        1000);
}

TEST(FrameLoop, LateFrameSampleTimersAndFrameRates) {
    run_game([] {
        KZ_Init();
        kz_showfps = 0;
        KZ_Refresh();
        KZ_Refresh();
        // Work taking 40 ms: the next wait ends at once and the sample is 8000/40 + 4.
        zp::headless_advance(40);
        // kz_nfps is read before the call because that call writes its sample into this slot.
        uint8_t slot = kz_nfps;
        uint32_t before = zp::headless_time();
        KZ_Refresh();
        EXPECT_EQ(zp::headless_time(), before) << "deadline already passed";
        EXPECT_EQ(kz_fpscnt[slot], 204u);
        // The next deadline counts from the end of that wait.
        before = zp::headless_time();
        KZ_Refresh();
        EXPECT_EQ(zp::headless_time() - before, 25u);

        kz_timeron[5] = 1;
        KZ_Timer[5] = 0;
        for (int i = 0; i < 3; i++) KZ_Refresh();
        kz_timeron[5] = 0;
        KZ_Refresh();
        // 75 ms is 3 frames of 25 ms: a running timer gains each frame's time, and the fourth
        // refresh, with the timer off, adds nothing.
        EXPECT_EQ(KZ_Timer[5], 75u);

        struct {
            uint16_t rate;
            int32_t ms;
        } rates[] = {{30, 33}, {40, 25}, {60, 16}, {0, 0}, {2000, 0}};
        for (auto r : rates) {
            // kz_FPSms is 1000 / rate with the fraction dropped: 30 gives 33 and 60 gives 16; 2000
            // gives 0, and a rate of 0 gives 0 without a division. kz_destFPS keeps the rate
            // exactly as asked.
            KZ_SetFrameRate(r.rate);
            EXPECT_EQ(kz_FPSms, r.ms) << r.rate;
            EXPECT_EQ(kz_destFPS, r.rate);
        }
        // A period of 0: every wait ends at the first empty poll.
        KZ_SetFrameRate(0);
        // One refresh first uses up the deadline counted at 40 fps, so the timed call that follows
        // runs at a period of 0.
        KZ_Refresh();
        before = zp::headless_time();
        KZ_Refresh();
        EXPECT_LE(zp::headless_time() - before, 1u);
        KZ_SetFrameRate(40);
        return 0;
    });
}

TEST(FrameLoop, StylusOffTheScreenIsClampedAndLifted) {
    run_game([] {
        KZ_Init();
        kz_showfps = 0;
        KZ_Refresh();
        // Straight to the window: the displays never send a press off the screen.
        PostMessageW(kz_hwnd, WM_LBUTTONDOWN, 1, MAKELPARAM(250, -4));
        KZ_Refresh();
        EXPECT_EQ(stylusx, 239);
        EXPECT_EQ(stylusy, 0);
        EXPECT_EQ(stylusheld, 0);
        EXPECT_EQ(Stylus.held, 0);
        EXPECT_EQ(Stylus.pressed, 0);
        return 0;
    });
}

TEST(FrameLoop, ClearedRefreshFlagSkipsOneCompose) {
    run_game([] {
        KZ_Init();
        kz_showfps = 0;
        kz_bgcolor = 0x0101;
        KZ_Refresh();
        kz_bgcolor = 0x0202;
        // Clearing kz_refresh makes the next KZ_Refresh skip composing, so the buffer keeps
        // 0x0101; that call also sets the flag back to 1, so the skip lasts one frame only.
        kz_refresh = 0;
        KZ_Refresh();
        EXPECT_EQ(kz_buffer[100], 0x0101);
        EXPECT_EQ(kz_refresh, 1);
        KZ_Refresh();
        EXPECT_EQ(kz_buffer[100], 0x0202);
        return 0;
    });
}

TEST(FrameLoop, QuitMessageEndsOneWaitWithoutRepaint) {
    run_game([] {
        KZ_Init();
        kz_showfps = 0;
        KZ_Refresh();
        KZ_Refresh();
        unsigned paints = zp::headless_paints();
        uint32_t before = zp::headless_time();
        // WM_QUIT waits in the queue ahead of the paint asked for by the previous call.
        PostQuitMessage(0);
        uint8_t slot = kz_nfps;
        KZ_Refresh();
        EXPECT_EQ(zp::headless_time(), before) << "the wait ended at once";
        EXPECT_EQ(kz_fpscnt[slot], 4u) << "dt 0 gives a sample of 4";
        // The quit message comes before the pending paint, so this wait ended
        // without painting; the paint asked for earlier is served next time.
        EXPECT_EQ(zp::headless_paints(), paints);
        KZ_Refresh();
        EXPECT_EQ(zp::headless_paints(), paints + 1);
        // The quit did not move the deadline: the next call still ends 25 ms after the time taken
        // before the quit.
        EXPECT_EQ(zp::headless_time() - before, 25u) << "the old deadline still stands";
        return 0;
    });
}

TEST(FrameLoop, ClosingTheWindowEndsTheProgram) {
    int frames = 0;
    bool cleaned = false;
    int result = run_game([&] {
        KZ_Init();
        kz_showfps = 0;
        KZ_BgLoadBitmap(3, 8, 8, 0);
        // The close is scheduled 100 ms ahead, about four 25 ms frames, well under the 10 frames
        // the test allows.
        zp::headless_script(zp::headless_time() + 100, zp::Ev::Close);
        for (;;) {
            KZ_Refresh();
            if (++frames > 1000) break;
        }
        cleaned = true;  // never reached: the close leaves the game
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(cleaned);
    EXPECT_LT(frames, 10);
    // The close leaves the game body, yet WinMain still returns 0 and cleans up: the background
    // loaded into slot 3 is inactive and hbitmap is freed.
    EXPECT_EQ(kz_bg[3].active, 0) << "kz_clean ran";
    EXPECT_EQ(hbitmap, nullptr);
}

TEST(FrameLoop, FrameLimitClosesCleanlyAfterNFrames) {
    int frames = 0;
    int result = run_game([&] {
        // Seven refreshes return; the program closes during the eighth, so frames stops at 7.
        zp::set_frame_limit(7);
        KZ_Init();
        for (;;) {
            KZ_Refresh();
            frames++;
        }
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(frames, 7);
}

TEST(Fade, BlendsTowardsItsColourByLevel) {
    engine_reset();
    KZ_Init();
    struct Case {
        uint16_t pixel;
        uint8_t level;
        uint16_t color;
        uint16_t expect;
    } cases[] = {
        {0xFFFF, 16, 0x0000, 0x7BEF},
        {0xFFFF, 0, 0x0000, 0x0000},
        {0xFFFF, 32, 0x0000, 0xFFFF},
        {0x001F, 24, 0xF800, 0x3817},  // red over blue with weight 8
    };
    for (const Case& c : cases) {
        // kz_bgcolor is set to the same pixel, so whichever of the two kz_whenrefresh starts from,
        // the pixel under the fade is c.pixel.
        std::fill_n(kz_buffer, kPixels, c.pixel);
        kz_fade.level = c.level;
        kz_fade.color = c.color;
        kz_bgcolor = c.pixel;
        kz_whenrefresh();
        // Worked case at level 16 towards black: 0xFFFF has red 31, green 63, blue 31; halving
        // gives 15, 31, 15, which pack to 0x7BEF.
        EXPECT_EQ(kz_buffer[12345], c.expect) << int(c.level);
    }

    // A one-pixel rectangle changes that pixel alone.
    KZ_SetFadeLimits(10, 20, 10, 20);
    kz_fade.level = 16;
    kz_fade.color = 0;
    kz_bgcolor = 0xFFFF;
    kz_whenrefresh();
    EXPECT_EQ(kz_buffer[20 * 240 + 10], 0x7BEF);
    EXPECT_EQ(kz_buffer[20 * 240 + 11], 0xFFFF);
    EXPECT_EQ(kz_buffer[19 * 240 + 10], 0xFFFF);
}

TEST(Fade, FadeInAndOutRunOneFramePerLevel) {
    struct Case {
        bool in;
        uint8_t step;
        std::vector<int> levels;
    } cases[] = {
        {false, 5, {32, 27, 22, 17, 12, 7, 2}},
        {true, 4, {0, 4, 8, 12, 16, 20, 24, 28, 32}},
        {true, 3, {0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30}},
        {false, 40, {32}},
        {true, 0, {0}},  // a step of 0 runs one level instead of never ending
    };
    for (const Case& c : cases) {
        std::vector<int> seen;
        run_game([&] {
            KZ_Init();
            kz_showfps = 0;
            KZ_Refresh();
            uint32_t start = zp::headless_time();
            if (c.in)
                KZ_FadeIn(c.step);
            else
                KZ_FadeOut(c.step);
            // Every frame is 25 ms on the headless clock, so elapsed time divided by 25 counts the
            // frames the fade ran.
            seen.push_back(int((zp::headless_time() - start) / 25));
            seen.push_back(kz_fade.level);
            return 0;
        });
        // The frame count equals the number of levels listed, start included: fading out by 5
        // stops at 2, fading in by 3 stops at 30, and a step of 40 runs only the starting level.
        EXPECT_EQ(seen[0], int(c.levels.size())) << "frames, step " << int(c.step);
        EXPECT_EQ(seen[1], c.levels.back()) << "last level, step " << int(c.step);
    }
}

}  // namespace
