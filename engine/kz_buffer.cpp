// Clipping and the direct, run-length and letter blitters.
//
// Every routine clips first, then picks its path once per call (opaque or
// blended, mirrored or not) and runs tight row loops. Rows go eight pixels at a
// time through small vector helpers (compiler vector extensions, so the same
// code builds for any target); only spans shorter than eight pixels, and
// opacities outside 0..32, go pixel by pixel through kz_blend itself.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "ZAriz.h"
#include "kz_internal.h"

KZ_Limits kz_limits;

namespace {

constexpr int SW = KZ_SCREEN_W;

typedef uint16_t u16x8 __attribute__((vector_size(16)));
typedef int16_t i16x8 __attribute__((vector_size(16)));
typedef uint8_t u8x8 __attribute__((vector_size(8)));

// ---- eight pixels at a time ------------------------------------------------

inline u16x8 load8(const uint16_t* p) {
    u16x8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store8(uint16_t* p, u16x8 v) { std::memcpy(p, &v, sizeof v); }

// Eight pixels in drawing order: p[0], p[Dir], ..., p[7 * Dir].
template <int Dir>
inline u16x8 load8(const uint16_t* p) {
    if constexpr (Dir > 0) {
        return load8(p);
    } else {
        u16x8 v = load8(p - 7);
        return __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0);
    }
}

template <int Dir>
inline u16x8 widen8(const uint8_t* p) {
    u8x8 v;
    if constexpr (Dir > 0) {
        std::memcpy(&v, p, sizeof v);
    } else {
        std::memcpy(&v, p - 7, sizeof v);
        v = __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0);
    }
    return __builtin_convertvector(v, u16x8);
}

template <int Dir>
inline u16x8 lookup8(const uint8_t* p, const uint16_t* palette) {
    return u16x8{palette[p[0]],       palette[p[Dir]],     palette[p[2 * Dir]], palette[p[3 * Dir]],
                 palette[p[4 * Dir]], palette[p[5 * Dir]], palette[p[6 * Dir]], palette[p[7 * Dir]]};
}

// kz_blend on eight pixels, each with its own weight. For weights 0..32 the
// packed form carries no bit from one channel into the next, so per channel
// d + floor((s - d) * a / 32) gives the very same pixels. Larger weights (an
// alpha byte above 32 is not a valid image) stay inside their lane.
inline u16x8 blend8(u16x8 s, u16x8 d, u16x8 a) {
    i16x8 w = (i16x8)a;
    i16x8 dr = (i16x8)(d >> 11), dg = (i16x8)((d >> 5) & 63), db = (i16x8)(d & 31);
    i16x8 r = dr + ((((i16x8)(s >> 11) - dr) * w) >> 5);
    i16x8 g = dg + ((((i16x8)((s >> 5) & 63) - dg) * w) >> 5);
    i16x8 b = db + ((((i16x8)(s & 31) - db) * w) >> 5);
    return ((u16x8)r << 11) | ((u16x8)g << 5) | (u16x8)b;
}

inline u16x8 splat(uint16_t v) { return u16x8{v, v, v, v, v, v, v, v}; }

// A global opacity outside 0..32 takes the scalar kz_blend.
inline bool vector_weight(int alpha) { return unsigned(alpha) <= 32; }

// Runs block(i), the new value of pixels i to i + 7 worked out from the
// destination as it was, over a span of n >= 8 pixels; the last block is
// taken from the untouched destination first and overlaps the one before it,
// so no scalar tail is left. Returns the number of pixels done: n, or 0 when
// the span is shorter than a block.
template <typename Block>
inline int each8(uint16_t* d, int n, Block block) {
    if (n < 8) return 0;
    u16x8 last = block(n - 8);
    for (int i = 0; i < n - 8; i += 8) store8(d + i, block(i));
    store8(d + n - 8, last);
    return n;
}

// As each8 for a block that may meet its own result: keyed copies, where a
// pixel written once more is written the same. The blocks go in order, the
// last overlapping the one before it.
template <typename Block>
inline int each8_again(uint16_t* d, int n, Block block) {
    if (n < 8) return 0;
    for (int i = 0; i < n - 8; i += 8) store8(d + i, block(i));
    store8(d + n - 8, block(n - 8));
    return n;
}

// ---- rows --------------------------------------------------------------------
// d is the first frame-buffer pixel of the row's drawn span, s the source pixel
// drawn there; the source steps by Dir per column.

// 8-bit, index 0 transparent.
template <int Dir>
void row8_keyed(uint16_t* __restrict d, const uint8_t* s, int n, const uint16_t* palette, int alpha) {
    int i = 0;
    if (alpha == 32) {
        i = each8(d, n, [&](int k) {
            u16x8 hole = (u16x8)(widen8<Dir>(s + k * Dir) == 0);
            return (load8(d + k) & hole) | (lookup8<Dir>(s + k * Dir, palette) & ~hole);
        });
        for (; i < n; ++i) {
            uint8_t p = s[i * Dir];
            if (p) d[i] = palette[p];
        }
    } else {
        if (vector_weight(alpha)) {
            u16x8 global = splat(uint16_t(alpha));
            i = each8(d, n, [&](int k) {
                u16x8 weight = (u16x8)(widen8<Dir>(s + k * Dir) != 0) & global;
                return blend8(lookup8<Dir>(s + k * Dir, palette), load8(d + k), weight);
            });
        }
        for (; i < n; ++i) {
            uint8_t p = s[i * Dir];
            if (p) d[i] = kz_blend(palette[p], d[i], uint32_t(alpha));
        }
    }
}

