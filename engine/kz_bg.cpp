// Background layers: bitmaps and tile maps drawn between the sprites by priority.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kz_internal.h"

// Sixteen layer slots indexed by layer number; every function here indexes this array without a
// bounds check, so a layer argument must be below 16.
KZ_Bg kz_bg[16];
// When set, KZ_ShowBg calls this hook after drawing each layer that is active and has an opacity
// above 0.
void (*kz_dovecto)(uint8_t layer) = nullptr;

// Only an owned bitmap gives its blocks back. Its pixels are always freed, even those handed to
// KZ_BgLoadBitmapEx, so those must come from malloc. Its palette is freed only at depth 1, the one
// depth whose palette KZ_BgLoad8bitBitmap allocates. Text layers are reset; loaded bitmaps and
// tile maps leave their data with the caller.
void KZ_BgDelete(uint8_t layer) {
    KZ_Bg& bg = kz_bg[layer];
    if (bg.active) {
        if (bg.type == KZ_BG_OWNBITMAP) {
            free(bg.pixels);
            bg.pixels = nullptr;
            if (bg.depth == 1) {
                free(bg.palette);
                bg.palette = nullptr;
            }
        } else if (bg.type == KZ_BG_TEXT) {
            KZ_ResetTextBg(layer);
        }
    }
    bg.active = 0;
}

void KZ_ResetBg() {
    for (int layer = 0; layer < 16; layer++) KZ_BgDelete(uint8_t(layer));
}

// Clears the slot first, so reloading a layer frees what it owned. Priority starts as the layer
// number, and opacity starts at 32, the weight the blitters draw as fully opaque. Depth, size and
// the other fields are left for the caller to set.
KZ_Bg& kz_newlayer(uint8_t layer, uint8_t type) {
    KZ_BgDelete(layer);
    KZ_Bg& bg = kz_bg[layer];
    bg.active = 1;
    bg.type = type;
    bg.prio = layer;
    bg.alpha = 32;
    bg.scrollx = bg.scrolly = 0;
    return bg;
}

// description holds type, depth, width and height. For a bitmap, entry 4 is full; for a tile map,
// entries 4 and 5 are the tile width and height. Example: a 320x240 map of 16x16 tiles gives mapw
// 20 and maph 15.
void KZ_BgLoadEx(uint8_t layer, const int32_t* description, void* data, uint32_t* map, uint16_t* palette) {
    KZ_Bg& bg = kz_newlayer(layer, uint8_t(description[0]));
    bg.depth = uint8_t(description[1]);
    bg.width = description[2];
    bg.height = description[3];
    bg.palette = palette;
    bg.map = map;
    bg.pixels = data;
    if (bg.type == KZ_BG_BITMAP) {
        bg.full = uint8_t(description[4]);
    } else if (bg.type == KZ_BG_TILES) {
        bg.tilew = description[4];
        bg.tileh = description[5];
        // A tile size of 0 would divide by zero; such a layer has no cells.
        bg.mapw = bg.tilew ? bg.width / bg.tilew : 0;
        bg.maph = bg.tileh ? bg.height / bg.tileh : 0;
        // Only palette slot 0 is filled here; map entries can name slots 0 to 15.
        bg.palettes[0] = palette;
        bg.full = 0;
    }
    // Window 0 is the clipping window KZ_ShowBg selects for this layer.
    bg.window = 0;
}

// The two kinds of layer-owned bitmap.
static void own_bitmap(uint8_t layer, uint8_t depth, void* pixels, uint16_t* palette, int16_t w, int16_t h,
                       uint8_t full) {
    KZ_Bg& bg = kz_newlayer(layer, KZ_BG_OWNBITMAP);
    bg.window = 0;
    bg.depth = depth;
    bg.width = w;
    bg.height = h;
    bg.pixels = pixels;
    bg.palette = palette;
    bg.map = nullptr;
    bg.full = full;
}

// Depth 2 is plain 16-bit; depth 3 adds an alpha plane that KZ_ShowBg reads right after the colour
// pixels.
void KZ_BgLoadBitmapEx(uint8_t layer, uint16_t* pixels, int16_t w, int16_t h, uint8_t full, uint8_t alphaplane) {
    own_bitmap(layer, uint8_t(2 + alphaplane), pixels, nullptr, w, h, full);
}

void KZ_BgLoadBitmap(uint8_t layer, int16_t w, int16_t h, uint8_t full) {
    // Negative sizes count as 0, and an empty picture still gets a 1-byte block, so the layer
    // always has one to free. Only a layer without full is filled with kz_bgcolor.
    size_t count = size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0);
    auto* pixels = static_cast<uint16_t*>(malloc(count ? count * 2 : 1));
    if (!full)
        for (size_t i = 0; i < count; i++) pixels[i] = kz_bgcolor;
    KZ_BgLoadBitmapEx(layer, pixels, w, h, full, 0);
}

void KZ_BgLoad8bitBitmap(uint8_t layer, int16_t w, int16_t h, uint8_t full) {
    // The old layer goes before the new blocks are taken.
    KZ_BgDelete(layer);
    size_t count = size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0);
    // 256 entries, one per 8-bit index, all starting at 0.
    auto* palette = static_cast<uint16_t*>(calloc(256, sizeof(uint16_t)));
    // Cleared to index 0: a new picture without full is wholly transparent.
    void* pixels = calloc(count ? count : 1, 1);
    own_bitmap(layer, 1, pixels, palette, w, h, full);
}

void KZ_BgCopyBitmap(uint8_t layer, const uint16_t* source) {
    KZ_Bg& bg = kz_bg[layer];
    // Copies width x height 16-bit pixels; at depth 3 the alpha plane after them is left as it
    // was.
    memcpy(bg.pixels, source, size_t(bg.width) * size_t(bg.height) * 2);
}

