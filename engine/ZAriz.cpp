// Engine initialisation, the scene compositor, the fade and the clip windows.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "kz_gamehost.h"
#include "kz_gfx.h"
#include "kz_internal.h"

KZ_Window kz_window[16];
uint8_t kz_curwindow = 0;
int16_t kz_cursprite = KZ_START_CURSPRITE;
uint8_t* alphalayer = nullptr;
uint16_t kz_transpcolor = KZ_START_TRANSPCOLOR;
uint16_t kz_bgcolor = 0;
KZ_Fade kz_fade;
void (*kz_doframe)(int where) = nullptr;
int16_t kz_engine::prio_nsprite[1024];
int16_t kz_engine::prio_nextsprite[KZ_MAXSPRITES];
int8_t kz_engine::prio_nbg[1024];
int8_t kz_engine::prio_nextbg[16];

void KZ_SetWindowLimits(int n, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // The table has 16 windows; a larger number wraps into it rather than past it.
    kz_window[uint8_t(n) & 15] = {x1, y1, x2, y2};
}

uint32_t kz_randstate = KZ_START_RANDSTATE;

void kz_srand(uint32_t seed) { kz_randstate = seed; }

int kz_rand() {
    kz_randstate = kz_randstate * 214013u + 2531011u;
    return int((kz_randstate >> 16) & 32767);
}

void KZ_Init() {
    KZ_InitStylus();
    kz_resetgameinput();
    KZ_InitSprites();
    kz_srand(zp::random_seed());
    KZ_SetFadeLimits(0, 0, KZ_SCREEN_W - 1, KZ_SCREEN_H - 1);
    kz_fade.level = 32;
    kz_fade.color = 0;
    kz_fade.prio = 0;
    KZ_SetWindowLimits(0, 0, 0, KZ_SCREEN_W - 1, KZ_SCREEN_H - 1);
    KZ_ResetSound();
}

void KZ_SetFadeLimits(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    kz_fade.x1 = x1;
    kz_fade.y1 = y1;
    kz_fade.x2 = x2;
    kz_fade.y2 = y2;
}

void kz_dotransp() {
    // The rectangle is the caller's to keep on the screen; what lies off it is
    // not drawn rather than written outside the frame buffer.
    int x1 = std::max<int>(kz_fade.x1, 0), x2 = std::min<int>(kz_fade.x2, KZ_SCREEN_W - 1);
    int y1 = std::max<int>(kz_fade.y1, 0), y2 = std::min<int>(kz_fade.y2, KZ_SCREEN_H - 1);
    const int weight = 32 - kz_fade.level;
    if (x1 == 0 && x2 == KZ_SCREEN_W - 1 && y1 <= y2) {
        // Whole rows lie end to end: one span.
        kz_blendspan(kz_buffer + y1 * KZ_SCREEN_W, kz_fade.color, (y2 - y1 + 1) * KZ_SCREEN_W, weight);
        return;
    }
    for (int y = y1; y <= y2 && x1 <= x2; y++)
        kz_blendspan(kz_buffer + y * KZ_SCREEN_W + x1, kz_fade.color, x2 - x1 + 1, weight);
}

namespace {

// Draws the levels from `high` down to `low`: their layers, their sprites,
// the author's hook over priority 0, and the fade. Apart from the
// compositor's frame guard, whose destructor would make each of these calls
// an exception-catching call (in the browser, a trip through the page's
// script per sprite).
__attribute__((noinline)) void draw_levels(int low, int high) {
    for (int p = std::min(high, 1023); p >= low; p--) {
        for (int layer = prio_nbg[p]; layer != -1; layer = prio_nextbg[layer]) KZ_ShowBg(uint8_t(layer));
        for (int n = prio_nsprite[p]; n != -1; n = prio_nextsprite[n]) KZ_ShowSprite(int16_t(n));
        if (p == 0 && kz_doframe) {
            kz_doframe(KZ_FRAME_OVER);
            kz_rlechanged();
        }
        if (kz_fade.prio == p && kz_fade.level != 32) kz_dotransp();
    }
}

}  // namespace