// 8-bit, every index drawn. The opaque copy goes eight pixels per step.
void row8_plain(uint16_t* __restrict d, const uint8_t* s, int n, const uint16_t* palette, int alpha) {
    int i = 0;
    if (alpha == 32) {
        // Eight indices read at once, four pixels written at once. The shifts
        // take the bytes and pixels in little-endian memory order; other
        // machines go one pixel at a time below.
        if constexpr (std::endian::native == std::endian::little) {
            for (; i + 8 <= n; i += 8) {
                uint64_t idx;
                std::memcpy(&idx, s + i, 8);
                const uint64_t lo = uint64_t(palette[idx & 255]) | uint64_t(palette[(idx >> 8) & 255]) << 16 |
                                    uint64_t(palette[(idx >> 16) & 255]) << 32 |
                                    uint64_t(palette[(idx >> 24) & 255]) << 48;
                const uint64_t hi = uint64_t(palette[(idx >> 32) & 255]) | uint64_t(palette[(idx >> 40) & 255]) << 16 |
                                    uint64_t(palette[(idx >> 48) & 255]) << 32 | uint64_t(palette[idx >> 56]) << 48;
                std::memcpy(d + i, &lo, 8);
                std::memcpy(d + i + 4, &hi, 8);
            }
        }
        for (; i < n; ++i) d[i] = palette[s[i]];
    } else {
        if (vector_weight(alpha)) {
            u16x8 weight = splat(uint16_t(alpha));
            i = each8(d, n, [&](int k) { return blend8(lookup8<1>(s + k, palette), load8(d + k), weight); });
        }
        for (; i < n; ++i) d[i] = kz_blend(palette[s[i]], d[i], uint32_t(alpha));
    }
}

// 16-bit, pixels equal to key transparent.
template <int Dir>
void row16_keyed(uint16_t* __restrict d, const uint16_t* s, int n, uint16_t key, int alpha) {
    int i = 0;
    u16x8 keys = splat(key);
    if (alpha == 32) {
        i = each8(d, n, [&](int k) {
            u16x8 p = load8<Dir>(s + k * Dir);
            u16x8 hole = (u16x8)(p == keys);
            return (load8(d + k) & hole) | (p & ~hole);
        });
        for (; i < n; ++i) {
            uint16_t p = s[i * Dir];
            if (p != key) d[i] = p;
        }
    } else {
        if (vector_weight(alpha)) {
            u16x8 weight = splat(uint16_t(alpha));
            i = each8(d, n, [&](int k) {
                u16x8 p = load8<Dir>(s + k * Dir);
                return blend8(p, load8(d + k), (u16x8)(p != keys) & weight);
            });
        }
        for (; i < n; ++i) {
            uint16_t p = s[i * Dir];
            if (p != key) d[i] = kz_blend(p, d[i], uint32_t(alpha));
        }
    }
}

// 16-bit, every pixel drawn: a block copy, or one weight for the whole span.
// Short runs (a sprite's usual ones) in two overlapping pieces, without the
// call and the size dispatch of a library copy.
inline void copy16(uint16_t* __restrict d, const uint16_t* s, int n) {
    if (n > 16) {
        std::memcpy(d, s, size_t(n) * sizeof *d);
    } else if (n >= 8) {
        const u16x8 head = load8(s), tail = load8(s + n - 8);
        store8(d, head);
        store8(d + n - 8, tail);
    } else if (n >= 4) {
        uint64_t head, tail;
        std::memcpy(&head, s, 8);
        std::memcpy(&tail, s + n - 4, 8);
        std::memcpy(d, &head, 8);
        std::memcpy(d + n - 4, &tail, 8);
    } else {
        for (int i = 0; i < n; ++i) d[i] = s[i];
    }
}

inline void row16_plain(uint16_t* __restrict d, const uint16_t* s, int n, int alpha) {
    if (alpha == 32) {
        copy16(d, s, n);
        return;
    }
    int i = 0;
    if (vector_weight(alpha)) {
        u16x8 weight = splat(uint16_t(alpha));
        i = each8(d, n, [&](int k) { return blend8(load8(s + k), load8(d + k), weight); });
    }
    for (; i < n; ++i) d[i] = kz_blend(s[i], d[i], uint32_t(alpha));
}

}  // namespace

