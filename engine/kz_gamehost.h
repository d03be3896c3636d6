// The other side of kz_game.h: what the displays and the program hand the
// engine (keys come as the window's key messages, the pointer and gamepads
// here), where the saved values are kept, and the game's identity as the
// program reads it. Not for games.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "kz_tap.h"

// ---- the frame loop's side (engine) ------------------------------------------------

// A key message reached the game's window (codes 1..255; others are ignored).
void kz_rawkey(int code, bool down);
// Puts what the displays reported since the last frame into `in`'s keymap,
// hover and pads (a key pressed and let go within the frame counts as down).
void kz_gatherinput(KZ_FrameInput& in);
// The frame's input as the tap left it: what kz_game.h's calls read from now.
void kz_usegameinput(const KZ_FrameInput& in);
// The directions and the action pulse the gamepads give Pad this frame.
void kz_gamepaddrive(bool& up, bool& down, bool& left, bool& right, bool& action);
// Forgets the frames' state (a new run); what is held stays held.
void kz_resetgameinput();
// Forgets the raw state too (a new device, a test).
void kz_resetrawinput();

namespace zp {

// ---- the displays' side ----------------------------------------------------------------

// The pointer with no button held, in screen coordinates; `inside`: over the
// picture (x, y then within the screen; otherwise they are ignored).
void raw_pointer(int x, int y, bool inside);
// Gamepad slot `pad` (0..KZ_TAP_PADS-1): connected or not, its buttons (bit b
// for KZ_GamepadButton b) and axes. Out-of-range slots are ignored.
void raw_gamepad(int pad, bool connected, uint16_t buttons, const int16_t axes[KZ_TAP_AXES]);
// Whether the game has asked for key `code` with KZ_KeyState (a new run
// forgets it): Space and P are then the game's, not the program's pause.
bool game_asked_key(int code);

// ---- saved values ------------------------------------------------------------------------

// Where a game's saved values live. `load`: 1 with the bytes, 0 when there
// are none yet, -1 when they cannot be read (counted as none). `store`: writes
// the bytes whole or not at all. `set_aside`: the bytes were corrupt; keep
// them out of the way before they are replaced. Any may be null; with no
// backend the values last for the run only.
struct SaveBackend {
    std::function<int(const std::string& game, std::string& bytes)> load;
    std::function<bool(const std::string& game, const std::string& bytes)> store;
    std::function<void(const std::string& game)> set_aside;
};
void set_save_backend(SaveBackend backend);
// Forgets the values read (they are read again at the next call).
void forget_saved_values();
// The store's text form, and reading it back (false: corrupt, with why).
struct SavedValue {
    bool is_text = false;
    int64_t number = 0;
    std::string text;
    bool operator==(const SavedValue&) const = default;
};
std::string save_bytes();
bool parse_save(const std::string& bytes, std::string& why);
// Every value by its key, as the store holds them.
using SavedValues = std::map<std::string, SavedValue>;
// The values now (read through the backend first if they have not been).
SavedValues saved_values();
// The store holds `values` from now on, as if read (nothing is written): a
// replay's run starts from the values its recording started from.
void use_saved_values(SavedValues values);
// A key and a text as the store takes them (KZ_SAVE_MAX_KEY, KZ_SAVE_MAX_TEXT).
bool good_save_key(const std::string& key);
bool good_save_text(const std::string& text);

// ---- identity ----------------------------------------------------------------------------

// The game's name and version as set by KZ_SetGameIdentity (empty: not set).
const std::string& game_name();
const std::string& game_version();
// The name used while the game has set none (the program's, from its
// executable); the data folder's and the replays' name then.
void set_default_game_name(const std::string& name);
const std::string& effective_game_name();
// The window's title (the default one unless the game set its own).
std::string game_title();
// Back to no identity, the default title (tests).
void reset_game_identity();

}  // namespace zp
