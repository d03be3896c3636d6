// The browser display: the picture on the page's 240 x 320 canvas, the stylus
// from pointer events (mouse, touch and pen alike), keys from the page. The
// program is built with Asyncify, so the frame loop stays as it is written and
// its waits give the browser its turn. The page's script (web/page.js) keeps
// the clock, the input queue and the canvas in Module.zp; this side turns them
// into the window's messages.
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/display.h"

namespace zp {
namespace {

// The page's clock in milliseconds: performance.now() with the time spent in a
// background tab left out, so that a hidden page stops the game's clock.
EM_JS(double, page_now, (), { return Module.zp.now(); });

// The next queued input into out[0..2] (kind, a, b); 0 when there is none.
EM_JS(int, page_take_input, (int* out), {
    const e = Module.zp.input.shift();
    if (!e) return 0;
    HEAP32.set(e, out >> 2);
    return 1;
});

// Gives the browser its turn for `ms` milliseconds, less if input arrives;
// while the page is hidden it does not come back at all.
EM_ASYNC_JS(void, page_sleep, (int ms), { await Module.zp.sleep(ms); });

EM_JS(void, page_show, (const uint32_t* rgba), {
    Module.zp.show(HEAPU8.subarray(rgba, rgba + 240 * 320 * 4));
});

// `title` is a wchar_t string: 32-bit code points here.
EM_JS(void, page_title, (const wchar_t* title), {
    let text = "";
    for (let i = title >> 2; HEAP32[i]; i++) text += String.fromCodePoint(HEAP32[i]);
    Module.zp.title(text);
});

EM_JS(void, page_closed, (), { Module.zp.closed(); });

// Kinds of queued input, as page.js writes them; stylus positions are in
// picture pixels, keys are virtual-key codes.
enum Input { StylusDown = 1, StylusMove = 2, StylusUp = 3, KeyDown = 4, KeyUp = 5 };

class BrowserBackend : public Backend {
public:
    BrowserBackend() {
        // A canvas holds R, G, B, A bytes: one little-endian word per pixel.
        for (uint32_t p = 0; p < 65536; p++) {
            const Rgb888 c = rgb888(uint16_t(p));
            lut[p] = 0xFF000000u | uint32_t(c.b) << 16 | uint32_t(c.g) << 8 | c.r;
        }
    }

    uint32_t ticks() override { return uint32_t(uint64_t(page_now())); }

    void pump(HWND target) override {
        int e[3];
        while (page_take_input(e)) {
            if (!target) continue;
            switch (e[0]) {
            // The stylus as on the desktop: held through a drag off the
            // canvas, and every press and release seen by a frame.
            case StylusDown: stylus_filter().down(e[1], e[2]); break;
            case StylusMove: stylus_filter().move(e[1], e[2]); break;
            case StylusUp: stylus_filter().up(e[1], e[2]); break;
            case KeyDown: PostMessageW(target, WM_KEYDOWN, WPARAM(e[1]), 1); break;
            case KeyUp: PostMessageW(target, WM_KEYUP, WPARAM(e[1]), LPARAM(0xC0000001u)); break;
            default: break;
            }
        }
        stylus_filter().flush(target);
    }

    // The last millisecond before a deadline is polled through without
    // yielding: a browser's timer cannot promise to wake up inside it.
    void idle() override {}

    // The frame loop asks to sleep up to its deadline; the sleep stops a
    // millisecond short of it.
    void wait(uint32_t ms) override {
        if (ms > 1) page_sleep(int(ms - 1));
    }

    void window_created(const wchar_t* title) override { page_title(title); }

    // The program has ended: the page says so.
    void window_destroyed() override { page_closed(); }

    // An unchanged picture is not sent again: the page then has nothing to
    // draw, which keeps an idle title screen nearly free.
    void present(const uint16_t* pixels) override {
        if (!shown.empty() && std::equal(shown.begin(), shown.end(), pixels)) return;
        shown.assign(pixels, pixels + KZ_SCREEN_W * KZ_SCREEN_H);
        for (int i = 0; i < KZ_SCREEN_W * KZ_SCREEN_H; i++) rgba[i] = lut[pixels[i]];
        page_show(rgba.data());
    }

private:
    std::vector<uint32_t> lut = std::vector<uint32_t>(65536);
    std::vector<uint32_t> rgba = std::vector<uint32_t>(KZ_SCREEN_W * KZ_SCREEN_H);
    std::vector<uint16_t> shown;
};

}  // namespace

bool use_browser() {
    install_backend(std::make_unique<BrowserBackend>(), false);
    return true;
}

}  // namespace zp
