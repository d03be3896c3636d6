// The picture a display shows: the last one, its fingerprint, its colours in
// 8 bits a channel, and the picture scaled for a window.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kz_types.h"

namespace zp {

// The last picture shown in the window (KZ_SCREEN_W x KZ_SCREEN_H RGB565), or
// null before the first paint (display.cpp).
const uint16_t* last_picture();

// 64-bit FNV-1a of bytes, and of a 240 x 320 picture taken as its 153,600
// bytes, little-endian RGB565 row by row: the fingerprint --hash prints, the
// same on every platform.
uint64_t fnv1a64(const void* data, size_t n);
uint64_t picture_hash(const uint16_t* pixels);

// The one RGB565 to RGB888 expansion (every channel scaled to 0..255, rounded
// down), for the window and for the picture files alike.
struct Rgb888 {
    uint8_t r, g, b;
};
constexpr Rgb888 rgb888(uint16_t p) {
    return {uint8_t(((p >> 11) & 31) * 255 / 31), uint8_t(((p >> 5) & 63) * 255 / 63), uint8_t((p & 31) * 255 / 31)};
}

// The picture at an integer scale, for the window: each pixel converted
// through `lut` (one 32-bit window pixel per RGB565 value) and repeated
// scale x scale times, into W * scale by H * scale pixels at `out`, rows
// `pitch` bytes apart.
void scale_picture(const uint16_t* pixels, const uint32_t* lut, uint8_t* out, ptrdiff_t pitch, int scale);

}  // namespace zp