void KZ_BgScrollXY(uint8_t layer, int32_t x, int32_t y) {
    kz_bg[layer].scrollx = x;
    kz_bg[layer].scrolly = y;
}

// No bounds check, so x and y must lie inside a 16-bit bitmap. A weight of 32 writes the colour
// and 0 keeps the pixel.
void KZ_BgSetPixelAlpha(uint8_t layer, int16_t x, int16_t y, uint16_t color, int alpha) {
    KZ_Bg& bg = kz_bg[layer];
    uint16_t* p = static_cast<uint16_t*>(bg.pixels) + (ptrdiff_t(y) * bg.width + x);
    *p = kz_blend(color, *p, uint32_t(alpha));
}

// Map entries: bits 0-11 give the tile number, a cell with bits 0-23 all clear is skipped, bits 25
// and 26 flip the tile, and bits 27-30 pick the palette. Each tile is a flag byte followed by tw x
// th indices.
void KZ_ShowTileBg(uint8_t layer) {
    const KZ_Bg& bg = kz_bg[layer];
    const int tw = bg.tilew, th = bg.tileh;
    if (tw <= 0 || th <= 0) return;  // no tile size, no cells
    const int cols = bg.width / tw;
    const int rows = bg.height / th;

    // Only the range of cells that can reach the screen; 64-bit so any scroll is defined.
    const int64_t sx = bg.scrollx, sy = bg.scrolly;
    // Example: th 16, sy -40, height 240 (15 rows). firstRow is 40/16 = 2, whose top lands at -8;
    // endRow is min(295/16 = 18, 15) = 15.
    const int firstRow = int(std::max<int64_t>(0, -sy / th));
    const int endRow = int(std::min<int64_t>((th + int64_t(bg.height) - sy - 1) / th, rows));
    const int firstCol = int(std::max<int64_t>(0, -sx / tw));
    const int endCol = int(std::min<int64_t>((int64_t(bg.width) - sx) / tw, cols));

    const auto* tiles = static_cast<const uint8_t*>(bg.pixels);
    const size_t tileBytes = size_t(tw) * size_t(th) + 1;  // flag byte, then the indices
    for (int r = firstRow; r < endRow; r++) {
        const uint32_t* row = bg.map + size_t(r) * size_t(cols);
        const int y = int(r * int64_t(th) + sy);
        for (int c = firstCol; c < endCol; c++) {
            const uint32_t e = row[c];
            if ((e & 0xFFFFFF) == 0) continue;
            const uint8_t* tile = tiles + (e & 0xFFF) * tileBytes;
            const uint16_t* palette = bg.palettes[(e >> 27) & 0xF];
            const int8_t flipx = int8_t((e >> 25) & 1);
            const int8_t flipy = int8_t((e >> 26) & 1);
            const int x = int(c * int64_t(tw) + sx);
            // A flag of 1 on an unflipped tile takes the plain copy, which draws index 0 as well.
            // Every other tile goes through the keyed copy.
            if (tile[0] == 1 && !flipx && !flipy)
                KZ_Copy8bitFastCopy(tile + 1, palette, tw, th, x, y, bg.alpha);
            else
                KZ_Copy8bitToScreen(tile + 1, palette, tw, th, x, y, bg.alpha, flipx, flipy);
        }
    }
}

void KZ_ShowBg(uint8_t layer) {
    const KZ_Bg& bg = kz_bg[layer];
    // Inactive or fully transparent layers draw nothing and skip the hook.
    if (bg.active != 1 || bg.alpha <= 0) return;
    kz_curwindow = bg.window;
    // With no current sprite, clipping uses the window alone.
    kz_cursprite = -1;  // layers draw without any sprite's source rectangle

    switch (bg.type) {
        case KZ_BG_BITMAP:
        case KZ_BG_OWNBITMAP: {
            const int x = bg.scrollx, y = bg.scrolly;
            switch (bg.depth) {
                case 1: {
                    const auto* pixels = static_cast<const uint8_t*>(bg.pixels);
                    // full picks the copies that treat no pixel as transparent.
                    if (bg.full)
                        KZ_Copy8bitFastCopy(pixels, bg.palette, bg.width, bg.height, x, y, bg.alpha);
                    else
                        KZ_Copy8bitToScreen(pixels, bg.palette, bg.width, bg.height, x, y, bg.alpha, 0, 0);
                    break;
                }
                case 2: {
                    const auto* pixels = static_cast<const uint16_t*>(bg.pixels);
                    if (bg.full)
                        KZ_Copy16bitFastCopy(pixels, bg.width, bg.height, x, y, bg.alpha);
                    else
                        KZ_Copy16bitToScreen(pixels, bg.width, bg.height, x, y, bg.alpha, 0, 0);
                    break;
                }
                case 3: {
                    const auto* pixels = static_cast<const uint16_t*>(bg.pixels);
                    // The alpha plane follows the colour pixels.
                    alphalayer = reinterpret_cast<uint8_t*>(const_cast<uint16_t*>(pixels) +
                                                            size_t(bg.width) * size_t(bg.height));
                    KZ_Copy24bitToScreen(pixels, bg.width, bg.height, x, y, bg.alpha);
                    break;
                }
                default:
                    break;
            }
            break;
        }
        case KZ_BG_TILES:
            KZ_ShowTileBg(layer);
            break;
        case KZ_BG_TEXT:
            KZ_ShowTextBg(layer);
            break;
        default:
            break;
    }
    if (kz_dovecto) {
        kz_dovecto(layer);
        // Bumping the generation makes indexed run-length rows be compared with their codes again
        // before they are drawn.
        kz_rlechanged();  // the hook may have changed any picture
    }
}
