// Capture: the last shown picture written to a file, PNG (through libpng,
// compressed; the web build, which has no libpng, stores it uncompressed) or
// BMP (24-bit), and where the capture keys put their files.
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef ZARIZ_LIBPNG
#include <png.h>
#endif
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "display/picture.h"
#include "program/capture.h"
#include "program/output_file.h"
#include "program/saved_values.h"

namespace zp {
namespace {

constexpr int W = KZ_SCREEN_W;
constexpr int H = KZ_SCREEN_H;

// Expands each RGB565 pixel through rgb888 into three bytes, row by row, which is the layout both
// PNG writers take.
std::vector<uint8_t> rgb_rows(const uint16_t* pixels) {
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(W) * H * 3);
    for (int i = 0; i < W * H; i++) {
        const Rgb888 c = rgb888(pixels[i]);
        rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
    return rgb;
}

#ifdef ZARIZ_LIBPNG
// 8-bit RGB through libpng at its strongest compression; the title screen
// takes about 4 KB instead of the 230 KB of its raw rows.
std::vector<uint8_t> png(const uint16_t* pixels) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> rgb = rgb_rows(pixels);
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = writer ? png_create_info_struct(writer) : nullptr;
    if (!info) {
        png_destroy_write_struct(&writer, nullptr);
        return {};
    }
    // libpng reports an error by jumping back here. The structures are then freed, and the empty
    // vector tells save_picture that the writer failed.
    if (setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        return {};
    }
    // The encoded bytes are appended to `out` rather than sent to a file, so the whole PNG is in
    // memory before write_output_file.
    png_set_write_fn(
        writer, &out,
        [](png_structp w, png_bytep data, png_size_t n) {
            auto* to = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(w));
            to->insert(to->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(writer, info, W, H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(writer, 9);
    // These pointers point into `rgb`, which must outlive png_write_png.
    std::vector<png_bytep> rows(H);
    for (int y = 0; y < H; y++) rows[size_t(y)] = rgb.data() + size_t(y) * W * 3;
    png_set_rows(writer, info, rows.data());
    png_write_png(writer, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&writer, &info);
    return out;
}
#else
// The bitwise CRC-32 that ends each PNG chunk: reflected polynomial 0xEDB88320, inverted at start
// and end. 0u - (crc & 1) is all ones only when the low bit is set, so the polynomial is XORed in
// only then.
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

// Length, type, data, then the CRC of the type and data together; the length is left out of the
// CRC.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

// Without libpng (the web build): the rows stored in uncompressed deflate blocks.
std::vector<uint8_t> png(const uint16_t* pixels) {
    const std::vector<uint8_t> rgb = rgb_rows(pixels);
    std::vector<uint8_t> raw;
    for (int y = 0; y < H; y++) {
        // Each row begins with its filter-type byte; 0 leaves the row's bytes as they are.
        raw.push_back(0);  // no filter
        raw.insert(raw.end(), rgb.begin() + ptrdiff_t(y) * W * 3, rgb.begin() + ptrdiff_t(y + 1) * W * 3);
    }
    // zlib header for deflate with a 32 KB window and no dictionary; 0x7801 is 31 × 991, as the
    // header check requires.
    std::vector<uint8_t> z = {0x78, 0x01};
    // Adler-32 of the uncompressed stream, which zlib places after the deflate data. For the bytes
    // {0, 5}, a goes 1, 1, 6 and b goes 0, 1, 7, which gives 0x00070006.
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // Stored blocks of at most 65,535 bytes. Each block has a header byte in which only the last
    // block sets the final bit, then LEN and its complement NLEN, little-endian. For example,
    // 70,000 raw bytes make a block of 65,535 (LEN FF FF, NLEN 00 00) and a final block of 4,465.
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
    // Bit depth 8, colour type 2 (RGB), and compression, filter and interlace methods 0.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}
#endif

std::vector<uint8_t> bmp(const uint16_t* pixels) {
    // A 14-byte file header and a 40-byte info header come before the pixels; the fields left at 0
    // include the compression, meaning none.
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
    // Rows go from the bottom up, as a positive height means, and each pixel is stored blue,
    // green, red.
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
    // Only the libpng path can return nothing; a BMP always has its 54 header bytes.
    if (data.empty()) {
        if (why) *why = "the PNG writer failed";
        return false;
    }
    std::string ignored;
    // `why` may be null; the reason then goes into a string that is thrown away.
    return write_output_file(path, data.data(), data.size(), why ? *why : ignored);
}

namespace {

bool is_dir(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}


}  // namespace

std::string user_dirs_pictures(const std::string& file, const std::string& home) {
    // Read with stdio: a stream would bring the whole of the library's locale
    // support into the web page.
    FILE* in = fopen(file.c_str(), "r");
    std::string line, found;
    // A file that cannot be opened skips the loop and gives "". Each pass reads one line: a last
    // line without a newline is still read, and the empty tail after a final newline ends the
    // loop.
    for (int c = 0; in && c != EOF;) {
        line.clear();
        while ((c = fgetc(in)) != EOF && c != '\n') line += char(c);
        if (c == EOF && line.empty()) break;
        const size_t start = line.find_first_not_of(" \t");
        // 18 is the length of XDG_PICTURES_DIR=" including the opening quote; spaces and tabs may
        // come before it.
        if (start == std::string::npos || line.compare(start, 18, "XDG_PICTURES_DIR=\"") != 0) continue;
        const size_t open = start + 18, close = line.find('"', open);
        if (close == std::string::npos) continue;
        std::string value = line.substr(open, close - open);
        // $HOME counts only alone or before a slash. With home /home/u, "$HOME/Pics/" becomes
        // /home/u/Pics/, and its trailing slash is dropped below; "$HOMEX" is passed over.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            if (home.empty()) continue;
            value = home + value.substr(5);
        } else if (value.empty() || value[0] != '/') {
            continue;  // only $HOME/... or an absolute path is allowed
        }
        found = value;  // the last line that says it counts
    }
    if (in) fclose(in);
    while (found.size() > 1 && found.back() == '/') found.pop_back();
    return found;
}

std::string pictures_dir() {
    const char* pictures = getenv("XDG_PICTURES_DIR");
    if (pictures && is_dir(pictures)) return pictures;
#ifdef _WIN32
    if (std::string known = known_folder(KnownFolder::Pictures); is_dir(known)) return known;
#endif
    const char* home_env = getenv("HOME");
    // Only an absolute HOME or XDG_CONFIG_HOME is used; a relative one counts as unset.
    const std::string home = home_env && home_env[0] == '/' ? home_env : "";
    const char* config_env = getenv("XDG_CONFIG_HOME");
    const std::string config =
        config_env && config_env[0] == '/' ? config_env : home.empty() ? "" : home + "/.config";
    if (!config.empty())
        if (std::string dir = user_dirs_pictures(config + "/user-dirs.dirs", home); is_dir(dir)) return dir;
    if (is_dir(home + "/Pictures")) return home + "/Pictures";
    // An empty home fails is_dir, which leaves the current folder.
    if (is_dir(home)) return home;
    return ".";
}

std::string timestamped_file(const char* program, const char* extension) {
    std::string name_of_program = program;
    // Windows: zariz-..., not zariz.exe-...
    if (name_of_program.size() > 4) {
        std::string tail = name_of_program.substr(name_of_program.size() - 4);
        std::transform(tail.begin(), tail.end(), tail.begin(), [](char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
        if (tail == ".exe") name_of_program.resize(name_of_program.size() - 4);
    }
    const std::string dir = pictures_dir() + "/";
    std::string base = dir + name_of_program + "-" + local_time_stamp();
    std::string name = base + extension;
    struct stat st {};
    // Names already taken get -2, -3 and so on; the search stops at -999.
    for (int n = 2; stat(name.c_str(), &st) == 0 && n < 1000; n++) name = base + "-" + std::to_string(n) + extension;
    return name;
}

}  // namespace zp
