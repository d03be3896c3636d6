// Image records made from pixels, and read from PNG and GIF files (kz_gfx.h).
#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "kz_gfx.h"
#include "kz_internal.h"

namespace {

// Every record these calls made and nobody freed yet: KZ_FreeImage takes only
// these, and the shut-down frees what is left.
std::vector<KZ_Image*> made;

using Owned = std::unique_ptr<KZ_Image, KZ_ImageFree>;

// Refuses a side below 1 or above KZ_IMAGE_MAXSIDE, and any area above KZ_IMAGE_MAXPIXELS, before
// any block is sized from it; the product is taken as long.
bool size_ok(long w, long h) {
    return w >= 1 && h >= 1 && w <= KZ_IMAGE_MAXSIDE && h <= KZ_IMAGE_MAXSIDE && w * h <= KZ_IMAGE_MAXPIXELS;
}

// Keeps the top 5, 6 and 5 bits of red, green and blue; (255, 128, 0) gives 31<<11 | 32<<5 | 0 =
// 0xFC00.
uint16_t pack565(const uint8_t* p) { return uint16_t((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3)); }

// Builds one registered record from raw pixels. It classifies every pixel first, then lays out
// palette and indices (depth 1), 16-bit colour (depth 2) or colour plus alpha (depth 3), and
// finally the span stream when some pixel is not solid.
int make(KZ_Image** result, const void* source, int format, int w, int h, int depth, int32_t key) {
    if (!result) return KZ_GFX_EARG;
    *result = nullptr;
    if (!source || (format != KZ_PIXELS_RGB565 && format != KZ_PIXELS_RGBA8888) || depth < 1 || depth > 3)
        return KZ_GFX_EARG;
    // An RGB565 source takes -1 for no key or a 16-bit key colour; an RGBA source must pass -1,
    // because its alpha byte decides transparency.
    if (format == KZ_PIXELS_RGB565 ? key < -1 || key > 0xFFFF : key != -1) return KZ_GFX_EARG;
    if (w < 1 || h < 1) return KZ_GFX_EARG;
    if (!size_ok(w, h)) return KZ_GFX_ETOOBIG;
    const size_t n = size_t(w) * size_t(h);

    // Each pixel's colour and its kind: 0 transparent, 1 drawn (depths 1, 2),
    // or 0 transparent, 1 blended, 2 solid (depth 3) with its weight.
    std::vector<uint16_t> colour(n);
    std::vector<uint8_t> kind(n), weight(depth == 3 ? n : 0);
    const int top = depth == 3 ? 2 : 1;
    bool full = true;
    for (size_t i = 0; i < n; ++i) {
        uint8_t wgt;
        if (format == KZ_PIXELS_RGB565) {
            colour[i] = static_cast<const uint16_t*>(source)[i];
            wgt = key >= 0 && colour[i] == uint16_t(key) ? 0 : 32;
        } else {
            const uint8_t* p = static_cast<const uint8_t*>(source) + 4 * i;
            colour[i] = pack565(p);
            // Depth 3 scales alpha to 0..32 with rounding: 255 gives 32, 128 gives 16, 4 gives 1
            // and 3 gives 0. Other depths cut at 128 to 0 or 32.
            wgt = depth == 3 ? uint8_t((p[3] * 32 + 127) / 255) : p[3] >= 128 ? 32 : 0;
        }
        // At depths 1 and 2 the weight is only 0 or 32, so the kind is only 0 or 1. At depth 3, 32
        // becomes solid (2) and anything between becomes blended (1).
        kind[i] = wgt == 0 ? 0 : wgt == 32 ? top : 1;
        if (depth == 3) weight[i] = wgt;
        // The record is full only when every pixel has the top kind; a single transparent or
        // blended pixel clears it.
        full = full && kind[i] == top;
    }

    Owned image(static_cast<KZ_Image*>(std::calloc(1, sizeof(KZ_Image))));
    // Allocation failures are reported as ETOOBIG. The holder releases the partial record through
    // its deleter on each early return below.
    if (!image) return KZ_GFX_ETOOBIG;
    image->depth = depth;
    image->full = full ? 1 : 0;
    image->width = w;
    image->height = h;
    if (depth == 1) {
        auto* palette = static_cast<uint16_t*>(std::calloc(256, sizeof(uint16_t)));
        auto* pixels = static_cast<uint8_t*>(std::calloc(n, 1));
        // Both blocks go into the record before the check, whichever of them failed.
        image->palette = palette;
        image->pixels = pixels;
        if (!palette || !pixels) return KZ_GFX_ETOOBIG;
        // Maps each of the 65536 RGB565 values to its palette slot. Slot 0 stays for transparent
        // pixels, which keep the 0 from calloc, so 255 distinct colours fit and the 256th is
        // refused.
        std::vector<int16_t> index(65536, -1);
        int used = 1;
        for (size_t i = 0; i < n; ++i) {
            if (!kind[i]) continue;
            int16_t& at = index[colour[i]];
            if (at < 0) {
                if (used == 256) return KZ_GFX_ECOLORS;
                palette[used] = colour[i];
                at = int16_t(used++);
            }
            pixels[i] = uint8_t(at);
        }
    } else {
        auto* pixels = static_cast<uint16_t*>(std::malloc(n * sizeof(uint16_t)));
        image->pixels = pixels;
        if (!pixels) return KZ_GFX_ETOOBIG;
        // The keyed blitters (mirrored, rotated) leave out kz_transpcolor.
        const uint16_t nudged = uint16_t(kz_transpcolor ^ 0x0020);
        for (size_t i = 0; i < n; ++i) {
            if (depth == 2 && !kind[i])
                pixels[i] = kz_transpcolor;
            else
                pixels[i] = depth == 2 && colour[i] == kz_transpcolor ? nudged : colour[i];
        }
        if (depth == 3) {
            image->alpha = static_cast<uint8_t*>(std::malloc(n));
            if (!image->alpha) return KZ_GFX_ETOOBIG;
            std::memcpy(image->alpha, weight.data(), n);
        }
    }
    if (!full) {
        // The span stream cycles through two kinds, or three at depth 3. The first call only
        // measures, with null outputs, and a length of 0 refuses the image; the second call fills
        // blocks of the measured size.
        const int cycle = depth == 3 ? 3 : 2;
        const auto same = [](uint8_t k) { return k; };  // the kinds are the spans
        const size_t length = kz_rlestream(kind.data(), w, h, cycle, same, nullptr, nullptr);
        if (length == 0) return KZ_GFX_ETOOBIG;
        image->rlelist = static_cast<uint16_t*>(std::malloc(size_t(h) * sizeof(uint16_t)));
        image->rle = static_cast<uint8_t*>(std::malloc(length + 4));
        if (!image->rlelist || !image->rle) return KZ_GFX_ETOOBIG;
        kz_rlestream(kind.data(), w, h, cycle, same, image->rlelist, image->rle);
        // Four 0xFF bytes follow the stream's last byte.
        std::fill_n(image->rle + length, 4, uint8_t(0xFF));
    }
    // Entering the record here is what lets KZ_FreeImage and kz_cleanimages accept it later.
    made.push_back(image.get());
    *result = image.release();
    return KZ_GFX_OK;
}

// ---- PNG ---------------------------------------------------------------------------

int read_png(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& w, int& h) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    // Frees libpng's state on every return, including after a failed begin.
    struct Done {
        png_image& png;
        ~Done() { png_image_free(&png); }
    } done{png};
    if (!png_image_begin_read_from_memory(&png, data, size)) return KZ_GFX_ECORRUPT;
    // The size is checked before the RGBA buffer is sized from it.
    if (!size_ok(long(png.width), long(png.height))) return KZ_GFX_ETOOBIG;
    w = int(png.width);
    h = int(png.height);
    png.format = PNG_FORMAT_RGBA;
    // With PNG_FORMAT_RGBA set, this is width × height × 4 bytes, and stride 0 asks for rows
    // packed at that width.
    rgba.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr))
        return std::strstr(png.message, "memory") ? KZ_GFX_ETOOBIG : KZ_GFX_ECORRUPT;
    return KZ_GFX_OK;
}

