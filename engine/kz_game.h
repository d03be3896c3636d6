// What a game of its own needs beside the original's calls (ZAriz.h): the
// whole keyboard, the pointer while no button is held, gamepads, a small
// store of saved values, and the game's own name, version and window title.
//
// Every call checks its arguments: a negative KZ_E* code says what was wrong,
// and nothing is changed then. The input is read once a frame, as Stylus and
// Pad are (by KZ_Refresh), so it stays still while the game runs, and it goes
// through the frame input that replays keep: a game that reads it replays
// exactly.
#pragma once

#include <cstdint>

// ---- error codes -------------------------------------------------------------

constexpr int KZ_OK = 0;
constexpr int KZ_EARG = -1;      // a null pointer, or an empty or malformed name or text
constexpr int KZ_ERANGE = -2;    // a key, gamepad, button or axis number out of range
constexpr int KZ_ENOTFOUND = -3; // no saved value under that key
constexpr int KZ_ETYPE = -4;     // the saved value is of the other kind (a number, a text)
constexpr int KZ_EFULL = -5;     // the store holds KZ_SAVE_MAX_ENTRIES values already
constexpr int KZ_ESPACE = -6;    // the caller's buffer is too small
constexpr int KZ_EIO = -7;       // the store could not be written (the value is kept for this run)

// ---- the keyboard --------------------------------------------------------------

// A key's state this frame: bits of these (0: up all frame).
constexpr int KZ_HELD = 1;      // down in this frame
constexpr int KZ_PRESSED = 2;   // down in this frame, up in the one before
constexpr int KZ_RELEASED = 4;  // up in this frame, down in the one before

// Key codes, 1..255. Letters and digits are their capital ASCII codes.
enum KZ_Key : int {
    KZ_KEY_BACKSPACE = 0x08,
    KZ_KEY_TAB = 0x09,
    KZ_KEY_RETURN = 0x0D,
    KZ_KEY_SHIFT = 0x10,
    KZ_KEY_CONTROL = 0x11,
    KZ_KEY_ALT = 0x12,    // the desktop's (Alt with a key): never down on the desktop
    KZ_KEY_PAUSE = 0x13,  // the program's: pauses the run (always)
    KZ_KEY_CAPSLOCK = 0x14,
    KZ_KEY_ESCAPE = 0x1B,  // the program's: closes the window
    KZ_KEY_SPACE = 0x20,   // pauses the run, until the game asks for it
    KZ_KEY_PAGEUP = 0x21,
    KZ_KEY_PAGEDOWN = 0x22,
    KZ_KEY_END = 0x23,
    KZ_KEY_HOME = 0x24,
    KZ_KEY_LEFT = 0x25,
    KZ_KEY_UP = 0x26,
    KZ_KEY_RIGHT = 0x27,
    KZ_KEY_DOWN = 0x28,
    KZ_KEY_INSERT = 0x2D,
    KZ_KEY_DELETE = 0x2E,
    KZ_KEY_0 = 0x30, KZ_KEY_1, KZ_KEY_2, KZ_KEY_3, KZ_KEY_4, KZ_KEY_5, KZ_KEY_6, KZ_KEY_7, KZ_KEY_8, KZ_KEY_9,
    KZ_KEY_A = 0x41, KZ_KEY_B, KZ_KEY_C, KZ_KEY_D, KZ_KEY_E, KZ_KEY_F, KZ_KEY_G, KZ_KEY_H, KZ_KEY_I,
    KZ_KEY_J, KZ_KEY_K, KZ_KEY_L, KZ_KEY_M /* the program's: mutes */, KZ_KEY_N, KZ_KEY_O,
    KZ_KEY_P /* pauses, until the game asks for it */, KZ_KEY_Q, KZ_KEY_R, KZ_KEY_S, KZ_KEY_T, KZ_KEY_U, KZ_KEY_V,
    KZ_KEY_W, KZ_KEY_X, KZ_KEY_Y, KZ_KEY_Z,
    KZ_KEY_PAD0 = 0x60, KZ_KEY_PAD1, KZ_KEY_PAD2, KZ_KEY_PAD3, KZ_KEY_PAD4, KZ_KEY_PAD5, KZ_KEY_PAD6,
    KZ_KEY_PAD7, KZ_KEY_PAD8, KZ_KEY_PAD9,
    KZ_KEY_PADMULTIPLY = 0x6A,
    KZ_KEY_PADPLUS = 0x6B,
    KZ_KEY_PADMINUS = 0x6D,
    KZ_KEY_PADPERIOD = 0x6E,
    KZ_KEY_PADDIVIDE = 0x6F,
    KZ_KEY_F1 = 0x70, KZ_KEY_F2, KZ_KEY_F3, KZ_KEY_F4, KZ_KEY_F5, KZ_KEY_F6, KZ_KEY_F7, KZ_KEY_F8,
    KZ_KEY_F9 /* the program's: recording */, KZ_KEY_F10, KZ_KEY_F11 /* the window's: full screen */,
    KZ_KEY_F12 /* the program's: screenshot */,
    KZ_KEY_SEMICOLON = 0xBA,
    KZ_KEY_EQUALS = 0xBB,  // the program's in a replay's window (speed)
    KZ_KEY_COMMA = 0xBC,
    KZ_KEY_MINUS = 0xBD,   // the program's in a replay's window (speed)
    KZ_KEY_PERIOD = 0xBE,
    KZ_KEY_SLASH = 0xBF,
    KZ_KEY_GRAVE = 0xC0,
    KZ_KEY_LEFTBRACKET = 0xDB,
    KZ_KEY_BACKSLASH = 0xDC,
    KZ_KEY_RIGHTBRACKET = 0xDD,
    KZ_KEY_APOSTROPHE = 0xDE,
};
constexpr int KZ_KEY_MAX = 255;

