// The headless display: no window, a virtual clock and events scripted at
// virtual times. The null display: a run costs the frames and nothing more.
#pragma once

#include <cstdint>
#include <memory>

#include "device/backend.h"
#include "display/events.h"

namespace zp {

// A headless display with its clock at `start_ms`, not yet installed.
std::unique_ptr<Backend> make_headless_backend(uint32_t start_ms);

// Back to a fresh machine: no windows, empty queue, the simulated desktop as at
// power-on, clock at `start_ms`, no script, no frame limit, no fixed seed,
// paint counter 0.
void headless_reset(uint32_t start_ms = 0);
void use_headless();
uint32_t headless_time();
// Time passing outside the waits (a frame whose work takes long).
void headless_advance(uint32_t ms);
// Delivers the event to the window once the virtual clock reaches `at_ms`.
// Stylus events take screen x, y; key events take the key in a.
void headless_script(uint32_t at_ms, Ev ev, int a = 0, int b = 0);
// Number of paints that reached the window so far.
unsigned headless_paints();
// Called by the headless display once at least `every_ms` of real time have
// passed since it last was (null: never): a page gives the browser its turn
// there, so that a long headless run does not hold the tab. The virtual clock
// does not see it.
void set_headless_yield(void (*yield)(), uint32_t every_ms);

}  // namespace zp
