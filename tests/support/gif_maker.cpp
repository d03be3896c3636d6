/*
 * Builds GIF files in memory for tests with giflib's encoder, checking each call with gtest. A
 * GifMaker opens an encoder that appends to its byte buffer; control, extension and image add
 * blocks in the order they are called and can be chained; finish closes the encoder and returns
 * the bytes, and the destructor finishes if that was not done.
 */
#include "support/gif_maker.h"

#include <gtest/gtest.h>

#include "ZAriz.h"
#include "kz_internal.h"

namespace gifmk {

namespace {

// The encoder's output callback: it appends the block and reports every byte as taken.
int write(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// An empty map gives null: no colour table.
ColorMapObject* makemap(const Map& colours) {
    if (colours.empty()) return nullptr;
    std::vector<GifColorType> c;
    for (Rgb x : colours) c.push_back({x.r, x.g, x.b});
    return GifMakeMapObject(int(c.size()), c.data());
}

}  // namespace

// This keeps the top 5, 6 and 5 bits: (255, 128, 0) gives 0xF800 | 0x400 | 0 = 0xFC00.
uint16_t rgb565(Rgb c) { return uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3)); }

Map ramp(int count) {
    Map map;
    // i = 0 gives (1, 255, 0), and i = 1 gives (8, 254, 3).
    for (int i = 0; i < count; ++i) map.push_back({uint8_t(i * 7 + 1), uint8_t(255 - i), uint8_t(i * 3)});
    return map;
}

GifMaker::GifMaker(int w, int h, const Map& global) {
    int error = 0;
    gif_ = EGifOpen(&bytes_, write, &error);
    EXPECT_NE(gif_, nullptr);
    // This forces the GIF89a header, which extension blocks need.
    EGifSetGifVersion(gif_, true);
    ColorMapObject* map = makemap(global);
    EXPECT_EQ(EGifPutScreenDesc(gif_, w, h, 8, 0, map), GIF_OK);
    GifFreeMapObject(map);
}

GifMaker::~GifMaker() {
    if (gif_) finish();
}

GifMaker& GifMaker::control(int delay) {
    // Flags, then the delay little-endian, then the transparent index: a delay of 300 gives bytes
    // 0x2C, 0x01.
    const uint8_t block[4] = {0, uint8_t(delay), uint8_t(delay >> 8), 0};
    EXPECT_EQ(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, block), GIF_OK);
    return *this;
}

GifMaker& GifMaker::extension(int code, const Bytes& data) {
    EXPECT_EQ(EGifPutExtension(gif_, code, int(data.size()), data.data()), GIF_OK);
    return *this;
}

GifMaker& GifMaker::image(int left, int top, int w, int h, const Bytes& pixels, bool interlace, const Map& local) {
    ColorMapObject* map = makemap(local);
    EXPECT_EQ(EGifPutImageDesc(gif_, left, top, w, h, interlace, map), GIF_OK);
    GifFreeMapObject(map);
    std::vector<int> order;
    if (!interlace) {
        for (int r = 0; r < h; ++r) order.push_back(r);
    } else {
        // giflib's four interlace passes: for h = 8 the rows go 0, 4, 2, 6, 1, 3, 5, 7.
        for (int pass = 0; pass < 4; ++pass)
            for (int r = InterlacedOffset[pass]; r < h; r += InterlacedJumps[pass]) order.push_back(r);
    }
    for (int r : order) {
        // The pixels are w x h bytes, row by row.
        Bytes line(pixels.begin() + r * w, pixels.begin() + (r + 1) * w);
        EXPECT_EQ(EGifPutLine(gif_, line.data(), w), GIF_OK);
    }
    // The encoder keeps its copy of a local map until the next image, which
    // drops it without freeing it when that image has no map of its own.
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
    return *this;
}

Bytes GifMaker::finish() {
    int error = 0;
    EGifCloseFile(gif_, &error);
    // Clearing gif_ stops the destructor from closing the encoder a second time.
    gif_ = nullptr;
    return bytes_;
}

Bytes simple_gif(int w, int h, const Map& map, const Bytes& pixels, bool interlace) {
    return GifMaker(w, h, map).image(0, 0, w, h, pixels, interlace).finish();
}

}  // namespace gifmk