// One colour over a span of the frame buffer with one weight: the fade.
// With the colour and the weight a fixed, each channel d + floor((c - d) * a /
// 32) is floor((d * (32 - a) + c * a) / 32): one product per channel, the
// colour's added once. Green is worked in place (d's field times 32 - a stays
// below 65,536) and red shifted down; no sum passes 11 bits.
void kz_blendspan(uint16_t* d, uint16_t color, int n, int alpha) {
    int i = 0;
    if (vector_weight(alpha)) {
        if (alpha == 0) return;  // every pixel stays
        const uint16_t a = uint16_t(alpha);
        const u16x8 keep = splat(uint16_t(32 - a)), red = splat(uint16_t((color >> 11) * a)),
                    green = splat(uint16_t(((color >> 5) & 63) * a << 5)), blue = splat(uint16_t((color & 31) * a));
        i = each8(d, n, [&](int k) {
            const u16x8 p = load8(d + k);
            const u16x8 r = (((p >> 11) * keep + red) << 6) & 0xF800;
            const u16x8 g = (((p & 0x07E0) * keep + green) >> 5) & 0x07E0;
            const u16x8 b = ((p & 31) * keep + blue) >> 5;
            return r | g | b;
        });
    }
    for (; i < n; ++i) d[i] = kz_blend(color, d[i], uint32_t(alpha));
}

namespace {

// Colour plus alpha plane: each pixel weighs its own alpha byte a, or
// floor(a * alpha / 32) below full opacity. A weight of 32 yields the pixel and
// 0 the destination, so no pixel needs a test.
template <int Dir>
void row24(uint16_t* __restrict d, const uint16_t* s, const uint8_t* a, int n, int alpha) {
    int i = 0;
    if (alpha == 32) {
        i = each8(d, n, [&](int k) {
            return blend8(load8<Dir>(s + k * Dir), load8(d + k), widen8<Dir>(a + k * Dir));
        });
        for (; i < n; ++i) d[i] = kz_blend(s[i * Dir], d[i], a[i * Dir]);
    } else {
        if (vector_weight(alpha)) {
            u16x8 global = splat(uint16_t(alpha));
            i = each8(d, n, [&](int k) {
                u16x8 weight = (widen8<Dir>(a + k * Dir) * global) >> 5;
                return blend8(load8<Dir>(s + k * Dir), load8(d + k), weight);
            });
        }
        for (; i < n; ++i) d[i] = kz_blend(s[i * Dir], d[i], uint32_t(int64_t(a[i * Dir]) * alpha >> 5));
    }
}

// ---- clipping ----------------------------------------------------------------

// One blit's clipped area. Position, stride and height are the 16-bit values
// the engine passes; the same truncated values clip and address.
struct Area {
    int x, y, w, h;
    int left, top, right, bottom;

