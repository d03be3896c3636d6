/*
 * Records, stores and replays the input of a run so the run can be repeated. InputStream encodes
 * each frame's KZ_FrameInput as run-length change records (put_record), and InputCursor decodes
 * them one frame at a time. read_record and check_input accept only well-formed records in their
 * shortest form. write_replay and read_replay convert a Replay to and from a file: magic, version,
 * header, saved values in version 3, zlib-packed input, then a trailer with hashes of the final
 * picture and sound. RecorderTap and PlayerTap are frame taps installed one at a time with
 * kz_settap; keep_round_replay stores finished rounds in a folder and prunes the oldest.
 */
#include "program/replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <memory>

#include "ZAriz.h"
#include "display/audio.h"
#include "display/picture.h"
#include "kz_game.h"
#include "program/output_file.h"

#ifndef ZARIZ_VERSION
// Used when the build defines no version.
#define ZARIZ_VERSION "0"
#endif

namespace zp {
namespace {

// Every replay file begins with these 8 bytes; read_replay refuses anything else as not a replay.
constexpr uint8_t MAGIC[8] = {0x89, 'Z', 'R', 'P', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t TRAILER_MAGIC[4] = {'Z', 'E', 'N', 'D'};
// The trailer is two 8-byte hashes, picture then sound, followed by the 4-byte end marker.
constexpr size_t TRAILER = 8 + 8 + 4;
// deflate packs at most about 1032 bytes into one.
constexpr size_t MAX_RATIO = 1032;

// Record masks: which of the frame's values changed, and whether a count of
// further frames follows.
constexpr uint8_t M_X = 1, M_Y = 2, M_BUTTONS = 4, M_STEP = 8, M_MORE = 16;
// Version 2: the record goes on with the keyboard, the pointer or the gamepads.
constexpr uint8_t M_EXTRA = 32;
// What the extra part holds: the keys that changed, the pointer, each pad.
constexpr uint8_t X_KEYS = 1, X_POINTER = 2, X_PAD0 = 4;  // X_PAD0 << p for pad p
// Every extra bit a record may set: keys, pointer and one bit per pad. read_extra refuses any
// other bit.
constexpr uint8_t X_ALL = uint8_t(X_KEYS | X_POINTER | (((1 << KZ_TAP_PADS) - 1) * X_PAD0));
// The most bytes a record takes: the original's part, and the extra part
// (every key, the pointer, every pad with its axes at their longest).
constexpr size_t MAX_BASE_RECORD = 17;
// The extra part's worst case, in order: mask byte; extra byte; a key count varint of up to 2
// bytes plus up to 255 key codes; hover and two coordinates of up to 2 bytes each; and per pad,
// connected, buttons of up to 3 bytes and each axis of up to 3.
constexpr size_t MAX_RECORD = MAX_BASE_RECORD + 1 + (2 + 255) + (1 + 2 + 2) + KZ_TAP_PADS * (1 + 3 + KZ_TAP_AXES * 3);

// The saved values (version 3): a count, then each value by its key in rising
// order, a kind and the number or the text.
constexpr uint8_t SAVED_NUMBER = 0, SAVED_TEXT = 1;

// Bit 0 is the stylus held and the higher bits are the tap keys; read_record accepts only values
// up to 63.
uint8_t buttons_of(const KZ_FrameInput& in) { return uint8_t((in.held & 1) | (in.keys & KZ_TAPKEY_ALL) << 1); }

bool same_keys(const KZ_FrameInput& a, const KZ_FrameInput& b) {
    return std::equal(a.keymap, a.keymap + KZ_TAP_KEYBYTES, b.keymap);
}
bool same_pointer(const KZ_FrameInput& a, const KZ_FrameInput& b) {
    return a.hover == b.hover && a.hx == b.hx && a.hy == b.hy;
}

uint8_t extra_of(const KZ_FrameInput& before, const KZ_FrameInput& now) {
    uint8_t x = uint8_t((same_keys(before, now) ? 0 : X_KEYS) | (same_pointer(before, now) ? 0 : X_POINTER));
    for (int p = 0; p < KZ_TAP_PADS; p++)
        if (!(before.pads[p] == now.pads[p])) x |= uint8_t(X_PAD0 << p);
    return x;
}

// Two frames form one run only when no field a record can carry differs between them.
bool same(const KZ_FrameInput& a, const KZ_FrameInput& b) {
    return a.x == b.x && a.y == b.y && buttons_of(a) == buttons_of(b) && a.step == b.step && extra_of(a, b) == 0;
}

// LEB128 writes seven bits per byte, low bits first, with the top bit set on every byte but the
// last. For example, 300 is written as 0xAC 0x02.
void put_varint(std::vector<uint8_t>& out, uint32_t v) {
    while (v >= 0x80) {
        out.push_back(uint8_t(v | 0x80));
        v >>= 7;
    }
    out.push_back(uint8_t(v));
}

// A move is written as its signed step, zigzagged: 0, -1, 1, -2, ... as 0, 1, 2, 3, ...
uint32_t zigzag(int v) { return v >= 0 ? uint32_t(v) << 1 : (uint32_t(-v) << 1) - 1; }
// Inverse of zigzag: 3 gives -2 and 4 gives 2.
int unzigzag(uint32_t v) { return v & 1 ? -int((v + 1) >> 1) : int(v >> 1); }

// Writes the changes from before to now as one record that stands for count frames, with count at
// least 1. A count above 1 sets M_MORE and appends count - 1 at the end.
void put_record(std::vector<uint8_t>& out, const KZ_FrameInput& before, const KZ_FrameInput& now, uint32_t count) {
    const uint8_t mask = uint8_t((now.x != before.x ? M_X : 0) | (now.y != before.y ? M_Y : 0) |
                                 (buttons_of(now) != buttons_of(before) ? M_BUTTONS : 0) |
                                 (now.step != before.step ? M_STEP : 0) | (count > 1 ? M_MORE : 0));
    const uint8_t extra = extra_of(before, now);
    out.push_back(uint8_t(mask | (extra ? M_EXTRA : 0)));
    if (mask & M_X) put_varint(out, zigzag(now.x - before.x));
    if (mask & M_Y) put_varint(out, zigzag(now.y - before.y));
    if (mask & M_BUTTONS) out.push_back(buttons_of(now));
    if (mask & M_STEP) put_varint(out, now.step);
    if (extra) {
        out.push_back(extra);
        if (extra & X_KEYS) {
            std::vector<uint8_t> changed;
            for (int k = 0; k < 256; k++)
                if (((before.keymap[k >> 3] ^ now.keymap[k >> 3]) >> (k & 7)) & 1) changed.push_back(uint8_t(k));
            put_varint(out, uint32_t(changed.size()));
            out.insert(out.end(), changed.begin(), changed.end());
        }
        if (extra & X_POINTER) {
            out.push_back(now.hover);
            // The coordinates are written unsigned; read_extra accepts only values inside the
            // screen.
            put_varint(out, uint32_t(now.hx));
            put_varint(out, uint32_t(now.hy));
        }
        for (int p = 0; p < KZ_TAP_PADS; p++) {
            if (!(extra & (X_PAD0 << p))) continue;
            const KZ_TapPad& pad = now.pads[p];
            out.push_back(pad.connected);
            if (!pad.connected) continue;
            put_varint(out, pad.buttons);
            // Axes can be negative, so they are zigzagged like the moves.
            for (int16_t a : pad.axes) put_varint(out, zigzag(a));
        }
    }
    // The repeat count is the record's last field, after any extra part.
    if (mask & M_MORE) put_varint(out, count - 1);
}

// Bounds-checked reading of little-endian fields.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), left_(size) {}
    bool bytes(void* out, size_t n) {
        if (n > left_) return false;
        memcpy(out, p_, n);
        p_ += n;
        left_ -= n;
        return true;
    }
    template <typename T>
    bool number(T& out) {
        uint8_t b[sizeof(T)];
        if (!bytes(b, sizeof b)) return false;
        uint64_t v = 0;
        // Little-endian: the last byte read is the most significant, so it is folded in first.
        for (size_t i = sizeof b; i-- > 0;) v = v << 8 | b[i];
        out = T(v);
        return true;
    }
    bool text(std::string& out) {
        uint8_t n = 0;
        // A one-byte length from 1 to REPLAY_MAX_NAME, then only printable, non-space ASCII.
        if (!number(n) || n == 0 || n > REPLAY_MAX_NAME || n > left_) return false;
        out.assign(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        left_ -= n;
        for (char c : out)
            if (c < 0x21 || c > 0x7e) return false;
        return true;
    }
    // A LEB128 number of at most 32 bits, in its shortest form.
    bool varint(uint32_t& out) {
        uint64_t v = 0;
        for (int i = 0; i < 5; i++) {
            if (!left_) return false;
            const uint8_t b = *p_++;
            left_--;
            v |= uint64_t(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) {
                // A final zero after other bytes adds nothing (0x80 0x00 would also mean 0).
                // Refusing it gives each number one encoding and each file one reading.
                if (i > 0 && b == 0) return false;  // not the shortest form
                // Five bytes can carry 35 bits; anything over 32 bits is refused.
                if (v > 0xFFFFFFFFu) return false;
                out = uint32_t(v);
                return true;
            }
        }
        return false;
    }
    // n bytes as they are.
    bool chars(std::string& out, size_t n) {
        if (n > left_) return false;
        out.assign(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        left_ -= n;
        return true;
    }
    const uint8_t* here() const { return p_; }
    size_t left() const { return left_; }
    // Unchecked: read_replay calls it only after comparing n with what is left.
    void skip(size_t n) {
        p_ += n;
        left_ -= n;
    }

private:
    const uint8_t* p_;
    size_t left_;
};

template <typename T>
void put(std::vector<uint8_t>& out, T v) {
    for (size_t i = 0; i < sizeof(T); i++) out.push_back(uint8_t(uint64_t(v) >> (8 * i)));
}

bool good_text(const std::string& s) {
    if (s.empty() || s.size() > REPLAY_MAX_NAME) return false;
    for (char c : s)
        if (c < 0x21 || c > 0x7e) return false;
    return true;
}

// Values the store itself could hold: at most its entries, keys and texts by
// its rules.
bool good_saved(const SavedValues& values) {
    // A count above the store's limit could not have come from it; put_saved also writes the count
    // in one byte.
    if (values.size() > size_t(KZ_SAVE_MAX_ENTRIES)) return false;
    for (const auto& [key, v] : values)
        if (!good_save_key(key) || (v.is_text && !good_save_text(v.text))) return false;
    return true;
}

void put_saved(std::vector<uint8_t>& out, const SavedValues& values) {
    // Layout: count byte, then for each value a key length and key, a kind byte, and either a text
    // length with the text or an 8-byte little-endian number.
    out.push_back(uint8_t(values.size()));
    for (const auto& [key, v] : values) {
        out.push_back(uint8_t(key.size()));
        out.insert(out.end(), key.begin(), key.end());
        out.push_back(v.is_text ? SAVED_TEXT : SAVED_NUMBER);
        if (v.is_text) {
            out.push_back(uint8_t(v.text.size()));
            out.insert(out.end(), v.text.begin(), v.text.end());
        } else {
            put<int64_t>(out, v.number);
        }
    }
}

// The saved values of a version 3 file: 1 to 64, keys rising (each once),
// each a number or a text the store would take. False with why.
bool read_saved(Reader& r, SavedValues& out, std::string& why) {
    const auto refuse = [&](const std::string& reason) {
        why = "corrupt saved values (" + reason + ")";
        return false;
    };
    uint8_t n = 0;
    if (!r.number(n)) return refuse("cut short");
    // Zero is refused as well, since a run with no saved values is written as a lower version
    // carrying none.
    if (n == 0 || n > KZ_SAVE_MAX_ENTRIES) return refuse(std::to_string(n) + " of them, not 1 to 64");
    SavedValues values;
    std::string key;
    for (int i = 0; i < n; i++) {
        // The previous key is moved aside before key is read again, so the rising order can be
        // checked.
        std::string prev = std::move(key);
        uint8_t length = 0, kind = 0;
        if (!r.number(length) || !r.chars(key, length) || !r.number(kind)) return refuse("cut short");
        if (!good_save_key(key)) return refuse("a key that is not 1 to 32 of A-Z a-z 0-9 _ - .");
        // Strictly rising keys rule out duplicates and give the same values one encoding, the
        // map's own order when written.
        if (i > 0 && key <= prev) return refuse("keys out of order");
        SavedValue v;
        if (kind == SAVED_NUMBER) {
            if (!r.number(v.number)) return refuse("cut short");
        } else if (kind == SAVED_TEXT) {
            v.is_text = true;
            if (!r.number(length) || !r.chars(v.text, length)) return refuse("cut short");
            if (!good_save_text(v.text)) return refuse("a text with a control character");
        } else {
            return refuse("an unknown kind " + std::to_string(kind));
        }
        values.emplace(key, std::move(v));
    }
    out = std::move(values);
    return true;
}

// The extra part of a record (version 2): what it changes must change.
bool read_extra(Reader& r, KZ_FrameInput& now) {
    uint8_t extra = 0;
    // A zero extra byte would change nothing and is not the shortest form; unknown bits are
    // refused.
    if (!r.number(extra) || extra == 0 || (extra & ~X_ALL)) return false;
    uint32_t v = 0;
    if (extra & X_KEYS) {
        uint32_t n = 0;
        // At least one key, and at most 255, the number of codes from 1 to 255.
        if (!r.varint(n) || n == 0 || n > 255) return false;
        int last = 0;
        for (uint32_t i = 0; i < n; i++) {
            uint8_t k = 0;
            // Key codes 1..255, each once, in order.
            if (!r.number(k) || k <= last) return false;
            last = k;
            // XOR flips each listed key, so a record names keys that changed, whether pressed or
            // released.
            now.keymap[k >> 3] ^= uint8_t(1u << (k & 7));
        }
    }
    if (extra & X_POINTER) {
        // Kept so a pointer part that repeats the current pointer can be refused.
        const KZ_FrameInput before = now;
        uint8_t hover = 0;
        uint32_t hx = 0, hy = 0;
        if (!r.number(hover) || hover > 1 || !r.varint(hx) || hx >= uint32_t(KZ_SCREEN_W) || !r.varint(hy) ||
            hy >= uint32_t(KZ_SCREEN_H))
            return false;
        now.hover = hover;
        now.hx = int16_t(hx);
        now.hy = int16_t(hy);
        if (same_pointer(before, now)) return false;
    }
    for (int p = 0; p < KZ_TAP_PADS; p++) {
        if (!(extra & (X_PAD0 << p))) continue;
        KZ_TapPad pad;
        if (!r.number(pad.connected) || pad.connected > 1) return false;
        if (pad.connected) {
            if (!r.varint(v) || v >= (1u << KZ_TAP_BUTTONS)) return false;
            pad.buttons = uint16_t(v);
            for (int16_t& a : pad.axes) {
                if (!r.varint(v) || v > 65535) return false;
                a = int16_t(unzigzag(v));
            }
        }
        // A pad part that leaves the pad unchanged is not the shortest form.
        if (pad == now.pads[p]) return false;
        now.pads[p] = pad;
    }
    return true;
}

// Reads one record at `r` onto `now`; `first`: the input's first record, the
// only one that may change nothing. False for a record that is not well
// formed or not in the shortest form.
bool read_record(Reader& r, KZ_FrameInput& now, uint32_t& count, bool first, bool extended) {
    uint8_t mask = 0;
    const uint8_t allowed = uint8_t(M_X | M_Y | M_BUTTONS | M_STEP | M_MORE | (extended ? M_EXTRA : 0));
    if (!r.number(mask) || (mask & ~allowed)) return false;
    // Later records must change something, or they would have merged into the run before them;
    // only the first, read against a zeroed frame, may carry just a count.
    if (!first && !(mask & (M_X | M_Y | M_BUTTONS | M_STEP | M_EXTRA))) return false;
    uint32_t v = 0;
    // A move of nothing is no change; a move off the screen no stylus's.
    if (mask & M_X) {
        // Any move that ends inside the screen is shorter than its width, so its zigzag is at most
        // twice the width; zero is no move at all.
        if (!r.varint(v) || v == 0 || v > 2 * KZ_SCREEN_W) return false;
        const int x = now.x + unzigzag(v);
        if (x < 0 || x > KZ_SCREEN_W - 1) return false;
        now.x = int16_t(x);
    }
    if (mask & M_Y) {
        if (!r.varint(v) || v == 0 || v > 2 * KZ_SCREEN_H) return false;
        const int y = now.y + unzigzag(v);
        if (y < 0 || y > KZ_SCREEN_H - 1) return false;
        now.y = int16_t(y);
    }
    if (mask & M_BUTTONS) {
        uint8_t b = 0;
        // Setting the buttons bit to the same buttons is not the shortest form.
        if (!r.number(b) || b > 63 || b == buttons_of(now)) return false;
        now.held = b & 1;
        now.keys = uint8_t(b >> 1);
    }
    if (mask & M_STEP) {
        if (!r.varint(v) || v == now.step) return false;
        now.step = v;
    }
    if ((mask & M_EXTRA) && !read_extra(r, now)) return false;
    count = 1;
    if (mask & M_MORE) {
        // v counts the frames after the first. Keeping it below REPLAY_MAX_FRAMES stops v + 1 from
        // overflowing, and check_input then limits the total.
        if (!r.varint(v) || v == 0 || v >= REPLAY_MAX_FRAMES) return false;
        count = v + 1;
    }
    return true;
}

// The encoded input holds exactly `frames` frames, each record well formed.
bool check_input(const std::vector<uint8_t>& input, uint32_t frames, bool extended, std::string& why) {
    Reader r(input.data(), input.size());
    KZ_FrameInput now{};
    uint64_t total = 0;
    // first is true only for the input's first record, the one that may change nothing.
    for (bool first = true; r.left(); first = false) {
        uint32_t count = 0;
        if (!read_record(r, now, count, first, extended)) {
            why = "the input is corrupt (a malformed record at byte " + std::to_string(input.size() - r.left()) + ")";
            return false;
        }
        total += count;
        // Checked after each record, so one huge count fails at once rather than at the end.
        if (total > frames) {
            why = "the input holds more frames than the header's " + std::to_string(frames);
            return false;
        }
    }
    if (total != frames) {
        why = "the input holds " + std::to_string(total) + " frames, the header says " + std::to_string(frames);
        return false;
    }
    return true;
}

// Whether well-formed input uses what only version 2 has.
bool input_extended(const std::vector<uint8_t>& input) {
    // Called only on input check_input has accepted, so a read failure here simply ends the scan.
    Reader r(input.data(), input.size());
    KZ_FrameInput now{};
    for (bool first = true; r.left(); first = false) {
        // The mask byte is looked at before reading: any record with M_EXTRA needs version 2 or
        // later.
        if (*r.here() & M_EXTRA) return true;
        uint32_t count = 0;
        if (!read_record(r, now, count, first, true)) return false;
    }
    return false;
}

}  // namespace

// ---- the input, as changes --------------------------------------------------------

void InputStream::add(const KZ_FrameInput& in) {
    // Every frame is counted, whether it starts a record or extends a run.
    frames_++;
    // An unchanged frame only lengthens the run; nothing is written until the input changes.
    if (started_ && same(in, last_)) {
        run_++;
        return;
    }
    if (started_) {
        // The finished run is written against the frame before it, and its frame becomes the base
        // for the next record.
        put_record(body_, prev_, last_, run_);
        prev_ = last_;
    }
    started_ = true;
    last_ = in;
    run_ = 1;
}

// The last run is still open, so it is appended to a copy of the body; add can go on afterwards.
std::vector<uint8_t> InputStream::bytes() const {
    std::vector<uint8_t> out = body_;
    if (started_) put_record(out, prev_, last_, run_);
    return out;
}

// Each call returns one frame's input: the current input while its run lasts, then the next record
// applied on top of it.
KZ_FrameInput InputCursor::next() {
    if (left_ > 0) {
        left_--;
        return now_;
    }
    // Past the end of the input, the last frame's input repeats.
    if (!body_ || at_ >= body_->size()) return now_;
    Reader r(body_->data() + at_, body_->size() - at_);
    uint32_t count = 1;
    // Checked already by read_replay; a record that fails here ends the input.
    if (!read_record(r, now_, count, at_ == 0, true)) {
        at_ = body_->size();
        return now_;
    }
    // The new position is how far the Reader got from at_.
    at_ = body_->size() - r.left();
    // This call returns the run's first frame; its other frames come from left_.
    left_ = count - 1;
    return now_;
}

// ---- the file ------------------------------------------------------------------------

bool write_replay(const Replay& replay, std::vector<uint8_t>& out, std::string& why) {
    const ReplayHeader& h = replay.head;
    if (!good_text(h.program) || !good_text(h.program_version) || !good_text(h.engine_version)) {
        why = "a name or version is not 1 to 32 printable characters";
        return false;
    }
    if (h.frames == 0 || h.frames > REPLAY_MAX_FRAMES) {
        why = "a replay holds 1 to " + std::to_string(REPLAY_MAX_FRAMES) + " frames, not " + std::to_string(h.frames);
        return false;
    }
    if (replay.input.size() > REPLAY_MAX_INPUT) {
        why = "the input is too large";
        return false;
    }
    if (!good_saved(replay.saved)) {
        why = "the saved values are not ones the store holds";
        return false;
    }
    // The input is checked as if extended; the version is then picked by what it actually uses.
    if (!check_input(replay.input, h.frames, true, why)) return false;
    // Input the original's stylus, keys and step describe stays version 1,
    // and a run that began with no saved values carries none.
    const uint16_t version = !replay.saved.empty()             ? REPLAY_VERSION_SAVED
                             : input_extended(replay.input) ? REPLAY_VERSION
                                                            : REPLAY_VERSION_ORIGINAL;
    // compressBound sizes the buffer for the worst case, and compress2 cuts packed_size down to
    // what it wrote; level 9 packs hardest.
    uLongf packed_size = compressBound(uLong(replay.input.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, replay.input.data(), uLong(replay.input.size()), 9) != Z_OK) {
        why = "zlib could not pack the input";
        return false;
    }
    out.clear();
    out.insert(out.end(), MAGIC, MAGIC + sizeof MAGIC);
    put<uint16_t>(out, version);
    for (const std::string* s : {&h.program, &h.program_version, &h.engine_version}) {
        out.push_back(uint8_t(s->size()));
        out.insert(out.end(), s->begin(), s->end());
    }
    put<uint32_t>(out, h.seed);
    put<uint16_t>(out, h.frame_rate);
    put<uint32_t>(out, h.frames);
    out.push_back(uint8_t(h.end));
    out.push_back(h.has_score ? 1 : 0);
    // With no score, zero is written, which read_replay requires of such a file.
    put<int64_t>(out, h.has_score ? h.score : 0);
    // Only version 3 puts saved values between the score and the input sizes.
    if (version == REPLAY_VERSION_SAVED) put_saved(out, replay.saved);
    put<uint32_t>(out, uint32_t(replay.input.size()));
    put<uint32_t>(out, uint32_t(packed_size));
    out.insert(out.end(), packed.begin(), packed.begin() + ptrdiff_t(packed_size));
    put<uint64_t>(out, replay.outcome.picture);
    put<uint64_t>(out, replay.outcome.audio);
    out.insert(out.end(), TRAILER_MAGIC, TRAILER_MAGIC + sizeof TRAILER_MAGIC);
    return true;
}

bool read_replay(const uint8_t* data, size_t size, Replay& out, std::string& why) {
    const auto refuse = [&](const std::string& reason) {
        why = reason;
        return false;
    };
    // Checked first, so no size field read later can describe more than a replay may hold.
    if (size > REPLAY_MAX_FILE) return refuse("larger than a replay can be (" + std::to_string(size) + " bytes)");
    Reader r(data, size);
    uint8_t magic[sizeof MAGIC];
    if (!r.bytes(magic, sizeof magic) || memcmp(magic, MAGIC, sizeof MAGIC) != 0) return refuse("not a replay");
    uint16_t version = 0;
    if (!r.number(version)) return refuse("cut short in its header");
    if (version < REPLAY_VERSION_ORIGINAL || version > REPLAY_VERSION_SAVED)
        return refuse("a replay of format version " + std::to_string(version) + "; this program reads versions " +
                      std::to_string(REPLAY_VERSION_ORIGINAL) + " to " + std::to_string(REPLAY_VERSION_SAVED));
    const bool extended = version != REPLAY_VERSION_ORIGINAL;
    Replay rp;
    ReplayHeader& h = rp.head;
    if (!r.text(h.program) || !r.text(h.program_version) || !r.text(h.engine_version))
        return refuse("corrupt header (a name or version that is not 1 to 32 printable characters)");
    uint8_t end = 0, flags = 0;
    uint32_t input_size = 0, packed_size = 0;
    if (!r.number(h.seed) || !r.number(h.frame_rate) || !r.number(h.frames) || !r.number(end) || !r.number(flags) ||
        !r.number(h.score))
        return refuse("cut short in its header");
    // read_saved writes its own reason into why.
    if (version == REPLAY_VERSION_SAVED && !read_saved(r, rp.saved, why)) return false;
    if (!r.number(input_size) || !r.number(packed_size)) return refuse("cut short in its header");
    if (h.frame_rate == 0 || h.frame_rate > 1000) return refuse("corrupt header (frame rate " + std::to_string(h.frame_rate) + ")");
    if (h.frames == 0 || h.frames > REPLAY_MAX_FRAMES)
        return refuse("corrupt header (" + std::to_string(h.frames) + " frames; at most " +
                      std::to_string(REPLAY_MAX_FRAMES) + ")");
    if (end > uint8_t(ReplayEnd::ClosedAfterPaint)) return refuse("corrupt header (unknown end " + std::to_string(end) + ")");
    h.end = ReplayEnd(end);
    if (flags > 1 || (!(flags & 1) && h.score != 0)) return refuse("corrupt header (flags)");
    h.has_score = flags & 1;
    // r.left() is compared with TRAILER before anything is subtracted from it, so neither
    // difference can wrap.
    if (r.left() < TRAILER || r.left() - TRAILER < packed_size)
        return refuse("cut short (the input or the trailer is missing)");
    // The packed input must exactly fill the space between header and trailer.
    if (r.left() - TRAILER != packed_size) return refuse("corrupt (the packed size does not match the file)");
    // deflate's best ratio caps what packed_size bytes can unpack to, plus a margin of 64; a
    // larger input_size cannot come from them.
    if (input_size == 0 || input_size > REPLAY_MAX_INPUT || uint64_t(input_size) > uint64_t(packed_size) * MAX_RATIO + 64)
        return refuse("corrupt header (input of " + std::to_string(input_size) + " bytes from " +
                      std::to_string(packed_size) + " packed)");
    // Every frame takes at least a share of a record; no frame more than a whole one.
    if (uint64_t(input_size) > uint64_t(h.frames) * (extended ? MAX_RECORD : MAX_BASE_RECORD))
        return refuse("corrupt header (more input than " + std::to_string(h.frames) + " frames take)");

    // The buffer is sized from the header, so inflate must fill it exactly.
    rp.input.resize(input_size);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return refuse("zlib could not start");
    z.next_in = const_cast<Bytef*>(r.here());
    z.avail_in = packed_size;
    z.next_out = rp.input.data();
    z.avail_out = input_size;
    const int zr = inflate(&z, Z_FINISH);
    // Whole means the stream ended, every packed byte was used and the output was filled: no more
    // and no fewer than input_size bytes.
    const bool whole = zr == Z_STREAM_END && z.avail_in == 0 && z.avail_out == 0;
    inflateEnd(&z);
    if (!whole) return refuse("the packed input is corrupt");
    r.skip(packed_size);
    uint8_t tail[4];
    if (!r.number(rp.outcome.picture) || !r.number(rp.outcome.audio) || !r.bytes(tail, 4) ||
        memcmp(tail, TRAILER_MAGIC, 4) != 0 || r.left() != 0)
        return refuse("corrupt trailer");
    // The records are checked last against the header's frame count, and version 1 refuses any
    // M_EXTRA.
    if (!check_input(rp.input, h.frames, extended, why)) return false;
    // The version is set from the file only here; write_replay picks it from the content instead.
    h.version = version;
    out = std::move(rp);
    return true;
}

bool read_replay_file(const std::string& path, Replay& out, std::string& why) {
#ifndef O_BINARY
#define O_BINARY 0
#endif
    int fd = open(path.c_str(), O_RDONLY | O_BINARY);
    if (fd < 0) {
        why = strerror(errno);
        return false;
    }
    struct stat st {};
    // fstat works on the open descriptor, so the file checked is the one then read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        why = "not a regular file";
        return false;
    }
    if (uint64_t(st.st_size) > REPLAY_MAX_FILE) {
        close(fd);
        why = "larger than a replay can be (" + std::to_string(uint64_t(st.st_size)) + " bytes)";
        return false;
    }
    std::vector<uint8_t> bytes(size_t(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const auto k = read(fd, bytes.data() + got, bytes.size() - got);
        // A read interrupted by a signal is retried; end of file or an error stops the loop.
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) break;
        got += size_t(k);
    }
    close(fd);
    // The file was shorter than fstat said, or a read failed.
    if (got != bytes.size()) {
        why = "could not be read whole";
        return false;
    }
    return read_replay(bytes.data(), bytes.size(), out, why);
}

std::string replay_difference(const Replay& replay, bool has_score, int64_t score, const ReplayOutcome& got,
                              uint32_t frames) {
    // Hashes are shown as 16 hex digits.
    const auto hex = [](uint64_t v) {
        char s[20];
        snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
        return std::string(s);
    };
    std::string out;
    const auto add = [&](const std::string& s) { out += (out.empty() ? "" : "; ") + s; };
    const ReplayHeader& h = replay.head;
    // A score is compared only when the replay recorded one.
    if (h.has_score && (!has_score || score != h.score))
        add("score " + (has_score ? std::to_string(score) : std::string("none")) + ", recorded " + std::to_string(h.score));
    if (got.picture != replay.outcome.picture)
        add("picture " + hex(got.picture) + ", recorded " + hex(replay.outcome.picture));
    if (got.audio != replay.outcome.audio) add("sound " + hex(got.audio) + ", recorded " + hex(replay.outcome.audio));
    if (frames != h.frames) add(std::to_string(frames) + " frames played, recorded " + std::to_string(h.frames));
    // The two versions are named only when something differs and the program versions differ.
    if (!out.empty() && (h.program_version != replay_program().version))
        out += " (recorded by " + h.program + " " + h.program_version + ", this is " + replay_program().version + ")";
    return out;
}

// ---- the program's side ------------------------------------------------------------

namespace {

// The defaults until set_replay_program or set_replay_hooks change them, with no score or reset
// hook.
ReplayProgram g_program{"zariz", ZARIZ_VERSION, nullptr, nullptr};
// Asked at the start of each played frame; returning false stops the playback.
std::function<bool(uint32_t)> g_listener;

// Records every frame's input; bounded.
class RecorderTap : public KZ_FrameTap {
public:
    // The saved values are taken as recording starts, so the replay starts from the same store.
    explicit RecorderTap(uint32_t seed) : seed(seed), saved(saved_values()) {}
    void input(uint32_t, KZ_FrameInput& in) override {
        if (overflowed) return;
        // A run that outgrows a replay stops being recorded for good: the stream is emptied and
        // input_recording turns false.
        if (stream.size() >= REPLAY_MAX_INPUT || stream.frames() >= REPLAY_MAX_FRAMES) {
            overflowed = true;
            stream.clear();
            fprintf(stderr, "replay: the run is too long to keep as a replay; its recording stopped\n");
            return;
        }
        stream.add(in);
    }
    // How the run was closed is kept; recorded_replay turns it into the replay's end.
    void closed(uint32_t, KZ_CloseKind kind) override {
        was_closed = true;
        close_kind = kind;
    }
    uint32_t seed;
    SavedValues saved;
    InputStream stream;
    bool overflowed = false, was_closed = false;
    KZ_CloseKind close_kind = KZ_CloseKind::BeforePaint;
};

// Puts a replay's input in place of each frame's own.
class PlayerTap : public KZ_FrameTap {
public:
    // replay is declared before cursor, so it is built first, and the cursor points into this
    // tap's own copy of the input.
    explicit PlayerTap(const Replay& r) : replay(r), cursor(&replay.input) {}
    Start start(uint32_t n) override {
        frame = n;
        if (g_listener && !g_listener(n)) return Start::Stop;
        const ReplayHeader& h = replay.head;
        // Past the recorded frames, playback stops. At exactly that frame, a replay that ended by
        // closing closes the same way, before or after painting.
        if (n > h.frames) return Start::Stop;
        if (n == h.frames && h.end == ReplayEnd::ClosedBeforePaint) return Start::CloseBeforePaint;
        if (n == h.frames && h.end == ReplayEnd::ClosedAfterPaint) return Start::CloseAfterPaint;
        return Start::Go;
    }
    void input(uint32_t, KZ_FrameInput& in) override {
        in = cursor.next();
        // played counts the frames given replayed input, while frame holds the number of the last
        // frame started.
        played++;
    }
    Replay replay;
    InputCursor cursor;
    uint32_t frame = 0, played = 0;
};

std::unique_ptr<RecorderTap> g_recorder;
std::unique_ptr<PlayerTap> g_player;

}  // namespace

void set_replay_program(ReplayProgram program) { g_program = std::move(program); }
const ReplayProgram& replay_program() { return g_program; }

void start_input_recording(uint32_t seed) {
    // Recording and playback never run together: starting either stops the other.
    stop_playback();
    g_recorder = std::make_unique<RecorderTap>(seed);
    kz_settap(g_recorder.get());
}

// An overflowed recording still exists, but it no longer counts as recording.
bool input_recording() { return g_recorder && !g_recorder->overflowed; }

bool recorded_replay(Replay& out, bool run_over) {
    if (!input_recording() || g_recorder->stream.frames() == 0) return false;
    Replay r;
    ReplayHeader& h = r.head;
    h.program = g_program.name;
    h.program_version = g_program.version;
    h.engine_version = ZARIZ_VERSION;
    h.seed = g_recorder->seed;
    // Clamped to 1 to 1000, the range read_replay accepts.
    h.frame_rate = uint16_t(std::clamp<int32_t>(kz_destFPS, 1, 1000));
    h.frames = g_recorder->stream.frames();
    // run_over false means the recording was stopped partway through the run.
    if (!run_over)
        h.end = ReplayEnd::Stopped;
    else if (g_recorder->was_closed)
        h.end = g_recorder->close_kind == KZ_CloseKind::AfterPaint ? ReplayEnd::ClosedAfterPaint
                                                                   : ReplayEnd::ClosedBeforePaint;
    else
        h.end = ReplayEnd::GameEnded;
    h.has_score = g_program.score != nullptr;
    h.score = h.has_score ? g_program.score() : 0;
    r.saved = g_recorder->saved;
    r.input = g_recorder->stream.bytes();
    // An all-black picture is hashed when nothing has been shown yet, so the outcome is always
    // defined.
    static const uint16_t black[KZ_SCREEN_W * KZ_SCREEN_H] = {};
    const uint16_t* shown = last_picture();
    r.outcome = {picture_hash(shown ? shown : black), audio_hash()};
    out = std::move(r);
    return true;
}

void stop_input_recording() {
    // The tap is cleared only when it is still this one, so a tap set since is left alone.
    if (g_recorder && kz_gettap() == g_recorder.get()) kz_settap(nullptr);
    g_recorder.reset();
}

void start_playback(const Replay& replay) {
    stop_input_recording();
    // The store receives the replay's saved values before the first frame, so the run starts as it
    // was recorded.
    use_saved_values(replay.saved);
    g_player = std::make_unique<PlayerTap>(replay);
    kz_settap(g_player.get());
}

void stop_playback() {
    if (g_player && kz_gettap() == g_player.get()) kz_settap(nullptr);
    g_player.reset();
}

bool replaying() { return g_player != nullptr; }
uint32_t playback_frame() { return g_player ? g_player->frame : 0; }
uint32_t playback_played() { return g_player ? g_player->played : 0; }
void set_playback_listener(std::function<bool(uint32_t)> listener) { g_listener = std::move(listener); }

// ---- the kept rounds ------------------------------------------------------------------

bool keep_round_replay(const std::string& dir, const Replay& replay, bool best, unsigned keep, std::string& why) {
    std::vector<uint8_t> bytes;
    if (!write_replay(replay, bytes, why)) return false;
    if (!make_dirs(dir)) {
        why = "cannot make the folder '" + dir + "': " + strerror(errno);
        return false;
    }
    // Named by the time the round ended and its frames: sorted by name, the
    // oldest come first.
    char name[96];
    // Frames are padded to 8 digits, so names with the same time stamp still sort by number.
    snprintf(name, sizeof name, "round-%s-%08u.zrp", local_time_stamp().c_str(), unsigned(replay.head.frames));
    if (!write_output_file(dir + PATH_SEPARATOR + name, bytes.data(), bytes.size(), why)) return false;
    // best.zrp is a second copy, replaced by each round marked best.
    if (best && !write_output_file(dir + PATH_SEPARATOR + "best.zrp", bytes.data(), bytes.size(), why)) return false;
    // The oldest rounds beyond `keep` go.
    std::vector<std::string> rounds;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            // Only round files count: best.zrp and any other file are never removed. The size
            // check needs more than the 10 characters of prefix and suffix.
            if (n.size() > 10 && n.rfind("round-", 0) == 0 && n.compare(n.size() - 4, 4, ".zrp") == 0)
                rounds.push_back(n);
        }
        closedir(d);
    }
    std::sort(rounds.begin(), rounds.end());
    // Sorted names put the oldest first, so all but the last keep are removed; keep 0 removes
    // every round, the new one included. Failed unlinks are ignored.
    for (size_t i = 0; i + keep < rounds.size(); i++) unlink((dir + PATH_SEPARATOR + rounds[i]).c_str());
    return true;
}

}  // namespace zp

namespace zp {

void set_replay_hooks(const char* name, std::function<int64_t()> score, std::function<void()> reset) {
    // Starts from the current settings, so only the name, when one is given, and the two hooks
    // change.
    ReplayProgram p = replay_program();
    if (name && *name) p.name = name;
    p.score = std::move(score);
    p.reset = std::move(reset);
    set_replay_program(std::move(p));
}

}  // namespace zp
