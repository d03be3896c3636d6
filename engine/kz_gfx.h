// Pictures for game authors: images made from pixels or read from PNG and GIF
// files, the size a text takes, and shapes drawn into the frame buffer.
//
// These calls sit beside the original's and check their arguments: each
// returns KZ_GFX_OK (0) or a negative KZ_GFX_E* code for what it refuses, and
// then changes nothing.
#ifndef KZ_GFX_H
#define KZ_GFX_H

#include <stddef.h>
#include <stdint.h>

#include "ZAriz.h"

enum {
    KZ_GFX_OK = 0,
    KZ_GFX_EARG = -1,      // a null pointer, a number or size out of its range
    KZ_GFX_EFORMAT = -2,   // neither a PNG nor a GIF file
    KZ_GFX_ECORRUPT = -3,  // a PNG or GIF cut short or damaged
    KZ_GFX_ETOOBIG = -4,   // beyond KZ_IMAGE_MAXSIDE or KZ_IMAGE_MAXPIXELS, run-length data past
                           // what a row offset can address, or no memory
    KZ_GFX_ECOLORS = -5,   // depth 1: more colours than a palette holds
    KZ_GFX_EFILE = -6,     // the file cannot be opened or read
};

// The largest image: a side of at most 4096 pixels, and 4 M pixels in all
// (every frame together), far more than a 240 x 320 screen needs.
#define KZ_IMAGE_MAXSIDE 4096
#define KZ_IMAGE_MAXPIXELS (1 << 22)
// The largest file KZ_LoadImageFile reads.
#define KZ_IMAGE_MAXFILE (64 << 20)

// ---------------------------------------------------------------------------
// Images
// ---------------------------------------------------------------------------

// The pixels given to KZ_MakeImage.
enum {
    KZ_PIXELS_RGB565 = 0,    // one uint16_t a pixel
    KZ_PIXELS_RGBA8888 = 1,  // four bytes a pixel: red, green, blue, opacity 0..255
};

// Makes an image record of `depth` 1, 2 or 3 from w x h pixels (frames
// stacked as for any image), with the run-length data the sprite blitters
// need: a record drawn like the ones KZ_GifToSprite makes, on every path.
//   RGB565:   pixels equal to `key` (0..0xFFFF) are transparent; -1: none are.
//   RGBA8888: `key` must be -1; the opacity byte decides (depth 3: weight
//             round(a * 32 / 255); depths 1 and 2: transparent below 128).
// Depth 1 gathers the colours into a palette in order of first use from
// index 1: at most 255 colours (index 0 is the transparent one, and the
// mirrored blitter leaves index 0 out even in a full image). Depth 2 stores
// transparent pixels as kz_transpcolor, and an opaque pixel of that colour
// with green's lowest bit flipped, so that mirrored and rotated draws agree
// with the others. An image with no transparent pixel is made `full`. The
// pixels are copied. *image is the new record on success, else null.
int KZ_MakeImage(KZ_Image** image, const void* pixels, int format, int w, int h, int depth, int32_t key);
// Reads a PNG (any kind libpng reads: palette, grey, RGB, with or without
// transparency, 1 to 16 bits, interlaced) or the first picture of a GIF over
// its logical screen (transparent where the picture does not reach and at its
// transparent index; no frame delay is played) from memory, and makes an
// image of `depth` from it as KZ_MakeImage does from RGBA pixels.
int KZ_LoadImage(KZ_Image** image, const void* data, size_t size, int depth);
// As KZ_LoadImage, from a file (at most KZ_IMAGE_MAXFILE bytes).
int KZ_LoadImageFile(KZ_Image** image, const char* path, int depth);
// Frees an image KZ_MakeImage or a loader made (KZ_GFX_EARG for any other
// pointer). Delete or re-image the sprites that show it first. Images not
// freed are freed when the engine shuts down.
int KZ_FreeImage(KZ_Image* image);

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

// A font's line height in pixels (fonts 0..4 are built in: 6, 8, 9, 12 and
// 14), or KZ_GFX_EARG for a number above 15 or a picture font not made.
int KZ_FontHeight(uint8_t font);
// The width and height `text` takes in `font`, laid out as a text slot lays
// it out in a box `boxwidth` pixels wide (0: no box, one line per '\n') with
// the same spacing and line spacing: the same words wrap at the same places,
// and "\n" starts a new line. Width is from the box's left edge to the right
// edge of the widest line's last letter; height from the first line's top to
// the last line's bottom (a text that ends in '\n' has an empty last line).
// "" is 0 x 0. KZ_GFX_EARG for a null pointer, a font as for KZ_FontHeight, a
// negative box, or a text longer than KZ_MAXLETTERS or taller than 32,767.
int KZ_TextSize(uint8_t font, const char* text, int16_t boxwidth, int8_t spacing, int8_t linespacing,
                int16_t* width, int16_t* height);

// ---------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------
//
// Drawn into kz_buffer at once, blended with the engine's blend at `alpha`
// 0..32 (0 draws nothing), inside clip window `window` (0..15) and the
// screen: what lies outside is cut off. Every pixel is drawn once, so a
// blended shape has no darker seams. Draw them where the frame is made (from
// kz_doframe below, or kz_dovecto after a layer), since each frame starts
// from kz_bgcolor.
// KZ_GFX_EARG for an alpha or window out of range, or a negative radius.

// A rectangle between two corners (inclusive, in either order), filled or its
// one-pixel outline.
int KZ_FillRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t color, int alpha, int window);
int KZ_DrawRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t color, int alpha, int window);
// A one-pixel line from (x1, y1) to (x2, y2), both ends drawn.
int KZ_DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t color, int alpha, int window);
// A disc of the pixels (x, y) with x * x + y * y <= r * r + r around the
// centre, or its outline (the disc's pixels with a neighbour outside it).
// Radius 0 is the centre pixel.
int KZ_FillCircle(int16_t cx, int16_t cy, int16_t r, uint16_t color, int alpha, int window);
int KZ_DrawCircle(int16_t cx, int16_t cy, int16_t r, uint16_t color, int alpha, int window);

// ---------------------------------------------------------------------------
// Drawing under and over the frame
// ---------------------------------------------------------------------------

// Called twice in every frame the engine composes, when set (null at start):
// with KZ_FRAME_UNDER once the frame is filled with kz_bgcolor, under every
// layer and sprite; with KZ_FRAME_OVER once everything at priority 0 is
// drawn, over every layer and sprite and just before a fade at priority 0
// (which tints it with the rest; a fade further back leaves it untinted, as
// it leaves priority 0). Draw from it; a sprite or layer it changes shows
// from the next frame.
enum {
    KZ_FRAME_UNDER = 0,
    KZ_FRAME_OVER = 1,
};
extern void (*kz_doframe)(int where);

#endif
