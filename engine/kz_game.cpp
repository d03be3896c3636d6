// The calls of kz_game.h: the keyboard, the pointer and the gamepads as the
// frame loop hands them on once a frame, the saved values, and the game's
// identity.
#include "kz_game.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "kz_gamehost.h"
#include "kz_internal.h"

namespace {

// ---- input ---------------------------------------------------------------------------

// What the displays reported: keys down now, keys that went down since the
// last frame, the pointer, the pads.
uint8_t g_keyraw[KZ_TAP_KEYBYTES];
// Keys that went down since the last gather: kz_rawkey sets this bit on a press but never clears
// it on a release, so a key pressed and let go between two frames still reads as down in one
// frame. kz_gatherinput clears it every frame.
uint8_t g_keyseen[KZ_TAP_KEYBYTES];
// The last position over the screen: raw_pointer leaves these alone when the pointer leaves, so
// KZ_PointerPosition still reports where it last was.
int16_t g_hx = 0, g_hy = 0;
uint8_t g_hover = 0;
// Each slot's last report. kz_gatherinput copies it into every frame, whether or not the game has
// asked for keys or the pointer.
KZ_TapPad g_pads[KZ_TAP_PADS];

// The keyboard and the pointer enter the frames once the game has asked for
// them: a game that never does (the original's) keeps its replays as small
// as before. The frame that first asks reads nothing yet, in a recording and
// in its playback alike. Gamepads always enter: they drive Pad.
bool g_wanted = false;
// The keys the game has asked for.
uint8_t g_asked[KZ_TAP_KEYBYTES];

// The frame's input, and the frame's before it.
KZ_FrameInput g_now, g_before;

// Bit k of a bitmap, lowest bit first: key 0x41 (65) is byte 8, bit 1.
bool bit(const uint8_t* map, int k) { return (map[k >> 3] >> (k & 7)) & 1; }

// Joins this frame's and the last frame's state: down now and up before gives 1|2 = 3, up now and
// down before gives 4, and up in both gives 0.
int edges(bool now, bool before) {
    return (now ? KZ_HELD : 0) | (now && !before ? KZ_PRESSED : 0) | (!now && before ? KZ_RELEASED : 0);
}

// A stick pushed past this counts as a direction for Pad.
constexpr int kStickDirection = 16384;

// ---- saved values -------------------------------------------------------------------

// Kept on first use: a game may call these from a namespace-scope
// initialiser, before this file's own objects would be made.
struct Store {
    // `loaded` says the backend has been consulted. load_values reads only while it is false, and
    // forget_saved_values sets it back so the next access reads again.
    zp::SavedValues values;
    bool loaded = false;
    zp::SaveBackend backend;
};
// A function-local static is built on its first call, so a call made during another file's static
// initialisation finds it ready.
Store& store() {
    static Store s;
    return s;
}

// strnlen stops at KZ_SAVE_MAX_KEY + 1, so a longer key is refused without scanning it to its end.
bool good_key(const char* key) {
    if (!key) return false;
    const size_t n = strnlen(key, KZ_SAVE_MAX_KEY + 1);
    if (n == 0 || n > size_t(KZ_SAVE_MAX_KEY)) return false;
    for (size_t i = 0; i < n; i++) {
        const char c = key[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.'))
            return false;
    }
    return true;
}

// Unlike a key, an empty text passes. Bytes 0x80 and above pass through the unsigned cast, while
// control bytes fail, and that keeps '\n' out of the line-based store.
bool good_text(const char* text) {
    if (!text) return false;
    const size_t n = strnlen(text, KZ_SAVE_MAX_TEXT + 1);
    if (n > size_t(KZ_SAVE_MAX_TEXT)) return false;
    for (size_t i = 0; i < n; i++) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

// The first line save_bytes writes. parse_save refuses bytes whose first line differs.
constexpr const char* kSaveHeader = "zariz-save 1";

// `loaded` is set before reading, so a missing backend, a load result other than 1 or a corrupt
// store all leave an empty set that is not read again until forget_saved_values. On success,
// parse_save puts the values in place itself.
void load_values() {
    if (store().loaded) return;
    store().loaded = true;
    store().values.clear();
    if (!store().backend.load) return;
    std::string bytes;
    const std::string& game = zp::effective_game_name();
    if (store().backend.load(game, bytes) != 1) return;
    std::string why;
    if (!zp::parse_save(bytes, why)) {
        store().values.clear();
        fprintf(stderr, "%s: the saved values are unreadable (%s); starting with none\n", game.c_str(), why.c_str());
        if (store().backend.set_aside) store().backend.set_aside(game);
    }
}

// Rewrites the whole store. With no store function the values last for the run and the call gives
// KZ_OK. A failed write gives KZ_EIO, but the change already made in memory stays.
int write_values() {
    if (!store().backend.store) return KZ_OK;
    return store().backend.store(zp::effective_game_name(), zp::save_bytes()) ? KZ_OK : KZ_EIO;
}

// Loads first, so a change made before any read cannot replace the stored values with this one
// alone. Only a new key can hit KZ_EFULL, and a value equal to the one held returns KZ_OK without
// writing.
int set_value(const char* key, const zp::SavedValue& v) {
    load_values();
    auto at = store().values.find(key);
    if (at == store().values.end()) {
        if (store().values.size() >= size_t(KZ_SAVE_MAX_ENTRIES)) return KZ_EFULL;
        store().values.emplace(key, v);
    } else {
        const zp::SavedValue& old = at->second;
        if (old.is_text == v.is_text && old.number == v.number && old.text == v.text) return KZ_OK;
        at->second = v;
    }
    return write_values();
}

// ---- identity ------------------------------------------------------------------------

struct Identity {
    // An empty name means the game set none, and effective_game_name falls back to default_name.
    // An empty title means kDefaultTitle.
    std::string name, version, default_name = "zariz", title;
};
Identity& identity() {
    static Identity id;
    return id;
}
constexpr const char* kDefaultTitle = "Coded using ZAriz";

// Lower-case letters and digits, with _ - . allowed after the first character: "bricks-2" passes,
// while "-x" and "Bricks" fail.
bool good_name(const char* s) {
    if (!s) return false;
    const size_t n = strnlen(s, 33);
    if (n == 0 || n > 32) return false;
    for (size_t i = 0; i < n; i++) {
        const char c = s[i];
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum && (i == 0 || (c != '_' && c != '-' && c != '.'))) return false;
    }
    return true;
}

// Printable ASCII from 0x21, or from 0x20 when spaces are allowed. A byte above 0x7e fails whether
// char is signed or not.
bool printable(const char* s, size_t most, bool spaces) {
    if (!s) return false;
    const size_t n = strnlen(s, most + 1);
    if (n == 0 || n > most) return false;
    for (size_t i = 0; i < n; i++)
        if (s[i] < (spaces ? 0x20 : 0x21) || s[i] > 0x7e) return false;
    return true;
}

}  // namespace

// ---- the frame loop's side ----------------------------------------------------------

bool kz_tapextended(const KZ_FrameInput& in) {
    // Gives false only when every keymap byte, the pointer fields and every pad equal their zero
    // or default values.
    for (uint8_t b : in.keymap)
        if (b) return true;
    if (in.hover || in.hx || in.hy) return true;
    for (const KZ_TapPad& p : in.pads)
        if (!(p == KZ_TapPad{})) return true;
    return false;
}

// Codes outside 1..KZ_KEY_MAX are dropped. For example, code 0x41 uses mask 1 << 1 in byte 8.
void kz_rawkey(int code, bool down) {
    if (code < 1 || code > KZ_KEY_MAX) return;
    const uint8_t mask = uint8_t(1u << (code & 7));
    if (down) {
        g_keyraw[code >> 3] |= mask;
        g_keyseen[code >> 3] |= mask;
    } else {
        g_keyraw[code >> 3] &= uint8_t(~mask);
    }
}

// Until the game asks (g_wanted), `in`'s keymap and pointer are left as the caller set them.
// g_keyseen is cleared either way, so presses made before the first ask never show up later.
void kz_gatherinput(KZ_FrameInput& in) {
    if (g_wanted) {
        for (int i = 0; i < KZ_TAP_KEYBYTES; i++) in.keymap[i] = g_keyraw[i] | g_keyseen[i];
        in.hx = g_hx;
        in.hy = g_hy;
        in.hover = g_hover;
    }
    std::fill_n(g_keyseen, KZ_TAP_KEYBYTES, uint8_t(0));
    std::copy_n(g_pads, KZ_TAP_PADS, in.pads);
}

// Shifts now into before, so it belongs once per frame: a second call would make both equal and
// hide every PRESSED and RELEASED edge.
void kz_usegameinput(const KZ_FrameInput& in) {
    g_before = g_now;
    g_now = in;
}

// ORs over all connected pads. A direction comes from the d-pad or from the left stick past
// kStickDirection: LEFTY at -20000 gives up, at -10000 nothing. Action pulses only on the frame A
// goes down, and a pad not connected the frame before counts as A up, so connecting with A held
// pulses once.
void kz_gamepaddrive(bool& up, bool& down, bool& left, bool& right, bool& action) {
    up = down = left = right = action = false;
    for (int p = 0; p < KZ_TAP_PADS; p++) {
        const KZ_TapPad& now = g_now.pads[p];
        if (!now.connected) continue;
        auto held = [&](int b) { return ((now.buttons >> b) & 1) != 0; };
        up = up || held(KZ_PAD_UP) || now.axes[KZ_AXIS_LEFTY] < -kStickDirection;
        down = down || held(KZ_PAD_DOWN) || now.axes[KZ_AXIS_LEFTY] > kStickDirection;
        left = left || held(KZ_PAD_LEFT) || now.axes[KZ_AXIS_LEFTX] < -kStickDirection;
        right = right || held(KZ_PAD_RIGHT) || now.axes[KZ_AXIS_LEFTX] > kStickDirection;
        // The first button is the action key: one pulse for each press.
        const KZ_TapPad& before = g_before.pads[p];
        const bool was = before.connected && ((before.buttons >> KZ_PAD_A) & 1);
        action = action || (held(KZ_PAD_A) && !was);
    }
}

// With both frames cleared, the first frame of a new run sees every held key and button as just
// pressed.
void kz_resetgameinput() {
    g_now = KZ_FrameInput{};
    g_before = KZ_FrameInput{};
}

// Also forgets g_wanted and g_asked, so game_asked_key is false again for every key.
void kz_resetrawinput() {
    std::fill_n(g_keyraw, KZ_TAP_KEYBYTES, uint8_t(0));
    std::fill_n(g_keyseen, KZ_TAP_KEYBYTES, uint8_t(0));
    g_hx = g_hy = 0;
    g_hover = 0;
    g_wanted = false;
    std::fill_n(g_asked, KZ_TAP_KEYBYTES, uint8_t(0));
    std::fill_n(g_pads, KZ_TAP_PADS, KZ_TapPad{});
    kz_resetgameinput();
}

namespace zp {

// hover follows `inside` every call, while the position changes only inside, clamped: x = -3 gives
// 0, and x = KZ_SCREEN_W gives KZ_SCREEN_W - 1.
void raw_pointer(int x, int y, bool inside) {
    g_hover = inside ? 1 : 0;
    if (!inside) return;
    g_hx = int16_t(std::clamp(x, 0, KZ_SCREEN_W - 1));
    g_hy = int16_t(std::clamp(y, 0, KZ_SCREEN_H - 1));
}

// The range is checked first, so g_asked is never read outside its bytes.
bool game_asked_key(int code) { return code >= 1 && code <= KZ_KEY_MAX && bit(g_asked, code); }

// A disconnected slot is stored as a default KZ_TapPad, clearing its buttons and axes. Buttons are
// masked to the low KZ_TAP_BUTTONS bits, and null axes keep the defaults.
void raw_gamepad(int pad, bool connected, uint16_t buttons, const int16_t axes[KZ_TAP_AXES]) {
    if (pad < 0 || pad >= KZ_TAP_PADS) return;
    KZ_TapPad p;
    if (connected) {
        p.connected = 1;
        p.buttons = uint16_t(buttons & ((1u << KZ_TAP_BUTTONS) - 1));
        if (axes) std::copy_n(axes, KZ_TAP_AXES, p.axes);
    }
    g_pads[pad] = p;
}

// ---- saved values ----------------------------------------------------------------------

void set_save_backend(SaveBackend backend) {
    // The values are forgotten so the next access reads through the new backend.
    store().backend = std::move(backend);
    forget_saved_values();
}

void forget_saved_values() {
    store().values.clear();
    store().loaded = false;
}

// Returns a copy: changing it does not touch the store.
SavedValues saved_values() {
    load_values();
    return store().values;
}

// Marked as loaded, so the backend is not read over them; nothing is written until the next
// change.
void use_saved_values(SavedValues values) {
    store().values = std::move(values);
    store().loaded = true;
}

// A C string's rules, and no 0 inside.
bool good_save_key(const std::string& key) { return key.size() == strlen(key.c_str()) && good_key(key.c_str()); }
// Comparing with strlen refuses a string with a 0 inside, where good_text would stop early and
// pass it.
bool good_save_text(const std::string& text) {
    return text.size() == strlen(text.c_str()) && good_text(text.c_str());
}

// In map key order: {score: 12} gives "zariz-save 1\nn score 12\nend 1\n". A text line holds
// everything after the key's space, spaces included.
std::string save_bytes() {
    std::string out = std::string(kSaveHeader) + "\n";
    for (const auto& [key, v] : store().values) {
        if (v.is_text)
            out += "t " + key + " " + v.text + "\n";
        else
            out += "n " + key + " " + std::to_string(v.number) + "\n";
    }
    out += "end " + std::to_string(store().values.size()) + "\n";
    return out;
}

// Builds into a local map and replaces the store only on success. Every line, the last included,
// must end in '\n'.
bool parse_save(const std::string& bytes, std::string& why) {
    SavedValues values;
    size_t at = 0;
    auto line = [&](std::string& out) {
        const size_t nl = bytes.find('\n', at);
        if (nl == std::string::npos) return false;
        out = bytes.substr(at, nl - at);
        at = nl + 1;
        return true;
    };
    std::string l;
    if (!line(l) || l != kSaveHeader) {
        why = "not a store of saved values";
        return false;
    }
    for (int n = 1;; n++) {
        if (!line(l)) {
            why = "it is cut short";
            return false;
        }
        // The count must match and nothing may follow: "end 2" after one value, or any byte after
        // its '\n', is refused.
        if (l.compare(0, 4, "end ") == 0) {
            if (l != "end " + std::to_string(values.size()) || at != bytes.size()) {
                why = "its end does not match its values";
                return false;
            }
            break;
        }
        // The key runs from offset 2 to the next space, and the value is the rest: "t k " gives an
        // empty text, which good_text accepts.
        const size_t space = l.find(' ', 2);
        const std::string key = space == std::string::npos ? std::string() : l.substr(2, space - 2);
        const std::string value = space == std::string::npos ? std::string() : l.substr(space + 1);
        SavedValue v;
        bool ok = l.size() > 2 && l[1] == ' ' && good_key(key.c_str()) && !values.count(key) &&
                  int(values.size()) < KZ_SAVE_MAX_ENTRIES;
        if (ok && l[0] == 't') {
            v.is_text = true;
            v.text = value;
            ok = good_text(value.c_str()) && value.size() == strlen(value.c_str());
        } else if (ok && l[0] == 'n') {
            char* end = nullptr;
            errno = 0;
            // The number must read back exactly as to_string writes it, so "+5", "05" and " 5"
            // fail; errno catches an overflow.
            const long long number = value.empty() ? 0 : strtoll(value.c_str(), &end, 10);
            ok = !value.empty() && errno == 0 && end == value.c_str() + value.size() &&
                 std::to_string(number) == value;
            v.number = number;
        } else {
            ok = false;
        }
        if (!ok) {
            why = "line " + std::to_string(n + 1) + " is malformed";
            return false;
        }
        values.emplace(key, v);
    }
    store().values = std::move(values);
    return true;
}

// ---- identity ----------------------------------------------------------------------------

const std::string& game_name() { return identity().name; }
const std::string& game_version() { return identity().version; }
// A malformed name is ignored and the old default kept.
void set_default_game_name(const std::string& name) {
    if (good_name(name.c_str())) identity().default_name = name;
}
const std::string& effective_game_name() { return identity().name.empty() ? identity().default_name : identity().name; }
std::string game_title() { return identity().title.empty() ? kDefaultTitle : identity().title; }
void reset_game_identity() {
    identity().name.clear();
    identity().version.clear();
    identity().title.clear();
    identity().default_name = "zariz";
}

}  // namespace zp

// ---- the calls ------------------------------------------------------------------------

int KZ_KeyState(int key) {
    // Asking marks the game's wish, but the keys enter only at the next gather, so the frame that
    // first asks reads 0 for this key.
    if (key < 1 || key > KZ_KEY_MAX) return KZ_ERANGE;
    g_wanted = true;
    g_asked[key >> 3] |= uint8_t(1u << (key & 7));
    return edges(bit(g_now.keymap, key), bit(g_before.keymap, key));
}

// Also starts gathering. x and y are written even while hover is 0.
int KZ_PointerPosition(int* x, int* y) {
    if (!x || !y) return KZ_EARG;
    g_wanted = true;
    *x = g_now.hx;
    *y = g_now.hy;
    return g_now.hover ? 1 : 0;
}

int KZ_GamepadConnected(int pad) {
    if (pad < 0 || pad >= KZ_GAMEPADS) return KZ_ERANGE;
    return g_now.pads[pad].connected ? 1 : 0;
}

int KZ_GamepadButtonState(int pad, int button) {
    if (pad < 0 || pad >= KZ_GAMEPADS || button < 0 || button >= KZ_PAD_BUTTONS) return KZ_ERANGE;
    // A disconnected pad reads 0 here, since raw_gamepad cleared its buttons.
    return edges((g_now.pads[pad].buttons >> button) & 1, (g_before.pads[pad].buttons >> button) & 1);
}

int KZ_GamepadAxisValue(int pad, int axis, int* value) {
    if (pad < 0 || pad >= KZ_GAMEPADS || axis < 0 || axis >= KZ_PAD_AXES) return KZ_ERANGE;
    if (!value) return KZ_EARG;
    *value = g_now.pads[pad].axes[axis];
    return KZ_OK;
}

int KZ_SaveSetNumber(const char* key, int64_t value) {
    if (!good_key(key)) return KZ_EARG;
    zp::SavedValue v;
    v.number = value;
    return set_value(key, v);
}

int KZ_SaveGetNumber(const char* key, int64_t* value) {
    if (!good_key(key) || !value) return KZ_EARG;
    load_values();
    const auto at = store().values.find(key);
    if (at == store().values.end()) return KZ_ENOTFOUND;
    if (at->second.is_text) return KZ_ETYPE;
    *value = at->second.number;
    return KZ_OK;
}

int KZ_SaveSetText(const char* key, const char* text) {
    if (!good_key(key) || !good_text(text)) return KZ_EARG;
    zp::SavedValue v;
    v.is_text = true;
    v.text = text;
    return set_value(key, v);
}

// Needs room for the terminating 0: "abc" needs size 4 and returns 3.
int KZ_SaveGetText(const char* key, char* out, int size) {
    if (!good_key(key) || !out || size < 1) return KZ_EARG;
    load_values();
    const auto at = store().values.find(key);
    if (at == store().values.end()) return KZ_ENOTFOUND;
    if (!at->second.is_text) return KZ_ETYPE;
    const std::string& t = at->second.text;
    if (t.size() + 1 > size_t(size)) return KZ_ESPACE;
    memcpy(out, t.c_str(), t.size() + 1);
    return int(t.size());
}

// Writes the whole store after removing, as set_value does after a change.
int KZ_SaveRemove(const char* key) {
    if (!good_key(key)) return KZ_EARG;
    load_values();
    if (!store().values.erase(key)) return KZ_ENOTFOUND;
    return write_values();
}

// A new name forgets the values read, so they are read again under that name; setting the same
// name keeps them.
int KZ_SetGameIdentity(const char* name, const char* version) {
    if (!good_name(name) || !printable(version, 32, false)) return KZ_EARG;
    if (identity().name != name) zp::forget_saved_values();
    identity().name = name;
    identity().version = version;
    return KZ_OK;
}

// Widening each byte to a wide character is exact for the printable ASCII that printable() allows.
int KZ_SetWindowTitle(const char* title) {
    if (!printable(title, 64, true)) return KZ_EARG;
    identity().title = title;
    if (kz_hwnd) {
        const std::wstring wide(identity().title.begin(), identity().title.end());
        SetWindowTextW(kz_hwnd, wide.c_str());
    }
    return KZ_OK;
}
