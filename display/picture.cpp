// The shown picture: its fingerprint, and the picture scaled for a window.
#include "display/picture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zp {
namespace {

constexpr int W = KZ_SCREEN_W;
constexpr int H = KZ_SCREEN_H;

}  // namespace

constexpr uint64_t FNV_OFFSET = 0xCBF29CE484222325u;
constexpr uint64_t FNV_PRIME = 0x100000001B3u;

uint64_t fnv1a64(const void* data, size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint64_t h = FNV_OFFSET;
    for (size_t i = 0; i < n; i++) h = (h ^ bytes[i]) * FNV_PRIME;
    return h;
}

uint64_t picture_hash(const uint16_t* pixels) {
    // Low byte first whatever the machine's own byte order.
    uint64_t h = FNV_OFFSET;
    for (int i = 0; i < W * H; i++) {
        h = (h ^ (pixels[i] & 0xFFu)) * FNV_PRIME;
        h = (h ^ (pixels[i] >> 8)) * FNV_PRIME;
    }
    return h;
}

namespace {

// A row goes through the table into a scratch row, then each pixel is
// repeated S times; with S fixed the repetition is plain vector shuffles and
// stores. The other rows of the pixel are copies of the first.
template <int S>
void scale_rows(const uint16_t* pixels, const uint32_t* lut, uint8_t* out, ptrdiff_t pitch) {
    const size_t bytes = size_t(W) * S * sizeof(uint32_t);
    for (int y = 0; y < H; y++) {
        uint8_t* line = out + ptrdiff_t(y) * S * pitch;
        const uint16_t* from = pixels + y * W;
        if constexpr (S == 1) {
            auto* to = reinterpret_cast<uint32_t*>(line);
            for (int x = 0; x < W; x++) to[x] = lut[from[x]];
        } else {
            uint32_t once[W], row[W * S];
            for (int x = 0; x < W; x++) once[x] = lut[from[x]];
            for (int x = 0; x < W; x++)
                for (int k = 0; k < S; k++) row[x * S + k] = once[x];
            for (int k = 0; k < S; k++) std::memcpy(line + k * pitch, row, bytes);
        }
    }
}

void scale_any(const uint16_t* pixels, const uint32_t* lut, uint8_t* out, ptrdiff_t pitch, int scale) {
    const size_t bytes = size_t(W) * size_t(scale) * sizeof(uint32_t);
    std::vector<uint32_t> row(size_t(W) * size_t(scale));
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) std::fill_n(row.data() + size_t(x) * size_t(scale), scale, lut[pixels[y * W + x]]);
        for (int k = 0; k < scale; k++) std::memcpy(out + (ptrdiff_t(y) * scale + k) * pitch, row.data(), bytes);
    }
}

}  // namespace

void scale_picture(const uint16_t* pixels, const uint32_t* lut, uint8_t* out, ptrdiff_t pitch, int scale) {
    switch (scale) {
    case 1: return scale_rows<1>(pixels, lut, out, pitch);
    case 2: return scale_rows<2>(pixels, lut, out, pitch);
    case 3: return scale_rows<3>(pixels, lut, out, pitch);
    case 4: return scale_rows<4>(pixels, lut, out, pitch);
    case 5: return scale_rows<5>(pixels, lut, out, pitch);
    case 6: return scale_rows<6>(pixels, lut, out, pitch);
    case 7: return scale_rows<7>(pixels, lut, out, pitch);
    case 8: return scale_rows<8>(pixels, lut, out, pitch);
    default: return scale_any(pixels, lut, out, pitch, scale);
    }
}

}  // namespace zp