// ---- GIF ---------------------------------------------------------------------------
//
// The first picture only, over the logical screen (transparent where it does
// not reach), and without the player: a file read is never a frame of the game.

struct GifSource {
    const uint8_t* at;
    size_t left;
};

int gif_read(GifFileType* gif, GifByteType* to, int n) {
    auto* s = static_cast<GifSource*>(gif->UserData);
    // A negative request copies nothing, and a count below n tells giflib that the data ended.
    const size_t k = std::min(size_t(n > 0 ? n : 0), s->left);
    std::memcpy(to, s->at, k);
    s->at += k;
    s->left -= k;
    return int(k);
}

int read_gif(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& w, int& h) {
    GifSource source{data, size};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, gif_read, &error);
    if (!gif) return error == D_GIF_ERR_NOT_ENOUGH_MEM ? KZ_GFX_ETOOBIG : KZ_GFX_ECORRUPT;
    struct Close {
        GifFileType* gif;
        ~Close() {
            int e = 0;
            DGifCloseFile(gif, &e);
        }
    } close{gif};
    auto failed = [&] { return gif->Error == D_GIF_ERR_NOT_ENOUGH_MEM ? KZ_GFX_ETOOBIG : KZ_GFX_ECORRUPT; };
    if (gif->SWidth < 1 || gif->SHeight < 1) return KZ_GFX_ECORRUPT;
    if (!size_ok(gif->SWidth, gif->SHeight)) return KZ_GFX_ETOOBIG;
    w = gif->SWidth;
    h = gif->SHeight;
    // Zeroed RGBA is transparent black, so screen pixels that no image reaches stay transparent.
    rgba.assign(size_t(w) * size_t(h) * 4, 0);

    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return failed();
        if (type == TERMINATE_RECORD_TYPE) return KZ_GFX_ECORRUPT;  // no picture
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return failed();
            // In a graphics-control block, byte 0 is its length, bit 0 of byte 1 flags
            // transparency and byte 4 holds the index. The last such extension before the image
            // decides, and one without the flag resets it to -1.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) transparent = block[1] & 1 ? block[4] : -1;
            while (block)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return failed();
            continue;
        }
        // Any other record type is passed over.
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) return failed();
        const GifImageDesc& d = gif->Image;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!map || d.Width < 1 || d.Height < 1) return KZ_GFX_ECORRUPT;
        // Rows outside the screen are still decoded: bound that work too.
        if (!size_ok(d.Width, d.Height)) return KZ_GFX_ETOOBIG;
        std::vector<GifByteType> line(size_t(d.Width));
        static constexpr int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        const int passes = d.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            // Interlaced rows come in four passes. For a height of 10 that is 0 and 8, then 4,
            // then 2 and 6, then 1, 3, 5, 7 and 9.
            for (int r = d.Interlace ? start[pass] : 0; r < d.Height; r += d.Interlace ? step[pass] : 1) {
                if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return failed();
                const int y = d.Top + r;
                // A row below the screen is still read by the call above, which keeps the LZW
                // stream in step, and then dropped.
                if (y >= h) continue;
                for (int c = 0; c < d.Width; ++c) {
                    const int x = d.Left + c;
                    // Every later column lies further right, so the rest of the row is off-screen
                    // too.
                    if (x >= w) break;
                    // With no transparent index, transparent is -1, which no byte equals, so every
                    // pixel is drawn.
                    if (line[size_t(c)] == transparent) continue;
                    uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
                    // An index past the colour map is black.
                    if (line[size_t(c)] < map->ColorCount) {
                        const GifColorType& col = map->Colors[line[size_t(c)]];
                        p[0] = col.Red;
                        p[1] = col.Green;
                        p[2] = col.Blue;
                    } else {
                        p[0] = p[1] = p[2] = 0;
                    }
                    p[3] = 255;
                }
            }
        }
        // Only the first image is used; the records after it are never read.
        return KZ_GFX_OK;
    }
}

