// Capture: the last shown picture written to a file, PNG (stored, uncompressed
// deflate blocks, so no compressor is needed) or BMP (24-bit), and the names
// the capture keys give their files.
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/picture.h"
#include "program/capture.h"
#include "program/output_file.h"

namespace zp {
namespace {

constexpr int W = KZ_SCREEN_W;
constexpr int H = KZ_SCREEN_H;

uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; i++) {
        crc ^= data[i];
        for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

std::vector<uint8_t> png(const uint16_t* pixels) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < H; y++) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < W; x++) {
            const Rgb888 c = rgb888(pixels[y * W + x]);
            raw.insert(raw.end(), {c.r, c.g, c.b});
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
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
    put32(z, (b << 16) | a);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, W);
    put32(ihdr, H);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

std::vector<uint8_t> bmp(const uint16_t* pixels) {
    const uint32_t row = W * 3, size = 54 + row * H;
    std::vector<uint8_t> out(54, 0);
    auto le32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) out[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    le32(2, size);
    le32(10, 54);
    le32(14, 40);
    le32(18, W);
    le32(22, H);
    out[26] = 1;
    out[28] = 24;
    le32(34, row * H);
    for (int y = H - 1; y >= 0; y--)
        for (int x = 0; x < W; x++) {
            const Rgb888 c = rgb888(pixels[y * W + x]);
            out.insert(out.end(), {c.b, c.g, c.r});
        }
    return out;
}

}  // namespace

bool save_picture(const char* path, std::string* why) {
    const uint16_t* pixels = last_picture();
    if (!pixels || !path) {
        if (why) *why = "no picture has been shown yet";
        return false;
    }
    std::string name = path;
    // The option accepts the ending in any case (shot.Png): so must the choice.
    const bool is_png = name.size() >= 4 && std::equal(name.end() - 4, name.end(), ".png", [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
    });
    std::vector<uint8_t> data = is_png ? png(pixels) : bmp(pixels);
    std::string ignored;
    return write_output_file(path, data.data(), data.size(), why ? *why : ignored);
}

std::string timestamped_file(const char* program, const char* extension) {
    const char* pictures = getenv("XDG_PICTURES_DIR");
    struct stat st {};
    std::string dir = pictures && *pictures && stat(pictures, &st) == 0 && S_ISDIR(st.st_mode)
                          ? std::string(pictures) + "/"
                          : std::string();
    std::string base = dir + program + "-" + local_time_stamp();
    std::string name = base + extension;
    for (int n = 2; stat(name.c_str(), &st) == 0 && n < 1000; n++) name = base + "-" + std::to_string(n) + extension;
    return name;
}

}  // namespace zp
