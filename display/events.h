// The one way every display hands on what it has seen: the stylus (through the
// shared stylus filter), the keys, a close request, and the window's focus,
// minimising and hiding (through the shared pause clock). A new kind of input
// added here reaches every display at once. (The pointer with no button held
// and the gamepads, which no window message carries, go to the engine
// directly: zp::raw_pointer and zp::raw_gamepad in kz_gamehost.h.)
#pragma once

#include <functional>

#include "device/wince_types.h"

namespace zp {

enum class Ev {
    StylusDown,   // a, b: screen x, y (anything: off the screen is no press)
    StylusMove,
    StylusUp,
    KeyDown,      // a: the key (the device's virtual-key codes, or KEY_* below); b: 1 for a repeat
    KeyUp,
    Close,        // the window's close button, or its keyboard shortcut
    FocusLost,
    FocusGained,
    Minimise,
    Restore,
    Hidden,
    Shown,
};

// Keys the program has beside the device's: Escape closes; the function
// keys, M and the rest go to the program's key handler first; P, Pause and
// Space that it leaves pause and resume (the player's own pause on the pause
// clock; our game reads only the stylus, so Space never starts a round). A
// game that asks for P or Space (KZ_KeyState) has that key instead.
constexpr int KEY_ESCAPE = 0x1B;
constexpr int KEY_P = 0x50;
constexpr int KEY_PAUSE = 0x13;
constexpr int KEY_F9 = 0x78;
constexpr int KEY_F12 = 0x7B;
constexpr int KEY_M = 0x4D;
// A replay's window: Space pauses (its own pause), + and - change the speed.
constexpr int KEY_SPACE = 0x20;
constexpr int KEY_PLUS = 0xBB;
constexpr int KEY_MINUS = 0xBD;

// Delivers one event to the program's window `window` (null: none, nothing is
// delivered). `raw_ms`: the display's own clock, for the pause clock.
void deliver(HWND window, uint32_t raw_ms, Ev ev, int a = 0, int b = 0);
// Ends a display's turn: what the stylus filter holds and may go now is posted.
void deliver_end(HWND window);

// The program's keys: called with each first press of a key that is not the
// device's; true when the program took it. Null: none.
void set_key_handler(std::function<bool(int key)> handler);

}  // namespace zp
