// The browser display: the picture on the page's 240 x 320 canvas, the stylus
// from pointer events (mouse, touch and pen alike), keys from the page. The
// program is built with Asyncify, so the frame loop stays as it is written and
// its waits give the browser its turn. The page's script (web/page.js) keeps
// the clock, the input queue and the canvas in Module.zp; this side turns them
// into the window's messages.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "display/audio.h"
#include "display/browser.h"
#include "display/display.h"
#include "display/events.h"
#include "display/picture.h"
#include "kz_gamehost.h"

namespace zp {
namespace {

// The page's clock in milliseconds (performance.now()).
EM_JS(double, page_now, (), { return Module.zp.now(); });

// The next queued input into out[0..2] (kind, a, b); 0 when there is none.
EM_JS(int, page_take_input, (int* out), {
    const e = Module.zp.input.shift();
    if (!e) return 0;
    HEAP32.set(e, out >> 2);
    return 1;
});

// Gives the browser its turn for `ms` milliseconds, less if input arrives;
// with `ms` negative, until input arrives.
EM_ASYNC_JS(void, page_sleep, (int ms), { await Module.zp.sleep(ms); });

EM_JS(void, page_show, (const uint32_t* rgba), {
    Module.zp.show(HEAPU8.subarray(rgba, rgba + 240 * 320 * 4));
});

// `title` is a wchar_t string (32-bit code points here), `note` UTF-8.
EM_JS(void, page_title, (const wchar_t* title, const char* note), {
    let text = "";
    for (let i = title >> 2; HEAP32[i]; i++) text += String.fromCodePoint(HEAP32[i]);
    Module.zp.title(text, UTF8ToString(note));
});

EM_JS(void, page_closed, (), { Module.zp.closed(); });

// A frame's sound for the page's speakers (web/page.js plays it through Web
// Audio, once the browser lets it: after the first touch or key).
EM_JS(void, page_audio, (const int16_t* stereo, int frames), {
    Module.zp.audio(HEAP16.subarray(stereo >> 1, (stereo >> 1) + frames * 2), frames);
});
EM_JS(double, page_audio_underruns, (), { return Module.zp.underruns(); });

// The gamepads of slots 0..count-1, slot n's into out[7n..7n+6] (buttons,
// then the six axes); bit n of the result is set when slot n has one. One
// call a pump for all of them.
EM_JS(int, page_gamepads, (int count, int* out), {
    let found = 0;
    const pads = Module.zp.gamepads();
    for (let n = 0; n < count && n < pads.length; n++) {
        const p = Module.zp.gamepad(pads, n);
        if (!p) continue;
        HEAP32.set(p, (out >> 2) + 7 * n);
        found |= 1 << n;
    }
    return found;
});

// A game's saved values in the page's local storage: a UTF-8 copy (to be
// freed) or null; and storing them, 1 when kept.
EM_JS(char*, page_load_saved, (const char* game), {
    const text = Module.zp.loadSaved(UTF8ToString(game));
    if (text === null) return 0;
    const n = lengthBytesUTF8(text) + 1;
    const p = _malloc(n);
    if (p) stringToUTF8(text, p, n);
    return p;
});
EM_JS(int, page_store_saved, (const char* game, const char* text), {
    return Module.zp.storeSaved(UTF8ToString(game), UTF8ToString(text)) ? 1 : 0;
});

class PageAudio : public AudioOutput {
public:
    void play(const int16_t* stereo, int frames) override { page_audio(stereo, frames); }
    uint64_t underruns() const override { return uint64_t(page_audio_underruns()); }
};

// Kinds of queued input, as page.js writes them; stylus positions are in
// picture pixels, keys are virtual-key codes. A tab in the background pauses
// the game as a minimised window does.
enum Input { StylusDown = 1, StylusMove, StylusUp, KeyDown, KeyUp, Hidden, Shown, Close, PointerAt, PointerOut };

class BrowserBackend final : public Backend {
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
        // What page.js queues, in the order of Input.
        static constexpr Ev kinds[] = {Ev::StylusDown, Ev::StylusMove, Ev::StylusUp, Ev::KeyDown,
                                       Ev::KeyUp,      Ev::Hidden,     Ev::Shown,     Ev::Close};
        int e[3];
        while (page_take_input(e)) {
            // The pointer, button held or not (the stylus's positions are its too).
            if (e[0] == PointerAt || e[0] == StylusDown || e[0] == StylusMove)
                raw_pointer(e[1], e[2], e[1] >= 0 && e[1] < 240 && e[2] >= 0 && e[2] < 320);
            else if (e[0] == PointerOut)
                raw_pointer(0, 0, false);
            if (e[0] >= StylusDown && e[0] <= Close) deliver(target, ticks(), kinds[e[0] - StylusDown], e[1], e[2]);
        }
        static_assert(1 + KZ_TAP_AXES == 7, "page_gamepads writes seven numbers a pad");
        int pads[KZ_TAP_PADS][1 + KZ_TAP_AXES];
        const int found = page_gamepads(KZ_TAP_PADS, pads[0]);
        for (int n = 0; n < KZ_TAP_PADS; n++) {
            if (!(found & (1 << n))) {
                raw_gamepad(n, false, 0, nullptr);
                continue;
            }
            int16_t axes[KZ_TAP_AXES];
            for (int a = 0; a < KZ_TAP_AXES; a++) axes[a] = int16_t(pads[n][1 + a]);
            raw_gamepad(n, true, uint16_t(pads[n][0]), axes);
        }
        deliver_end(target);
    }

    void idle() override {}

    // The frame loop asks to sleep up to its deadline; the sleep stops a
    // millisecond short of it.
    void wait(uint32_t ms) override {
        if (ms > 1) page_sleep(int(ms - 1));
    }

    // The page gets no signals: nothing but input ends a pause.
    void wait_paused() override { page_sleep(-1); }

    void window_created(const wchar_t* title_) override {
        title = title_;
        retitle();
    }

    void title_changed(const wchar_t* title_) override {
        title = title_;
        retitle();
    }

    void retitle() override { page_title(title.c_str(), shown_note().c_str()); }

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
    std::wstring title;
};

}  // namespace

void browser_yield() { page_sleep(0); }

// The page's own display is called directly (by its qualified name, a direct
// call at every optimisation level), any other (the replay window's, a
// headless run's) through its table.
void page_pump(HWND window) {
    Backend* b = backend();
    if (auto* page = dynamic_cast<BrowserBackend*>(b))
        page->BrowserBackend::pump(window);
    else
        b->pump(window);
}

void page_wait(uint32_t ms) {
    Backend* b = backend();
    if (auto* page = dynamic_cast<BrowserBackend*>(b))
        page->BrowserBackend::wait(ms);
    else
        b->wait(ms);
}

void page_wait_paused() {
    Backend* b = backend();
    if (auto* page = dynamic_cast<BrowserBackend*>(b))
        page->BrowserBackend::wait_paused();
    else
        b->wait_paused();
}

bool use_browser() {
    install_backend(std::make_unique<BrowserBackend>(), false);
    set_audio_output(std::make_unique<PageAudio>());
    SaveBackend saved;
    saved.load = [](const std::string& game, std::string& bytes) {
        char* text = page_load_saved(game.c_str());
        if (!text) return 0;
        bytes = text;
        free(text);
        return 1;
    };
    saved.store = [](const std::string& game, const std::string& bytes) {
        return page_store_saved(game.c_str(), bytes.c_str()) == 1;
    };
    set_save_backend(std::move(saved));
    return true;
}

}  // namespace zp
