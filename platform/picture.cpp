// Writing the last shown picture to a file: PNG (stored, uncompressed deflate
// blocks, so no compressor is needed) or BMP (24-bit).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/display.h"

namespace zp {
namespace {

constexpr int W = KZ_SCREEN_W;
constexpr int H = KZ_SCREEN_H;

// Bitwise CRC-32 with the reflected polynomial, as PNG chunks need; `0u - (crc & 1)` is all ones
// when the low bit is set and zero otherwise, so the polynomial is applied without a branch.
// Passing an earlier result as `crc` continues that sum.
uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; i++) {
        crc ^= data[i];
        for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Big-endian, as PNG lengths, sizes and checksums are written.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

// The length counts only the data, and the CRC covers the type and the data but not the length,
// hence `start` is taken after the length.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

// Each of the 320 scanlines is a filter byte 0 and then 240 RGB triples: 721 bytes a row, 230,720
// bytes in all.
std::vector<uint8_t> png(const uint16_t* pixels) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < H; y++) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < W; x++) {
            const Rgb888 c = rgb888(pixels[y * W + x]);
            raw.insert(raw.end(), {c.r, c.g, c.b});
        }
    }
    // zlib header: deflate with a 32K window, 0x7801 being a multiple of 31 as the header check
    // requires.
    std::vector<uint8_t> z = {0x78, 0x01};
    // Adler-32 of the uncompressed bytes, with `a` starting at 1; it goes after the deflate data.
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // Stored blocks hold at most 65535 bytes, so 230,720 bytes become three full blocks and a last
    // one of 34,115. Each block has a header byte (BFINAL bit, type 00), then LEN and its
    // complement NLEN, both little-endian.
    for (size_t pos = 0; pos < raw.size();) {
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
        pos += n;
    }
    // Adler-32 is stored big-endian, `b` in the high half.
    put32(z, (b << 16) | a);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, W);
    put32(ihdr, H);
    // Bit depth 8, colour type 2 (RGB), then default compression and filter, no interlace.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

// 720-byte rows are already a multiple of 4, so no row padding is written; the file is 54 +
// 230,400 = 230,454 bytes.
std::vector<uint8_t> bmp(const uint16_t* pixels) {
    const uint32_t row = W * 3, size = 54 + row * H;
    std::vector<uint8_t> out(54, 0);
    auto le32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) out[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    le32(2, size);
    // Pixel data starts right after the 14-byte file header and the 40-byte info header;
    // compression stays 0 from the zero fill.
    le32(10, 54);
    le32(14, 40);
    le32(18, W);
    le32(22, H);
    out[26] = 1;
    out[28] = 24;
    le32(34, row * H);
    // A positive height means bottom-up rows, so the last picture row is written first, each pixel
    // as B, G, R.
    for (int y = H - 1; y >= 0; y--)
        for (int x = 0; x < W; x++) {
            const Rgb888 c = rgb888(pixels[y * W + x]);
            out.insert(out.end(), {c.b, c.g, c.r});
        }
    return out;
}

}  // namespace

constexpr uint64_t FNV_OFFSET = 0xCBF29CE484222325u;
constexpr uint64_t FNV_PRIME = 0x100000001B3u;

uint64_t fnv1a64(const void* data, size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint64_t h = FNV_OFFSET;
    for (size_t i = 0; i < n; i++) h = (h ^ bytes[i]) * FNV_PRIME;
    return h;
}

// Equals fnv1a64 over the picture's bytes in little-endian order, so every machine gives the same
// value.
uint64_t picture_hash(const uint16_t* pixels) {
    // Low byte first whatever the machine's own byte order.
    uint64_t h = FNV_OFFSET;
    for (int i = 0; i < W * H; i++) {
        h = (h ^ (pixels[i] & 0xFFu)) * FNV_PRIME;
        h = (h ^ (pixels[i] >> 8)) * FNV_PRIME;
    }
    return h;
}

// False before the first paint, when `last_picture` is null.
bool save_picture(const char* path) {
    const uint16_t* pixels = last_picture();
    if (!pixels || !path) return false;
    std::string name = path;
    // The option accepts the ending in any case (shot.Png): so must the choice.
    const bool is_png = name.size() >= 4 && std::equal(name.end() - 4, name.end(), ".png", [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
    });
    std::vector<uint8_t> data = is_png ? png(pixels) : bmp(pixels);
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose is checked too, as buffered write errors may surface only when the file is closed.
    return fclose(f) == 0 && ok;
}

namespace {

// A row goes through the table into a scratch row, then each pixel is
// repeated S times; with S fixed the repetition is plain vector shuffles and
// stores. The other rows of the pixel are copies of the first.
template <int S>
void scale_rows(const uint16_t* pixels, const uint32_t* lut, uint8_t* out, ptrdiff_t pitch) {
    const size_t bytes = size_t(W) * S * sizeof(uint32_t);
    for (int y = 0; y < H; y++) {
        // Each picture row fills S output lines; `pitch` is the distance between output lines in
        // bytes.
        uint8_t* line = out + ptrdiff_t(y) * S * pitch;
        const uint16_t* from = pixels + y * W;
        if constexpr (S == 1) {
            auto* to = reinterpret_cast<uint32_t*>(line);
            for (int x = 0; x < W; x++) to[x] = lut[from[x]];
        } else {
            // On the stack: at S = 8 the scaled row is 1,920 words, 7,680 bytes.
            uint32_t once[W], row[W * S];
            for (int x = 0; x < W; x++) once[x] = lut[from[x]];
            for (int x = 0; x < W; x++)
                for (int k = 0; k < S; k++) row[x * S + k] = once[x];
            for (int k = 0; k < S; k++) std::memcpy(line + k * pitch, row, bytes);
        }
    }
}

// Scales above 8 share one heap row, filled pixel by pixel and then copied to each of its `scale`
// lines.
void scale_any(const uint16_t* pixels, const uint32_t* lut, uint8_t* out, ptrdiff_t pitch, int scale) {
    const size_t bytes = size_t(W) * size_t(scale) * sizeof(uint32_t);
    std::vector<uint32_t> row(size_t(W) * size_t(scale));
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) std::fill_n(row.data() + size_t(x) * size_t(scale), scale, lut[pixels[y * W + x]]);
        for (int k = 0; k < scale; k++) std::memcpy(out + (ptrdiff_t(y) * scale + k) * pitch, row.data(), bytes);
    }
}

}  // namespace

// `out` is the picture's top-left corner in a 4-byte-per-pixel surface, which must have room for
// W·scale by H·scale pixels.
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
