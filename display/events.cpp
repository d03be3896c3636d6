// One event delivery for every display: the stylus through the shared filter,
// Escape as a close request, a key the program's handler takes to it, the
// pause keys it leaves, focus, minimising and hiding to the pause clock, and
// the other keys as the device's key messages.
#include "display/events.h"

#include "device/wince.h"
#include "display/display.h"
#include "kz_gamehost.h"

namespace zp {
namespace {

std::function<bool(int)> g_key_handler;

// P and Space are the game's once it has asked for them; Pause is always the program's.
bool is_pause_key(int key) {
    return key == KEY_PAUSE || ((key == KEY_P || key == KEY_SPACE) && !game_asked_key(key));
}

}  // namespace

void set_key_handler(std::function<bool(int)> handler) { g_key_handler = std::move(handler); }

void deliver(HWND window, uint32_t raw_ms, Ev ev, int a, int b) {
    if (!window) return;
    StylusFilter& stylus = stylus_filter();
    PauseClock& pause = pause_clock();
    const bool was_paused = pause.paused();
    switch (ev) {
    case Ev::StylusDown: stylus.down(a, b); break;
    case Ev::StylusMove: stylus.move(a, b); break;
    case Ev::StylusUp: stylus.up(a, b); break;
    case Ev::KeyDown:
        if (a == KEY_ESCAPE) {
            if (!b) PostMessageW(window, WM_CLOSE, 0, 0);
        } else if (!b && g_key_handler && g_key_handler(a)) {
            // the program's (a replay's window takes Space for its own pause)
        } else if (is_pause_key(a)) {
            if (!b) pause.set(PauseClock::Asked, !pause.has(PauseClock::Asked), raw_ms);
        } else {
            PostMessageW(window, WM_KEYDOWN, WPARAM(a), 1);
        }
        break;
    // A release always gets through, so that no key stays held.
    case Ev::KeyUp:
        if (a != KEY_ESCAPE && !is_pause_key(a)) PostMessageW(window, WM_KEYUP, WPARAM(a), LPARAM(0xC0000001u));
        break;
    case Ev::Close: PostMessageW(window, WM_CLOSE, 0, 0); break;
    case Ev::FocusLost:
    case Ev::FocusGained: pause.set(PauseClock::Unfocused, ev == Ev::FocusLost, raw_ms); break;
    case Ev::Minimise:
    case Ev::Restore: pause.set(PauseClock::Minimised, ev == Ev::Minimise, raw_ms); break;
    case Ev::Hidden:
    case Ev::Shown: pause.set(PauseClock::Hidden, ev == Ev::Hidden, raw_ms); break;
    }
    if (pause.paused() != was_paused) pause_changed();
}

void deliver_end(HWND window) { stylus_filter().flush(window); }

}  // namespace zp