constexpr uint8_t kPngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kGifMagic[4] = {'G', 'I', 'F', '8'};

// Whether data begins with magic; *short_ when it is only a beginning of it.
bool starts(const uint8_t* data, size_t size, const uint8_t* magic, size_t length, bool& cut) {
    const size_t k = std::min(size, length);
    if (std::memcmp(data, magic, k) != 0) return false;
    cut = cut || k < length;
    return true;
}

}  // namespace

int KZ_MakeImage(KZ_Image** image, const void* pixels, int format, int w, int h, int depth, int32_t key) {
    return make(image, pixels, format, w, h, depth, key);
}

int KZ_LoadImage(KZ_Image** image, const void* data, size_t size, int depth) {
    if (!image) return KZ_GFX_EARG;
    *image = nullptr;
    if (!data || depth < 1 || depth > 3) return KZ_GFX_EARG;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // An empty buffer never reaches the magic checks.
    if (size == 0) return KZ_GFX_ECORRUPT;
    bool cut = false;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0, r;
    if (starts(bytes, size, kPngMagic, sizeof kPngMagic, cut))
        r = cut ? KZ_GFX_ECORRUPT : read_png(bytes, size, rgba, w, h);
    else if (starts(bytes, size, kGifMagic, sizeof kGifMagic, cut))
        r = cut ? KZ_GFX_ECORRUPT : read_gif(bytes, size, rgba, w, h);
    else
        return KZ_GFX_EFORMAT;
    if (r != KZ_GFX_OK) return r;
    // Decoded files always pass through the RGBA form, so the key must be -1 and alpha decides
    // transparency.
    return make(image, rgba.data(), KZ_PIXELS_RGBA8888, w, h, depth, -1);
}