    bool empty() const { return top >= bottom || left >= right; }
    uint16_t* screen(int r, int c) const { return kz_buffer + (y + r) * SW + (x + c); }
};

// A limit far outside 16 bits belongs to an empty range; saturating keeps it
// empty where plain truncation could turn it into a wide one.
int16_t limit16(int v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// Inline in the blitters: it is their fixed cost per call.
inline void adjust_limits(int x, int y, int w, int h) {
    x = int16_t(x);
    y = int16_t(y);
    w = int16_t(w);
    h = int16_t(h);
    const KZ_Window& W = kz_window[kz_curwindow & 15];
    int left = x < W.x1 ? W.x1 - x : 0;
    int right = x + w > W.x2 ? W.x2 - x + 1 : w;
    int top = y < W.y1 ? W.y1 - y : 0;
    int bottom = y + h > W.y2 ? W.y2 - y + 1 : h;
    if (kz_cursprite >= 0 && kz_cursprite < KZ_MAXSPRITES && kz_sprites[kz_cursprite]) {
        const KZ_Sprite& s = *kz_sprites[kz_cursprite];
        if (s.limitx1 > left) left = s.limitx1;
        if (s.limity1 > top) top = s.limity1;
        if (s.limitx2 + 1 < right) right = s.limitx2 + 1;
        if (s.limity2 + 1 < bottom) bottom = s.limity2 + 1;
    }
    if (((left + 32768) | (top + 32768) | (right + 32768) | (bottom + 32768)) >> 16 == 0) {
        kz_limits.left = int16_t(left);  // all four in range: the usual case
        kz_limits.top = int16_t(top);
        kz_limits.right = int16_t(right);
        kz_limits.bottom = int16_t(bottom);
        return;
    }
    kz_limits.left = limit16(left);
    kz_limits.top = limit16(top);
    kz_limits.right = limit16(right);
    kz_limits.bottom = limit16(bottom);
}

inline Area clip(int x, int y, int w, int h) {
    Area a{int16_t(x), int16_t(y), int16_t(w), int16_t(h), 0, 0, 0, 0};
    adjust_limits(a.x, a.y, a.w, a.h);
    a.left = kz_limits.left;
    a.top = kz_limits.top;
    a.right = kz_limits.right;
    a.bottom = kz_limits.bottom;
    return a;
}

// The source row drawn on image row r: with flipy the visible rows are read
// bottom up.
inline int source_row(const Area& a, int r, bool flipy) { return flipy ? a.top + a.bottom - 1 - r : r; }

}  // namespace

void KZ_AdjustCopyLimits(int x, int y, int w, int h) { adjust_limits(x, y, w, h); }

// ---- direct blitters -----------------------------------------------------------

void KZ_Copy8bitToScreen(const uint8_t* pixels, const uint16_t* palette, int w, int h, int x, int y, int alpha,
                         int8_t flipx, int8_t flipy) {
    Area a = clip(x, y, w, h);
    if (alpha <= 0 || a.empty()) return;
    int n = a.right - a.left;
    for (int r = a.top; r < a.bottom; ++r) {
        const uint8_t* row = pixels + ptrdiff_t(source_row(a, r, flipy)) * a.w;
        // Columns mirror across the whole frame here, not just the visible part.
        if (flipx)
            row8_keyed<-1>(a.screen(r, a.left), row + (a.w - 1 - a.left), n, palette, alpha);
        else
            row8_keyed<1>(a.screen(r, a.left), row + a.left, n, palette, alpha);
    }
}

void KZ_Copy8bitFastCopy(const uint8_t* pixels, const uint16_t* palette, int w, int h, int x, int y, int alpha) {
    Area a = clip(x, y, w, h);
    if (alpha <= 0 || a.empty()) return;
    int n = a.right - a.left;
    for (int r = a.top; r < a.bottom; ++r)
        row8_plain(a.screen(r, a.left), pixels + ptrdiff_t(r) * a.w + a.left, n, palette, alpha);
}

void KZ_Copy16bitToScreen(const uint16_t* pixels, int w, int h, int x, int y, int alpha, int8_t flipx,
                          int8_t flipy) {
    Area a = clip(x, y, w, h);
    if (alpha <= 0 || a.empty()) return;
    uint16_t key = kz_transpcolor;
    int n = a.right - a.left;
    for (int r = a.top; r < a.bottom; ++r) {
        const uint16_t* row = pixels + ptrdiff_t(source_row(a, r, flipy)) * a.w;
        if (flipx)
            row16_keyed<-1>(a.screen(r, a.left), row + (a.right - 1), n, key, alpha);
        else
            row16_keyed<1>(a.screen(r, a.left), row + a.left, n, key, alpha);
    }
}

void KZ_Copy16bitFastCopy(const uint16_t* pixels, int w, int h, int x, int y, int alpha) {
    Area a = clip(x, y, w, h);
    if (alpha <= 0 || a.empty()) return;
    if (alpha == 32 && a.left == 0 && a.right == SW && a.w == SW && a.x == 0) {
        // Frame rows and screen rows are both contiguous: one block.
        std::memcpy(a.screen(a.top, 0), pixels + ptrdiff_t(a.top) * SW,
                    size_t(a.bottom - a.top) * SW * sizeof(uint16_t));
        return;
    }
    int n = a.right - a.left;
    for (int r = a.top; r < a.bottom; ++r)
        row16_plain(a.screen(r, a.left), pixels + ptrdiff_t(r) * a.w + a.left, n, alpha);
}

void KZ_Copy24bitToScreen(const uint16_t* pixels, int w, int h, int x, int y, int alpha) {
    Area a = clip(x, y, w, h);
    if (alpha <= 0 || a.empty()) return;
    const uint8_t* plane = alphalayer;
    int n = a.right - a.left;
    for (int r = a.top; r < a.bottom; ++r) {
        ptrdiff_t at = ptrdiff_t(r) * a.w + a.left;
        row24<1>(a.screen(r, a.left), pixels + at, plane + at, n, alpha);
    }
}

void KZ_Copy24bitToScreenFlip(const uint16_t* pixels, int w, int h, int x, int y, int alpha, int8_t flipx,
                              int8_t flipy) {
    Area a = clip(x, y, w, h);
    if (alpha <= 0 || a.empty()) return;
    const uint8_t* plane = alphalayer;
    int n = a.right - a.left;
    for (int r = a.top; r < a.bottom; ++r) {
        ptrdiff_t row = ptrdiff_t(source_row(a, r, flipy)) * a.w;
        if (flipx) {
            ptrdiff_t at = row + a.right - 1;
            row24<-1>(a.screen(r, a.left), pixels + at, plane + at, n, alpha);
        } else {
            ptrdiff_t at = row + a.left;
            row24<1>(a.screen(r, a.left), pixels + at, plane + at, n, alpha);
        }
    }
}

// ---- run-length blitters ---------------------------------------------------------
//
// Codes of depths 1 and 2: skip, run, skip, run ... Transparent spans cost one
// byte read and one addition. After a run the next skip and run are read
// together, up to two bytes past the row; the four FF bytes after the last row
// keep that read inside the data.

namespace {

// Where the walk along a row's codes stands.
struct Seek {
    const uint8_t* code;  // the next code
    int pos;              // column reached
    int kind;             // the last code read, by its place in the row's cycle: 0 is a skip
};

inline Seek row_start(const uint8_t* code) { return {code + 1, code[0], 0}; }

// Reads codes while pos < left. Cycle: 2 for skip/run rows, 3 for
// skip/blend/solid rows.
template <int Cycle>
inline Seek seek_on(Seek s, int left) {
    while (s.pos < left) {
        s.pos += *s.code++;
        s.kind = s.kind == Cycle - 1 ? 0 : s.kind + 1;
    }
    return s;
}

// ---- row kinds ---------------------------------------------------------------------
//
// Reaching the left edge of a draw means adding up a row's codes from column
// 0, which for a piece cut out of a wide sheet, or a sprite far past the left
// edge, costs the width of the picture rather than the pixels drawn. Draws that
// start far into their rows read instead what each column is, decoded once
// from the codes: a byte per pixel, 0 where the row skips, FF in a run (depths
// 1 and 2), 1 in a blend run and 2 in a solid run (depth 3). Such a draw then
// costs what a keyed copy of its pixels costs, whatever lies to its left.
//
// Each decoded row keeps a copy of the codes it was read from and is compared
// with them the first time the row is drawn in a frame (during kz_whenrefresh
// nothing else runs that could change them; outside it, at every draw), so
// changed codes, other row starts, or other codes at an old address are never
// read through a stale row. The image record stays as it is: the kinds live
// beside it, are dropped when the engine frees the image, and are bounded for
// pictures whose owner frees them unseen. A frame takes w x h bytes of kinds
// plus a copy of the codes of the rows drawn through them; frames of more than
// kMaxIndexedPixels pixels are not indexed (they walk their rows), and at most
// kMaxIndexed frames are indexed at once.

constexpr int kIndexFrom = 32;  // nearer the row start, walking is as cheap
constexpr size_t kMaxIndexed = 256;  // frames indexed at once
constexpr size_t kMaxIndexedPixels = size_t(1) << 18;  // 256 KB of kinds

struct IndexedRow {
    uint32_t checked = 0;  // generation of the last comparison
    bool decoded = false;
    uint16_t start = 0;    // the row's list entry when it was decoded
    std::vector<uint8_t> codes;  // the codes read to decode it
};

struct FrameIndex {
    const uint8_t* rle;
    const uint16_t* list;
    int w, h, cycle;
    std::vector<IndexedRow> rows;
    std::unique_ptr<uint8_t[]> kinds;  // w per row
    uint32_t measured = 0;  // generation in which `readable` was found
    size_t readable = 0;    // bytes of codes that may be read at once
};

std::vector<std::unique_ptr<FrameIndex>> indexed;
uint32_t generation = 1;
bool composing = false;

// The frames found last, by their row list: a sprite sheet's frames are found
// again here without a search. Emptied whenever a frame's index is dropped.
FrameIndex* recent[64];

inline size_t recent_slot(const uint16_t* list) {
    return size_t((uintptr_t(list) * uint64_t(0x9E3779B97F4A7C15u)) >> 58);
}

void forget_recent() { std::fill(std::begin(recent), std::end(recent), nullptr); }

inline bool same_frame(const FrameIndex* f, const uint8_t* rle, const uint16_t* list, int w, int h, int cycle) {
    return f->list == list && f->rle == rle && f->w == w && f->h == h && f->cycle == cycle;
}

FrameIndex* frame_index(const uint8_t* rle, const uint16_t* list, int w, int h, int cycle) {
    for (size_t i = 0; i < indexed.size(); ++i) {
        FrameIndex* f = indexed[i].get();
        if (same_frame(f, rle, list, w, h, cycle)) {
            // The most used frames drift to the front.
            if (i > 0) std::swap(indexed[i], indexed[i - 1]);
            return f;
        }
    }
    if (indexed.size() >= kMaxIndexed) {
        indexed.pop_back();
        forget_recent();
    }
    auto f = std::make_unique<FrameIndex>(FrameIndex{rle, list, w, h, cycle, {}, {}});
    f->rows.resize(size_t(h));
    f->kinds.reset(new uint8_t[size_t(w) * size_t(h)]);
    indexed.push_back(std::move(f));
    return indexed.back().get();
}

// Compares the codes of the row that begins at offset `start` with the copy.
// The codes are one block, and the first `readable` bytes of it lie before the
// last code of some row of the frame: those are compared at once. Beyond them
// only what the row's own walk reads is read: byte i is a code of the row while
// the bytes before it match, and at least four bytes follow any code (at the
// end, the four FF).
bool same_codes(const uint8_t* rle, size_t start, const std::vector<uint8_t>& was, size_t readable) {
    const uint8_t* now = rle + start;
    const size_t to = was.size();
    size_t i = readable > start ? std::min(to, readable - start) : 0;
    if (i > 0 && std::memcmp(now, was.data(), i) != 0) return false;
    for (; i + 4 <= to; i += 4)
        if (std::memcmp(now + i, was.data() + i, 4) != 0) return false;
    for (; i < to; ++i)
        if (now[i] != was[i]) return false;
    return true;
}

// Row r's kinds, read from its codes as the draws walk them: codes are read
// only while the row's columns are not all reached.
template <int Cycle>
void decode_row(FrameIndex& f, int r) {
    IndexedRow& row = f.rows[size_t(r)];
    row.start = f.list[r];
    const uint8_t* code = f.rle + row.start;
    uint8_t* kinds = f.kinds.get() + ptrdiff_t(r) * f.w;
    std::memset(kinds, 0, size_t(f.w));
    int pos = code[0], kind = 0;
    size_t i = 1;
    while (pos < f.w) {
        const int n = code[i++];
        kind = kind == Cycle - 1 ? 0 : kind + 1;
        if (kind) std::memset(kinds + pos, Cycle == 2 ? 0xFF : kind, size_t(std::min(n, f.w - pos)));
        pos += n;
    }
    row.codes.assign(code, code + i);
    row.decoded = true;
}

// Brings row r up to this generation: decoded, and compared with its codes
// (at once when they all lie before `readable`, the usual case).
template <int Cycle>
__attribute__((noinline)) void check_row(FrameIndex& f, int r) {
    IndexedRow& row = f.rows[size_t(r)];
    row.checked = generation;
    if (row.decoded && row.start == f.list[r]) {
        const size_t n = row.codes.size();
        if (row.start + n <= f.readable ? std::memcmp(f.rle + row.start, row.codes.data(), n) == 0
                                        : same_codes(f.rle, row.start, row.codes, f.readable))
            return;
    }
    decode_row<Cycle>(f, r);
}

// Calls draw(row, kinds of the drawn span) for each row of the area, each row
// brought up to this generation first.
template <int Cycle, typename Draw>
inline void each_kinds_row(FrameIndex& f, const Area& a, Draw draw) {
    const uint8_t* kinds = f.kinds.get() + ptrdiff_t(a.top) * f.w + a.left;
    const IndexedRow* rows = f.rows.data();
    for (int r = a.top; r < a.bottom; ++r, kinds += f.w) {
        if (rows[r].checked != generation) check_row<Cycle>(f, r);
        draw(r, kinds);
    }
}

// Finds or makes the index of a frame, or null for a frame too large to
// index; brings what it knows of the codes' extent up to this generation.
__attribute__((noinline)) FrameIndex* find_index(const uint8_t* rle, const uint16_t* list, const Area& a, int cycle) {
    if (size_t(a.w) * size_t(a.h) > kMaxIndexedPixels) return nullptr;
    if (!composing) ++generation;
    FrameIndex* f = frame_index(rle, list, a.w, a.h, cycle);
    if (f->measured != generation) {
        // The furthest row start is a code; four more bytes follow it.
        f->readable = size_t(*std::max_element(list, list + a.h)) + 5;
        f->measured = generation;
    }
    recent[recent_slot(list)] = f;
    return f;
}

// The index for a draw whose rows start at `left`, or null when walking from
// the row start is as cheap.
inline FrameIndex* index_for(const uint8_t* rle, const uint16_t* list, const Area& a, int cycle) {
    if (a.left < kIndexFrom) return nullptr;
    FrameIndex* f = recent[recent_slot(list)];
    if (f && composing && f->measured == generation && same_frame(f, rle, list, a.w, a.h, cycle)) return f;
    return find_index(rle, list, a, cycle);
}

// ---- rows drawn by their kinds --------------------------------------------------------
// d, s and k are the first frame-buffer pixel, source pixel and kind of the
// row's drawn span.

// FFFF where the kind byte is FF, 0 where it is 0.
inline u16x8 covered8(const uint8_t* k) {
    u8x8 v;
    std::memcpy(&v, k, sizeof v);
    return (u16x8)__builtin_shufflevector(v, v, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
}

void row16_kinds(uint16_t* __restrict d, const uint16_t* s, const uint8_t* k, int n, int alpha) {
    int i = 0;
    if (alpha == 32) {
        i = each8_again(d, n, [&](int j) {
            const u16x8 m = covered8(k + j);
            return (load8(d + j) & ~m) | (load8(s + j) & m);
        });
        for (; i < n; ++i)
            if (k[i]) d[i] = s[i];
        return;
    }
    if (vector_weight(alpha)) {
        const u16x8 weight = splat(uint16_t(alpha));
        i = each8(d, n, [&](int j) { return blend8(load8(s + j), load8(d + j), covered8(k + j) & weight); });
    }
    for (; i < n; ++i)
        if (k[i]) d[i] = kz_blend(s[i], d[i], uint32_t(alpha));
}

void row8_kinds(uint16_t* __restrict d, const uint8_t* s, const uint8_t* k, int n, const uint16_t* palette,
                int alpha) {
    int i = 0;
    if (alpha == 32) {
        i = each8_again(d, n, [&](int j) {
            const u16x8 m = covered8(k + j);
            return (load8(d + j) & ~m) | (lookup8<1>(s + j, palette) & m);
        });
        for (; i < n; ++i)
            if (k[i]) d[i] = palette[s[i]];
        return;
    }
    if (vector_weight(alpha)) {
        const u16x8 weight = splat(uint16_t(alpha));
        i = each8(d, n, [&](int j) {
            return blend8(lookup8<1>(s + j, palette), load8(d + j), covered8(k + j) & weight);
        });
    }
    for (; i < n; ++i)
        if (k[i]) d[i] = kz_blend(palette[s[i]], d[i], uint32_t(alpha));
}

// Depth 3: blend pixels weigh their alpha byte (scaled by the opacity), solid
// ones the opacity; the plane is read only where a blend run covers it.
void row24_kinds(uint16_t* __restrict d, const uint16_t* s, const uint8_t* a, const uint8_t* k, int n, int alpha) {
    int i = 0;
    if (vector_weight(alpha) && a) {
        const u16x8 global = splat(uint16_t(alpha));
        i = each8(d, n, [&](int j) {
            const u16x8 kind = widen8<1>(k + j);
            u16x8 own = widen8<1>(a + j);
            if (alpha != 32) own = (own * global) >> 5;
            const u16x8 weight = ((u16x8)(kind == 1) & own) | ((u16x8)(kind == 2) & global);
            return blend8(load8(s + j), load8(d + j), weight);
        });
    }
    for (; i < n; ++i) {
        if (k[i] == 1)
            d[i] = kz_blend(s[i], d[i], alpha == 32 ? a[i] : uint32_t(int64_t(a[i]) * alpha >> 5));
        else if (k[i] == 2)
            d[i] = alpha == 32 ? s[i] : kz_blend(s[i], d[i], uint32_t(alpha));
    }
}

// Walks one row's codes between left and right and calls draw(column, count)
// for each visible part of a run.
template <typename Draw>
inline void walk_runs(Seek s, int left, int right, Draw draw) {
    int pos = s.pos;
    const uint8_t* code = s.code;
    int n;
    if (s.kind == 0) {
        n = *code++;
    } else {  // a run straddles the left edge: draw its remainder
        n = pos - left;
        pos = left;
    }
    while (pos < right) {
        draw(pos, n < right - pos ? n : right - pos);
        pos += n;
        int skip = code[0];
        n = code[1];
        code += 2;
        pos += skip;
    }
}

}  // namespace

void kz_rlecompose(bool on) {
    composing = on;
    ++generation;
}

void kz_rlechanged() { ++generation; }

void kz_rleforget(const uint8_t* rle) {
    std::erase_if(indexed, [rle](const std::unique_ptr<FrameIndex>& f) { return !rle || f->rle == rle; });
    forget_recent();
}

namespace {

__attribute__((noinline)) void kinds16(FrameIndex& f, const Area& a, const uint16_t* pixels, int alpha) {
    auto rows = [&](int weight) {
        each_kinds_row<2>(f, a, [&](int r, const uint8_t* k) {
            row16_kinds(a.screen(r, a.left), pixels + ptrdiff_t(r) * a.w + a.left, k, a.right - a.left, weight);
        });
    };
    if (alpha == 32)
        rows(32);  // keyed copies, the usual case, apart
    else
        rows(alpha);
}

// Every visible run of a skip/run frame, walked from each row's start:
// run(frame-buffer pixel, pixel offset of the run in the frame, count).
template <typename Run>
inline void each_run(const Area& a, const uint8_t* rle, const uint16_t* rlelist, Run run) {
    for (int r = a.top; r < a.bottom; ++r) {
        uint16_t* screen = a.screen(r, a.left);
        const ptrdiff_t row = ptrdiff_t(r) * a.w;
        const Seek at = row_start(rle + rlelist[r]);
        // Unclipped on the left (the usual case) there is nothing to skip.
        walk_runs(a.left > 0 ? seek_on<2>(at, a.left) : at, a.left, a.right,
                  [&](int c, int n) { run(screen + (c - a.left), row + c, n); });
    }
}

}  // namespace

void KZ_Copy8bitRLE(const uint8_t* pixels, const uint16_t* palette, const uint8_t* rle, const uint16_t* rlelist,
                    int w, int h, int x, int y, int alpha) {
    Area a = clip(x, y, w, h);
    if (a.empty()) return;
    if (FrameIndex* index = index_for(rle, rlelist, a, 2)) {
        each_kinds_row<2>(*index, a, [&](int r, const uint8_t* k) {
            row8_kinds(a.screen(r, a.left), pixels + ptrdiff_t(r) * a.w + a.left, k, a.right - a.left, palette, alpha);
        });
    } else if (alpha == 32) {
        // A sprite's runs are mostly short: those are copied here, without a
        // call, two pixels a step.
        each_run(a, rle, rlelist, [&](uint16_t* d, ptrdiff_t at, int n) {
            const uint8_t* s = pixels + at;
            if (n >= 16) return row8_plain(d, s, n, palette, 32);
            int i = 0;
            for (; i + 2 <= n; i += 2) {
                const uint16_t p0 = palette[s[i]], p1 = palette[s[i + 1]];
                d[i] = p0;
                d[i + 1] = p1;
            }
            if (i < n) d[i] = palette[s[i]];
        });
    } else {
        each_run(a, rle, rlelist,
                 [&](uint16_t* d, ptrdiff_t at, int n) { row8_plain(d, pixels + at, n, palette, alpha); });
    }
}

void KZ_Copy16bitRLE(const uint16_t* pixels, const uint8_t* rle, const uint16_t* rlelist, int w, int h, int x,
                     int y, int alpha) {
    Area a = clip(x, y, w, h);
    if (a.empty()) return;
    if (FrameIndex* index = index_for(rle, rlelist, a, 2)) {
        kinds16(*index, a, pixels, alpha);
    } else if (alpha == 32) {
        each_run(a, rle, rlelist, [&](uint16_t* d, ptrdiff_t at, int n) { copy16(d, pixels + at, n); });
    } else {
        each_run(a, rle, rlelist, [&](uint16_t* d, ptrdiff_t at, int n) { row16_plain(d, pixels + at, n, alpha); });
    }
}

// Depth 3: skip, blend run, solid run, repeated; any count may be 0. Blend runs
// weigh each pixel by its alpha byte; solid runs are copied (or blended with
// the global opacity). Up to three bytes past the row are read.
void KZ_Copy24bitRLE(const uint16_t* pixels, const uint8_t* rle, const uint16_t* rlelist, int w, int h, int x,
                     int y, int alpha) {
    Area a = clip(x, y, w, h);
    if (a.empty()) return;
    const uint8_t* plane = alphalayer;
    if (FrameIndex* index = index_for(rle, rlelist, a, 3)) {
        each_kinds_row<3>(*index, a, [&](int r, const uint8_t* k) {
            const ptrdiff_t at = ptrdiff_t(r) * a.w + a.left;
            row24_kinds(a.screen(r, a.left), pixels + at, plane ? plane + at : nullptr, k, a.right - a.left, alpha);
        });
        return;
    }
    for (int r = a.top; r < a.bottom; ++r) {
        ptrdiff_t at = ptrdiff_t(r) * a.w;
        const uint16_t* row = pixels + at;
        const uint8_t* weights = plane + at;
        int left = a.left, right = a.right;
        // Screen pixel of image column c: screen[c - left].
        uint16_t* screen = a.screen(r, left);

        const Seek s = seek_on<3>(row_start(rle + rlelist[r]), left);
        const uint8_t* code = s.code;
        int pos = s.pos;
        int n;  // length of the blend run starting at pos
        if (s.kind == 0) {
            n = *code++;
        } else if (s.kind == 1) {
            n = pos - left;
            pos = left;
        } else {
            int end = pos < right ? pos : right;
            row16_plain(screen, row + left, end - left, alpha);
            pos += code[0];
            n = code[1];
            code += 2;
        }
        while (pos < right) {
            int cut = n < right - pos ? n : right - pos;
            row24<1>(screen + (pos - left), row + pos, weights + pos, cut, alpha);
            pos += n;
            int m = *code++;
            if (pos < right) row16_plain(screen + (pos - left), row + pos, m < right - pos ? m : right - pos, alpha);
            pos += m;
            pos += code[0];
            n = code[1];
            code += 2;
        }
    }
}

// ---- letter blitters -------------------------------------------------------------
//
// Glyph masks hold FFFF where there is ink and 0 elsewhere. Opaque letters
// rewrite every visible pixel as (d & ~m) | (s & m); blended ones change only
// pixels under ink.

namespace {

// Colours: the glyph has a colour plane read at colours[i]; otherwise every
// pixel takes the ink colour.
template <bool Colours>
void letter_row(uint16_t* __restrict d, const uint16_t* colours, uint16_t ink, const uint16_t* mask, int n,
                int alpha) {
    auto colour = [&](int k) { return Colours ? colours[k] : ink; };
    auto colour8 = [&](int k) { return Colours ? load8(colours + k) : splat(ink); };
    int i = 0;
    if (alpha == 32) {
        i = each8(d, n, [&](int k) {
            u16x8 m = load8(mask + k);
            return (load8(d + k) & ~m) | (colour8(k) & m);
        });
        for (; i < n; ++i) d[i] = uint16_t((d[i] & ~mask[i]) | (colour(i) & mask[i]));
        return;
    }
    if (vector_weight(alpha)) {
        u16x8 weight = splat(uint16_t(alpha));
        i = each8(d, n, [&](int k) {
            return blend8(colour8(k), load8(d + k), (u16x8)(load8(mask + k) != 0) & weight);
        });
    }
    for (; i < n; ++i)
        if (mask[i]) d[i] = kz_blend(colour(i), d[i], uint32_t(alpha));
}

}  // namespace

void KZ_CopyPlainLetter(const uint16_t* mask, uint16_t color, int w, int h, int x, int y, int alpha) {
    Area a = clip(x, y, w, h);
    if (a.empty()) return;
    int n = a.right - a.left;
    for (int r = a.top; r < a.bottom; ++r)
        letter_row<false>(a.screen(r, a.left), nullptr, color, mask + ptrdiff_t(r) * a.w + a.left, n, alpha);
}

void KZ_CopyLetter(const uint16_t* glyph, int /*ignored*/, int w, int h, int x, int y, int alpha) {
    Area a = clip(x, y, w, h);
    if (a.empty()) return;
    const uint16_t* mask = glyph + ptrdiff_t(a.w) * a.h;
    int n = a.right - a.left;
    for (int r = a.top; r < a.bottom; ++r) {
        ptrdiff_t at = ptrdiff_t(r) * a.w + a.left;
        letter_row<true>(a.screen(r, a.left), glyph + at, 0, mask + at, n, alpha);
    }
}
