// Fonts cut from a GIF picture: a grid of square cells, one glyph per code.
#include <algorithm>
#include <memory>
#include <new>

#include "ZAriz.h"
#include "kz_internal.h"

namespace {

// The part of the picture the fonts read: out-of-picture pixels have no ink.
struct Sheet {
    const uint16_t* pixels;
    int w, h;
    bool ink(int x, int y) const { return x < w && y < h && pixels[y * w + x] != kz_transpcolor; }
};

}  // namespace

void KZ_SetTextFontGif(uint8_t font, const uint8_t* gif, size_t size) {
    if (!gif || size < 10) return;
    const int W = gif[6] | (gif[7] << 8);
    const int H = gif[8] | (gif[9] << 8);
    const int cw = W >> 5;
    // The decoder refuses larger sheets: refuse them before making room for one.
    if (W > KZ_GIF_MAXSIDE || H > KZ_GIF_MAXSIDE) return;

    // Every block is checked, so that a failed allocation makes no font and
    // leaves the one the number held.
    const size_t area = size_t(W) * size_t(H);
    std::unique_ptr<uint16_t[]> picture(new (std::nothrow) uint16_t[area]);
    std::unique_ptr<uint8_t[]> widths(new (std::nothrow) uint8_t[256]());
    std::unique_ptr<uint32_t[]> starts(new (std::nothrow) uint32_t[256]);
    std::unique_ptr<KZ_Font> record(new (std::nothrow) KZ_Font);
    if (!picture || !widths || !starts || !record) return;
    // Parts of the sheet the image does not cover stay transparent.
    std::fill_n(picture.get(), area, kz_transpcolor);
    if (DecodeGif(gif, size, picture.get(), nullptr, 1, int16_t(W)) != 0) return;
    const Sheet sheet{picture.get(), W, H};

    // Cells row by row; the width table has room for 256 codes only.
    const int perRow = cw ? (W + cw - 1) / cw : 0;
    const int rows = cw ? (H + cw - 1) / cw : 0;
    const int cells = std::min(perRow * rows, 256);
    auto cellLeft = [&](int n) { return (n % perRow) * cw; };
    auto cellTop = [&](int n) { return (n / perRow) * cw; };

    // One height for the font: the lowest row with ink in any cell.
    int height = 0;
    for (int r = cw - 1; r >= 1 && height == 0; r--) {
        for (int n = 0; n < cells && height == 0; n++) {
            for (int i = 0; i < cw; i++) {
                if (sheet.ink(cellLeft(n) + i, cellTop(n) + r)) {
                    height = r + 1;
                    break;
                }
            }
        }
    }

    for (int n = 0; n < cells; n++) {
        for (int i = cw - 1; i >= 0 && widths[n] == 0; i--) {
            for (int j = 0; j < cw; j++) {
                if (sheet.ink(cellLeft(n) + i, cellTop(n) + j)) {
                    widths[n] = uint8_t(i + 1);
                    break;
                }
            }
        }
    }
    std::fill_n(widths.get(), 32, uint8_t(0));
    widths[32] = widths[33];  // an empty cell: the space borrows the width of '!'

    const uint8_t h = uint8_t(height);
    size_t total = 0;
    for (int n = 0; n < 256; n++) total += size_t(2) * widths[n] * h;
    std::unique_ptr<uint16_t[]> glyphs(new (std::nothrow) uint16_t[total]);
    if (!glyphs) return;

    // Each glyph: its colour pixels, then as many mask values.
    uint32_t p = 0;
    for (int n = 0; n < 256; n++) {
        starts[n] = p;
        const int w = widths[n];
        if (w == 0 || h == 0) continue;
        uint16_t* colour = glyphs.get() + p;
        uint16_t* mask = colour + w * h;
        for (int j = 0; j < h; j++) {
            for (int i = 0; i < w; i++) {
                const int x = cellLeft(n) + i, y = cellTop(n) + j;
                const bool ink = sheet.ink(x, y);
                colour[j * w + i] = (x < W && y < H) ? picture[size_t(y) * W + x] : kz_transpcolor;
                mask[j * w + i] = ink ? 0xFFFF : 0;
            }
        }
        p += uint32_t(2 * w * h);
    }

    kz_releasefont(font);
    record->Font = glyphs.release();
    record->LetterStart = starts.release();
    record->LetterWidth = widths.release();
    record->height = h;
    kz_fonts[font] = record.release();
}