int KZ_LoadImageFile(KZ_Image** image, const char* path, int depth) {
    if (!image) return KZ_GFX_EARG;
    *image = nullptr;
    if (!path || depth < 1 || depth > 3) return KZ_GFX_EARG;
    // The file is closed on every return.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), &std::fclose);
    if (!file) return KZ_GFX_EFILE;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (;;) {
        const size_t k = std::fread(chunk, 1, sizeof chunk, file.get());
        // The bound is checked before each append, so an oversized file is refused without being
        // read in full.
        if (bytes.size() + k > size_t(KZ_IMAGE_MAXFILE)) return KZ_GFX_ETOOBIG;
        bytes.insert(bytes.end(), chunk, chunk + k);
        // A short read ends the loop; ferror then separates a read error from the end of the file.
        if (k < sizeof chunk) break;
    }
    if (std::ferror(file.get())) return KZ_GFX_EFILE;
    if (bytes.empty()) return KZ_GFX_ECORRUPT;
    return KZ_LoadImage(image, bytes.data(), bytes.size(), depth);
}

int KZ_FreeImage(KZ_Image* image) {
    const auto at = std::find(made.begin(), made.end(), image);
    // Only records still listed are freed. A null pointer, a foreign pointer or a second free of
    // the same record gives EARG and frees nothing.
    if (!image || at == made.end()) return KZ_GFX_EARG;
    made.erase(at);
    kz_freeimage(image);
    return KZ_GFX_OK;
}

// Frees every record still listed and empties the list, so KZ_FreeImage refuses them from then on.
void kz_cleanimages() {
    for (KZ_Image* image : made) kz_freeimage(image);
    made.clear();
}