void kz_whenrefresh() {
    // No caller code runs while the frame is composed (but for the hooks,
    // which say so themselves).
    struct Composing {
        Composing() { kz_rlecompose(true); }
        ~Composing() { kz_rlecompose(false); }
    } composing;
    // Sixty-four bytes a step (the frame is 2,400 such blocks).
    typedef uint16_t u16x32 __attribute__((vector_size(64)));
    const u16x32 clear = u16x32{} + kz_bgcolor;
    static_assert(sizeof kz_buffer % sizeof clear == 0);
    for (size_t i = 0; i < std::size(kz_buffer); i += 32) std::memcpy(kz_buffer + i, &clear, sizeof clear);
    std::fill_n(prio_nsprite, 1024, int16_t(-1));
    std::fill_n(prio_nbg, 1024, int8_t(-1));

    // Linking in rising order leaves each list running from the highest number
    // to the lowest, so lower numbers are drawn last, in front. Priorities
    // outside 0..1023 have no list and are not drawn.
    // Only the levels between the lowest and the highest one used (the fade's
    // included) are walked; the others are empty.
    const bool fading = kz_fade.level != 32;
    int low = fading ? std::min<int>(kz_fade.prio, 1023) : 1024, high = fading ? kz_fade.prio : -1;
    for (int32_t n = std::max(kz_minsprite, 0); n <= std::min(kz_maxsprite, KZ_MAXSPRITES - 1); n++) {
        const KZ_Sprite* s = kz_sprites[n];
        if (s && s->active && s->alpha > 0 && s->zoom != 0 && s->prio >= 0 && s->prio < 1024) {
            prio_nextsprite[n] = prio_nsprite[s->prio];
            prio_nsprite[s->prio] = int16_t(n);
            low = std::min<int>(low, s->prio);
            high = std::max<int>(high, s->prio);
        }
    }
    for (int layer = 0; layer < 16; layer++) {
        const KZ_Bg& bg = kz_bg[layer];
        if (bg.active && bg.alpha > 0 && bg.prio < 1024) {
            prio_nextbg[layer] = prio_nbg[bg.prio];
            prio_nbg[bg.prio] = int8_t(layer);
            low = std::min<int>(low, bg.prio);
            high = std::max<int>(high, bg.prio);
        }
    }

    if (kz_doframe) {
        kz_doframe(KZ_FRAME_UNDER);
        kz_rlechanged();  // the hook may have changed any picture
        // Its other side is drawn at priority 0, which is walked then.
        low = 0;
        high = std::max(high, 0);
    }
    draw_levels(low, high);
}

void KZ_FadeOut(uint8_t step) {
    // A step of 0 would never end; it runs the first level alone, like a step
    // too large for a second one.
    for (int level = 32; level >= 0; level -= step) {
        kz_fade.level = uint8_t(level);
        KZ_Refresh();
        if (step == 0) break;
    }
}

void KZ_FadeIn(uint8_t step) {
    for (int level = 0; level <= 32; level += step) {
        kz_fade.level = uint8_t(level);
        KZ_Refresh();
        if (step == 0) break;
    }
}

void kz_reset() {
    // What the engine holds is released first, then every value goes back.
    kz_cleanspritealloc();
    kz_cleanimages();
    KZ_InitSprites();
    KZ_ResetBg();
    kz_cleanfonts();
    KZ_ResetSound();
    KZ_MuteSound(0);
    free(KZ_Path);
    KZ_Path = nullptr;
    kz_minsprite = KZ_START_MINSPRITE;
    kz_maxsprite = KZ_START_MAXSPRITE;

    // The frame loop and the window.
    kz_FPS = KZ_START_FPS;
    kz_destFPS = KZ_START_FPS;
    kz_FPSms = KZ_START_FPSMS;
    kz_showfps = KZ_START_SHOWFPS;
    kz_refresh = KZ_START_REFRESH;
    kz_nfps = 0;
    std::fill_n(kz_fpscnt, 64, 0u);
    kz_fps_first = 0;
    std::fill_n(kz_timeron, 16, uint8_t(0));
    std::fill_n(KZ_Timer, 16, 0u);
    kz_hwnd = nullptr;
    kz_instance = nullptr;
    hbitmap = nullptr;
    std::fill_n(kz_buffer, KZ_SCREEN_W * KZ_SCREEN_H, uint16_t(0));
    stylusx = stylusy = 0;
    stylusheld = 0;
    kz_resetrawinput();
    kz_resetframeloop();
    hWndTaskBar = hWndSipButton = hWndInputPanel = nullptr;
    rtDesktop = rtNewDesktop = rtTaskBar = rtSipButton = rtInputPanel = RECT{};

    // Drawing.
    kz_cursprite = KZ_START_CURSPRITE;
    kz_curwindow = 0;
    alphalayer = nullptr;
    kz_transpcolor = KZ_START_TRANSPCOLOR;
    kz_bgcolor = 0;
    kz_fade = {};
    std::fill_n(kz_window, 16, KZ_Window{0, 0, 0, 0});
    kz_randstate = KZ_START_RANDSTATE;

    // Layers, text and the debug overlay.
    std::fill_n(kz_bg, 16, KZ_Bg{});
    kz_dovecto = nullptr;
    kz_doframe = nullptr;
    kz_textinfo = KZ_START_TEXTINFO;
    KZ_LetterPos.count = 0;
    kz_debug_bg = KZ_START_DEBUGBG;
    kz_debug_color = 0;
    debug_width = debug_height = 0;
    std::fill_n(kz_debugmap, 4096, 0u);
    std::fill_n(pal, 256, uint16_t(0));
    kz_debugtruemap = nullptr;

    // Input and GIF playback.
    Stylus = {};
    Pad = {};
    PadInfo = {};
    KZ_MovedSprite = {};
    KZ_GifInfo = KZ_START_GIFINFO;
}