// The key's KZ_HELD / KZ_PRESSED / KZ_RELEASED bits this frame; KZ_ERANGE
// for a code outside 1..KZ_KEY_MAX. Keys the program keeps for itself (marked
// above) never reach the game and read 0. Space and P pause the run until
// the game first asks for one of them here: from then on that key is the
// game's and no longer pauses (Pause and the window's focus still do).
int KZ_KeyState(int key);

// ---- the pointer ---------------------------------------------------------------

// Where the pointer is over the screen this frame, button held or not (Stylus
// has it only while held): 1 over the screen, 0 not (x, y: where it last
// was); KZ_EARG for a null pointer. A touch screen has no pointer between
// touches.
int KZ_PointerPosition(int* x, int* y);

// ---- gamepads --------------------------------------------------------------------

constexpr int KZ_GAMEPADS = 4;
enum KZ_GamepadButton : int {
    KZ_PAD_A, KZ_PAD_B, KZ_PAD_X, KZ_PAD_Y, KZ_PAD_BACK, KZ_PAD_GUIDE, KZ_PAD_START, KZ_PAD_LEFTSTICK,
    KZ_PAD_RIGHTSTICK, KZ_PAD_LEFTSHOULDER, KZ_PAD_RIGHTSHOULDER, KZ_PAD_UP, KZ_PAD_DOWN, KZ_PAD_LEFT,
    KZ_PAD_RIGHT,
    KZ_PAD_BUTTONS
};
enum KZ_GamepadAxis : int {
    KZ_AXIS_LEFTX, KZ_AXIS_LEFTY, KZ_AXIS_RIGHTX, KZ_AXIS_RIGHTY, KZ_AXIS_LEFTTRIGGER, KZ_AXIS_RIGHTTRIGGER,
    KZ_PAD_AXES
};

// 1 when gamepad `pad` (0..KZ_GAMEPADS-1, in the order they were connected)
// is there this frame, 0 when not; KZ_ERANGE for another number.
int KZ_GamepadConnected(int pad);
// The button's KZ_HELD / KZ_PRESSED / KZ_RELEASED bits this frame (0 for a
// pad not connected); KZ_ERANGE for a pad or button out of range.
int KZ_GamepadButtonState(int pad, int button);
// The axis in *value: sticks -32768..32767 (right and down positive),
// triggers 0..32767; 0 for a pad not connected. KZ_ERANGE, KZ_EARG.
int KZ_GamepadAxisValue(int pad, int axis, int* value);

// ---- saved values ------------------------------------------------------------------

// A small store kept for the game between runs, under its name (see
// KZ_SetGameIdentity): in the user's data folder on the desktop, in the
// page's local storage in the browser. Keys are 1..KZ_SAVE_MAX_KEY characters
// of A-Z a-z 0-9 _ - . ; texts are 0..KZ_SAVE_MAX_TEXT bytes with no control
// characters. Each change is written at once, whole or not at all; a store
// that cannot be read back counts as empty (one line on stderr).
constexpr int KZ_SAVE_MAX_ENTRIES = 64;
constexpr int KZ_SAVE_MAX_KEY = 32;
constexpr int KZ_SAVE_MAX_TEXT = 255;

int KZ_SaveSetNumber(const char* key, int64_t value);
// KZ_ENOTFOUND when there is none, KZ_ETYPE when the key holds a text.
int KZ_SaveGetNumber(const char* key, int64_t* value);
int KZ_SaveSetText(const char* key, const char* text);
// Copies the text with its terminating 0 into `out` (`size` bytes); returns
// its length, KZ_ESPACE when it does not fit (out is left unchanged).
int KZ_SaveGetText(const char* key, char* out, int size);
// KZ_ENOTFOUND when there was nothing to remove.
int KZ_SaveRemove(const char* key);

// ---- the game's identity ---------------------------------------------------------------

// The game's name (1..32 of a-z 0-9 _ - ., starting with a letter or digit:
// its data folder's name, its replays' program name) and version (1..32
// printable ASCII characters, no space), printed by --version. Options are
// read before the game's code runs: set it from a namespace-scope
// initialiser to have --version say it:
//   static const int identity = KZ_SetGameIdentity("bricks", "1.0");
int KZ_SetGameIdentity(const char* name, const char* version);
// The window's title (1..64 printable ASCII characters; "Coded using ZAriz"
// unless set), at any time; the program's note (" - best 4040") follows it.
int KZ_SetWindowTitle(const char* title);
