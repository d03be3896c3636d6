// Inside the platform layer: what the window and message code needs of the
// display behind it, and what every display file shares. A display is one
// file that implements Backend and installs it (display_headless.cpp,
// display_sdl.cpp); display.cpp keeps the one installed and chooses.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/pause.h"
#include "platform/stylus.h"
#include "platform/wince.h"

namespace zp {

class Backend {
public:
    virtual ~Backend() = default;
    // The display's own clock, in milliseconds; the engine reads it through
    // the pause clock (engine_ticks).
    virtual uint32_t ticks() = 0;
    // Turn what the display has seen into posted messages for `window`.
    virtual void pump(HWND window) = 0;
    // Nothing was pending at a poll.
    virtual void idle() = 0;
    // A poll found a message.
    virtual void delivered() {}
    // Block until the display has something or `ms` have passed.
    virtual void wait(uint32_t ms) = 0;
    // Paused: block until the display has something, however long it takes.
    // A display that never pauses the clock is never asked.
    virtual void wait_paused() { wait(100); }
    virtual void window_created(const wchar_t* title) = 0;
    virtual void window_destroyed() = 0;
    virtual void present(const uint16_t* pixels) = 0;
    // The title note changed.
    virtual void retitle() {}
};

// The installed display; a headless one is installed on first use.
Backend* backend();
// What every display shares: the clock that stops while paused, and the
// stylus between the pointer and the program.
PauseClock& pause_clock();
StylusFilter& stylus_filter();
uint32_t engine_ticks();
// The icon set by set_window_icon (null when none); its size in `size`.
const uint32_t* window_icon(int& size);
// Makes `display` the one in use, on a fresh device desktop with no frame
// limit and no picture yet. `headless`: it is the headless display.
void install_backend(std::unique_ptr<Backend> display, bool headless);
// A headless display with its clock at `start_ms` (display_headless.cpp).
std::unique_ptr<Backend> make_headless_backend(uint32_t start_ms);
// Forget a seed given by set_seed: KZ_Init takes the time again.
void forget_seed();

// Called by the windows code for the frame limit and the picture store.
void note_repaint_request(HWND window);
void note_presented(const uint16_t* pixels);
// The device side (wince.cpp): a fresh simulated desktop, and a message to the
// program's window.
void platform_reset();
void post_to_program(UINT message, WPARAM wparam, LPARAM lparam);

// The one RGB565 to RGB888 expansion (every channel scaled to 0..255, rounded
// down), for the window and for the picture files alike.
struct Rgb888 {
    uint8_t r, g, b;
};
constexpr Rgb888 rgb888(uint16_t p) {
    return {uint8_t(((p >> 11) & 31) * 255 / 31), uint8_t(((p >> 5) & 63) * 255 / 63), uint8_t((p & 31) * 255 / 31)};
}

// The picture at an integer scale, for the window: each pixel converted
// through `lut` (one 32-bit window pixel per RGB565 value) and repeated
// scale x scale times, into W * scale by H * scale pixels at `out`, rows
// `pitch` bytes apart.
void scale_picture(const uint16_t* pixels, const uint32_t* lut, uint8_t* out, ptrdiff_t pitch, int scale);

}  // namespace zp
