// What the device's calls run on: one display behind the window, the message
// queue and the painting (device/wince.cpp). The display floor (display/)
// implements Backend, installs one, and defines the functions under "above";
// this floor includes nothing of the floors over it.
#pragma once

#include <cstdint>

#include "device/wince_types.h"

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
    // Paused: block until the display has something, or a stop signal came,
    // or at most about 100 ms (the caller then looks at stop_signal() and
    // asks again). A display that never pauses the clock is never asked.
    virtual void wait_paused() { wait(100); }
    virtual void window_created(const wchar_t* title) = 0;
    virtual void window_destroyed() = 0;
    // The program's window has a new title.
    virtual void title_changed(const wchar_t* title) { (void)title; }
    virtual void present(const uint16_t* pixels) = 0;
    // The title note, or the pause, changed.
    virtual void retitle() {}
    // What the strip outside the picture shows changed.
    virtual void restrip() {}
};

// ---- above: defined by the display floor (display/display.cpp) ---------------

// The installed display; a headless one is installed on first use.
Backend* backend();
// The clock the engine reads: the display's, standing still while paused.
uint32_t engine_ticks();
bool paused();
// The program's window asked for a repaint (a frame has read its input), and
// a picture reached the window.
void note_repaint_request(HWND window);
void note_presented(const uint16_t* pixels);
#ifdef __EMSCRIPTEN__
// In a web page the display's waits and its pump (which a headless run's
// yield comes through) are called through these (display/display_browser.cpp):
// each calls the page's own display directly, so that the build's Asyncify
// pass, which follows direct calls, finds every function that can reach the
// page's sleep (the frame loop, and whatever calls it) by itself.
void page_pump(HWND window);
void page_wait(uint32_t ms);
void page_wait_paused();
#endif

// ---- here (device/wince.cpp) -------------------------------------------------

// A fresh simulated desktop: no program window, an empty queue.
void device_reset();
// A message to the program's window, if it has one.
void post_to_program(UINT message, WPARAM wparam, LPARAM lparam);
// A stop asked for from outside (a signal): the next poll closes the
// program's window, once. Safe to call from a signal handler.
void request_stop(int signal);
// The signal that first asked for the stop, or 0.
int stop_signal();
// Forgets a stop asked for (a test's next run).
void clear_stop();
// The seed KZ_Init gives the random generator (the engine asks for it in
// kz_host.h): the time, unless fixed here; forget_seed makes it the time again.
void set_seed(unsigned seed);
void forget_seed();
unsigned random_seed();

}  // namespace zp
