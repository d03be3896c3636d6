// Images made from pixels and read from PNG and GIF, text measures, shapes (kz_gfx.h).
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kz_gfx.h"
#include "support/gif_maker.h"
#include "support/harness.h"

namespace {

// Screen size from kz_gfx.h; every rendered buffer is indexed row-major as y * SW + x.
constexpr int SW = KZ_SCREEN_W, SH = KZ_SCREEN_H;
// Every render starts from this colour, so any pixel that differs from it afterwards was drawn.
constexpr uint16_t BACKDROP = 0x39E7;
using Screen = std::vector<uint16_t>;
using Bytes = std::vector<uint8_t>;

// Fills kz_buffer with BACKDROP, runs the callback, then copies the buffer out. Each snapshot
// therefore starts from the same screen and stays valid after later renders reuse kz_buffer.
Screen render(const std::function<void()>& draw) {
    std::fill(std::begin(kz_buffer), std::end(kz_buffer), BACKDROP);
    draw();
    return Screen(std::begin(kz_buffer), std::end(kz_buffer));
}

// How a sprite is shown: frame, place, opacity, mirror, turn.
struct Pose {
    // frame picks which block of h rows is drawn. alpha goes up to 32, the value the line test
    // uses to get exact, unblended colours.
    int frame, x, y, alpha;
    bool flipx;
    int angle;
};

// Poses vary the frame, the place, the opacity (32, 16 and 7), the mirroring and a turn of 64.
// Frame 2 exists only in images with at least three frames; expect_same_drawing skips the rest.
const Pose kPoses[] = {
    {0, 120, 160, 32, false, 0}, {1, 3, 40, 32, false, 0},   {0, 237, 318, 16, false, 0},
    {2, 60, 100, 7, false, 0},   {0, 90, 90, 32, true, 0},   {1, 150, 200, 32, false, 64},
};

// Creates slot 1 with the image and its frame size, then sets frame, alpha, mirror and turn before
// showing it. KZ_CreateSprite takes only the position, so these fields must be written between the
// create and the show.
Screen show(const KZ_Image* image, int w, int h, const Pose& p) {
    return render([&] {
        KZ_CreateSprite(1, image, uint16_t(w), uint16_t(h), int16_t(p.x), int16_t(p.y));
        // Relies on KZ_CreateSprite having filled kz_sprites[1]; slot 1 is recreated on every
        // call.
        KZ_Sprite& s = *kz_sprites[1];
        s.frame = int16_t(p.frame);
        s.alpha = int16_t(p.alpha);
        s.flipx = p.flipx;
        s.angle = p.angle;
        KZ_ShowSprite(1);
    });
}

// plain_only: the unmirrored, unturned poses only (the mirrored 8-bit and
// 16-bit blitters mirror a clipped frame differently).
void expect_same_drawing(const KZ_Image* made, const KZ_Image* reference, int w, int h, bool plain_only = false) {
    // Each pose is rendered once per image and the whole screens are compared, so clipping,
    // blending and mirroring must all match.
    for (const Pose& p : kPoses) {
        // Skips frames that start at or past the reference's last row. For the depth-3 case, h =
        // 10 over 20 rows means frame 2 starts at row 20 and is skipped.
        if (p.frame * h >= reference->height) continue;
        // Mirrored and turned poses are left out only when the caller asks for plain poses.
        if (plain_only && (p.flipx || p.angle)) continue;
        EXPECT_EQ(show(made, w, h, p), show(reference, w, h, p))
            << "frame " << p.frame << " at " << p.x << "," << p.y << " alpha " << p.alpha << " flip " << p.flipx
            << " angle " << p.angle;
    }
}

// Scans for four 0xFF bytes in a row and returns the stream up to and including them. Call it only
// on images whose run data holds that end mark, which here means images that are not full.
Bytes rle_bytes(const KZ_Image* image) {
    size_t n = 0;
    while (!(image->rle[n] == 0xFF && image->rle[n + 1] == 0xFF && image->rle[n + 2] == 0xFF &&
             image->rle[n + 3] == 0xFF))
        ++n;
    // The +4 keeps the end mark, so two streams must also end at the same place to compare equal.
    return Bytes(image->rle, image->rle + n + 4);
}

class Gfx : public ::testing::Test {
protected:
    // Resetting before and after each case keeps sprites, fonts and window limits from one case
    // out of the next.
    void SetUp() override { engine_reset(); }
    void TearDown() override { engine_reset(); }
};

// ---- images made from pixels -----------------------------------------------------

TEST_F(Gfx, Depth2FromKeyedPixelsIsTheCompiledQuitButton) {
    KZ_Image* made = nullptr;
    // Rebuilds the compiled quit button from its raw pixels at depth 2, with 0xF81F as the
    // transparent key.
    ASSERT_EQ(KZ_MakeImage(&made, kz_quit_Sprite, KZ_PIXELS_RGB565, 16, 64, 2, 0xF81F), KZ_GFX_OK);
    EXPECT_EQ(made->depth, 2);
    EXPECT_EQ(made->full, 0);
    // One row-list entry for each of the 64 rows.
    EXPECT_TRUE(std::equal(made->rlelist, made->rlelist + 64, kz_quit_RLEList));
    EXPECT_EQ(rle_bytes(made), Bytes(std::begin(kz_quit_RLE), std::end(kz_quit_RLE)));
    // The 16 x 64 picture is drawn as 16-row frames, so all three frame numbers in kPoses exist.
    expect_same_drawing(made, &kz_quit, 16, 16);
    EXPECT_EQ(KZ_FreeImage(made), KZ_GFX_OK);
}

// A picture 300 wide (runs and skips longer than one count holds), three
// frames, with magenta for transparency, as RGB565 and as the GIF the
// original's tools read.
struct Sheet {
    // A width of 300 is more than 255, so rows whose runs or skips cover the width need a count
    // split into two parts.
    static constexpr int W = 300, H = 12, FRAMES = 3;
    // Index 0 is the key colour, so index-0 pixels become transparent both in the GIF and under
    // key 0xF81F.
    gifmk::Map map = {gifmk::kMagenta, {200, 30, 40}, {10, 220, 90}, {250, 250, 0}};
    Bytes indices = Bytes(size_t(W) * H * FRAMES);
    std::vector<uint16_t> rgb = std::vector<uint16_t>(indices.size());
    Sheet() {
        for (int y = 0; y < H * FRAMES; ++y)
            for (int x = 0; x < W; ++x) {
                // Worked widths: row 9 is 255 drawn pixels then 300 - 255 = 45 skipped. Row 10
                // skips 22, runs 278 - 22 = 256, then skips 22. Row 11 skips 21, then runs 279.
                const int r = y % H;
                int c = 0;  // rows 0, 1, 3, 4: a skip the whole width
                if (r == 2)
                    c = 1 + x % 3;  // a run the whole width
                else if (r == 11)
                    c = x > 20 ? 2 : 0;  // a run over 255 after a skip
                else if (r == 10)
                    c = x >= 22 && x < 278 ? 3 : 0;  // a run of 256 exactly: one count and one more
                else if (r == 9)
                    c = x < 255 ? 1 : 0;  // a run of 255 exactly, then a skip of 45
                else if (r > 4 && (x / (7 + y) + y) % 3 == 0)
                    c = 1 + (x + y) % 3;  // short runs
                // Both forms come from the same index, so the GIF and the RGB565 array describe
                // one picture.
                indices[size_t(y) * W + x] = uint8_t(c);
                rgb[size_t(y) * W + x] = gifmk::rgb565(map[size_t(c)]);
            }
    }
};

TEST_F(Gfx, Depth1FromKeyedPixelsDrawsAsTheGifLoadersImage) {
    Sheet sheet;
    // The GIF is 300 x 36, the three frames stacked, and its map's index 0 is the magenta key.
    const Bytes gif = gifmk::simple_gif(Sheet::W, Sheet::H * Sheet::FRAMES, sheet.map, sheet.indices);
    const KZ_Image* reference = KZ_GifToSprite(gif.data(), gif.size());
    ASSERT_NE(reference, nullptr);
    KZ_Image* made = nullptr;
    ASSERT_EQ(KZ_MakeImage(&made, sheet.rgb.data(), KZ_PIXELS_RGB565, Sheet::W, Sheet::H * Sheet::FRAMES, 1, 0xF81F),
              KZ_GFX_OK);
    EXPECT_EQ(made->full, 0);
    // Making from keyed pixels must give the GIF loader's run bytes exactly, not just an equal
    // drawing.
    EXPECT_EQ(rle_bytes(made), rle_bytes(reference));
    // The row list has one entry per row of the whole sheet, 36 here.
    EXPECT_TRUE(std::equal(made->rlelist, made->rlelist + made->height, reference->rlelist));
    expect_same_drawing(made, reference, Sheet::W, Sheet::H);
}

TEST_F(Gfx, Depth2FromWideSheetDrawsAsItsDepth1Twin) {
    Sheet sheet;
    KZ_Image *d1 = nullptr, *d2 = nullptr;
    ASSERT_EQ(KZ_MakeImage(&d1, sheet.rgb.data(), KZ_PIXELS_RGB565, Sheet::W, Sheet::H * Sheet::FRAMES, 1, 0xF81F), 0);
    ASSERT_EQ(KZ_MakeImage(&d2, sheet.rgb.data(), KZ_PIXELS_RGB565, Sheet::W, Sheet::H * Sheet::FRAMES, 2, 0xF81F), 0);
    // The run stream is asserted to be the same at depth 1 and depth 2 for the same pixels.
    EXPECT_EQ(rle_bytes(d1), rle_bytes(d2));
    expect_same_drawing(d2, d1, Sheet::W, Sheet::H, true);
}

// Depth 3 with run-length data draws as the plain depth-3 image with the same
// opacity plane, on every path, also when a blend or solid run passes 255.
TEST_F(Gfx, Depth3FromRgbaDrawsAsItsOpacityPlane) {
    // 280 columns, so the opaque and blended runs in rows 4 to 11 pass 255.
    constexpr int W = 280, H = 20;
    Bytes rgba(size_t(W) * H * 4);
    std::vector<uint16_t> colours(size_t(W) * H);
    std::vector<uint8_t> plane(colours.size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t* p = &rgba[(size_t(y) * W + x) * 4];
            p[0] = uint8_t(x * 7);
            p[1] = uint8_t(y * 13);
            p[2] = uint8_t(x + y);
            // Opacity bands: rows 0-3 ramp from 0 to 255 across x, rows 4-7 are opaque, rows 8-11
            // are 100, and rows 12-19 take 0, 60, 120, 180 or 240 from (x * y) % 5.
            p[3] = y < 4 ? uint8_t(x * 255 / (W - 1)) : y < 8 ? 255 : y < 12 ? 100 : uint8_t((x * y) % 5 * 60);
            // 5-6-5 packing by dropping low bits, the colour the made image is expected to store.
            colours[size_t(y) * W + x] = uint16_t((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
            // Scales 0..255 to 0..32, rounding to nearest: 255 gives 8287 / 255 = 32, 100 gives
            // 3327 / 255 = 13, and 0 gives 0.
            plane[size_t(y) * W + x] = uint8_t((p[3] * 32 + 127) / 255);
        }
    KZ_Image* made = nullptr;
    // -1 is passed for the key; the bad-argument cases show that a key of 0 with RGBA input is
    // refused.
    ASSERT_EQ(KZ_MakeImage(&made, rgba.data(), KZ_PIXELS_RGBA8888, W, H, 3, -1), KZ_GFX_OK);
    EXPECT_EQ(made->full, 0);
    // The made image's opacity plane must equal the rounded plane byte for byte.
    EXPECT_EQ(std::vector<uint8_t>(made->alpha, made->alpha + plane.size()), plane);
    // A depth-3 image over the same colours and plane, with no run data; the made image must draw
    // exactly like it.
    const KZ_Image plain{colours.data(), plane.data(), nullptr, nullptr, nullptr, 3, 1, W, H};
    // Frames of 10 rows: frames 0 and 1 are compared and frame 2 is skipped.
    expect_same_drawing(made, &plain, W, H / 2);
}

TEST_F(Gfx, FullWhenNothingIsTransparentAndKeyColourStaysDrawn) {
    // The key colour, a repeated colour, and white.
    const uint16_t px[4] = {0xF81F, 0x1234, 0x1234, 0xFFFF};
    KZ_Image *d1 = nullptr, *d2 = nullptr, *d3 = nullptr;
    // With no key nothing is transparent, so the image is full and needs no run data.
    ASSERT_EQ(KZ_MakeImage(&d1, px, KZ_PIXELS_RGB565, 2, 2, 1, -1), 0);
    ASSERT_EQ(KZ_MakeImage(&d2, px, KZ_PIXELS_RGB565, 2, 2, 2, -1), 0);
    // Key 0x1234 makes the two middle pixels transparent, so d3 is not full.
    ASSERT_EQ(KZ_MakeImage(&d3, px, KZ_PIXELS_RGB565, 2, 2, 3, 0x1234), 0);
    EXPECT_EQ(d1->full, 1);
    EXPECT_EQ(d1->rle, nullptr);
    const auto* idx = static_cast<const uint8_t*>(d1->pixels);
    // Palette indices are given in order of first appearance starting from 1: 0xF81F becomes 1,
    // 0x1234 becomes 2 and 0xFFFF becomes 3.
    EXPECT_EQ((Bytes{idx, idx + 4}), (Bytes{1, 2, 2, 3}));  // index 0 stays the transparent one
    EXPECT_EQ(d1->palette[1], 0xF81F);
    EXPECT_EQ(d2->full, 1);
    EXPECT_EQ(static_cast<const uint16_t*>(d2->pixels)[0], 0xF83F);  // the keyed blitters would drop 0xF81F
    EXPECT_EQ(d3->full, 0);
    // Keyed pixels get opacity 0 and the others full opacity 32.
    EXPECT_EQ((Bytes{d3->alpha, d3->alpha + 4}), (Bytes{32, 0, 0, 32}));
}

TEST_F(Gfx, MakeRefusesBadArguments) {
    // 4097 x 2 values are enough for the largest shape tried with px.
    const std::vector<uint16_t> px(size_t(4097) * 2, 1);
    std::vector<uint16_t> many(300);
    for (size_t i = 0; i < many.size(); ++i) many[i] = uint16_t(i);
    // Alternating 0 and 1 under key 0 makes every drawn pixel its own run. Over 4096 x 32 that
    // gives more run data than KZ_MakeImage accepts.
    std::vector<uint16_t> speckled(size_t(4096) * 32);  // a count a pixel: rows past a 16-bit offset
    for (size_t i = 0; i < speckled.size(); ++i) speckled[i] = uint16_t(i & 1);
    struct Case {
        const char* what;
        const void* pixels;
        int format, w, h, depth;
        int32_t key;
        int result;
    } cases[] = {
        {"no pixels", nullptr, 0, 2, 2, 2, -1, KZ_GFX_EARG},
        {"format", px.data(), 2, 2, 2, 2, -1, KZ_GFX_EARG},
        {"depth 0", px.data(), 0, 2, 2, 0, -1, KZ_GFX_EARG},
        {"depth 4", px.data(), 0, 2, 2, 4, -1, KZ_GFX_EARG},
        {"width 0", px.data(), 0, 0, 2, 2, -1, KZ_GFX_EARG},
        {"negative height", px.data(), 0, 2, -3, 2, -1, KZ_GFX_EARG},
        {"key below -1", px.data(), 0, 2, 2, 2, -2, KZ_GFX_EARG},
        {"key past 16 bits", px.data(), 0, 2, 2, 2, 0x10000, KZ_GFX_EARG},
        {"key with RGBA", px.data(), 1, 2, 2, 2, 0, KZ_GFX_EARG},
        {"side past the cap", px.data(), 0, 4097, 2, 2, -1, KZ_GFX_ETOOBIG},
        {"pixels past the cap", px.data(), 0, 4096, 4096, 2, -1, KZ_GFX_ETOOBIG},
        {"256 colours at depth 1", many.data(), 0, 256, 1, 1, -1, KZ_GFX_ECOLORS},
        {"run-length data too long", speckled.data(), 0, 4096, 32, 2, 0, KZ_GFX_ETOOBIG},
    };
    for (const Case& c : cases) {
        // A non-null junk pointer goes in, so the nullptr check proves that a refused call clears
        // the output. The pointer is never dereferenced.
        KZ_Image* image = reinterpret_cast<KZ_Image*>(&many);
        EXPECT_EQ(KZ_MakeImage(&image, c.pixels, c.format, c.w, c.h, c.depth, c.key), c.result) << c.what;
        EXPECT_EQ(image, nullptr) << c.what;
    }
    // A null output pointer is refused.
    EXPECT_EQ(KZ_MakeImage(nullptr, px.data(), 0, 2, 2, 2, -1), KZ_GFX_EARG);
    KZ_Image* ok = nullptr;
    // Colours 0 to 254 plus the reserved transparent index 0 fill all 256 palette slots. The "256
    // colours" case above has one colour too many.
    EXPECT_EQ(KZ_MakeImage(&ok, many.data(), 0, 255, 1, 1, -1), KZ_GFX_OK);  // 255 colours fit
}

TEST_F(Gfx, FreeTakesOnlyWhatTheCallsMadeAndOnlyOnce) {
    const uint16_t px[1] = {5};
    KZ_Image* image = nullptr;
    ASSERT_EQ(KZ_MakeImage(&image, px, KZ_PIXELS_RGB565, 1, 1, 2, -1), 0);
    // KZ_FreeImage refuses null, a compiled image it did not make, and a second free of the same
    // image. So it frees only images that KZ_MakeImage or KZ_LoadImage returned.
    EXPECT_EQ(KZ_FreeImage(nullptr), KZ_GFX_EARG);
    EXPECT_EQ(KZ_FreeImage(const_cast<KZ_Image*>(&kz_quit)), KZ_GFX_EARG);
    EXPECT_EQ(KZ_FreeImage(image), KZ_GFX_OK);
    EXPECT_EQ(KZ_FreeImage(image), KZ_GFX_EARG);
    // One left to the shut-down (the leak checker of the sanitizer build sees it freed).
    ASSERT_EQ(KZ_MakeImage(&image, px, KZ_PIXELS_RGB565, 1, 1, 3, 5), 0);
}

// ---- PNG and GIF -----------------------------------------------------------------

Bytes png_of(int w, int h, uint32_t format, const void* pixels) {
    // libpng's simplified API needs the struct zeroed and its version set before writing.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = uint32_t(w);
    png.height = uint32_t(h);
    png.format = format;
    png_alloc_size_t size = 0;
    // The first pass with a null buffer only reports the size needed. The second pass writes, and
    // the resize trims to the size actually written.
    EXPECT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, pixels, 0, nullptr));
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &size, 0, pixels, 0, nullptr));
    out.resize(size);
    return out;
}

// A small RGBA picture with every kind of opacity.
struct Picture {
    // A 9 x 7 picture is small enough to compare every byte.
    static constexpr int W = 9, H = 7;
    Bytes rgba = Bytes(size_t(W) * H * 4);
    Picture() {
        // Fills the colour bytes with a spread of values.
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 37 + i / 4);
        // Then overwrites every fourth byte (the alpha): pixels with i % 3 == 0 become
        // transparent, i % 3 == 1 become opaque, and the rest get i * 4 mod 256, for example 8 at
        // i = 2 and 20 at i = 5.
        for (int i = 0; i < W * H; ++i) rgba[size_t(i) * 4 + 3] = uint8_t(i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : i * 4);
    }
};

// The ASSERTs on depth and size stop the comparison before memcmp could read past a smaller image.
void expect_same_image(const KZ_Image* a, const KZ_Image* b) {
    ASSERT_EQ(a->depth, b->depth);
    EXPECT_EQ(a->full, b->full);
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);
    const size_t n = size_t(a->width) * size_t(a->height);
    // Depth 1 stores one palette index per pixel; depths 2 and 3 store two-byte colours.
    const size_t bytes = a->depth == 1 ? n : 2 * n;
    EXPECT_EQ(std::memcmp(a->pixels, b->pixels, bytes), 0);
    if (a->depth == 3) {
        EXPECT_EQ(std::memcmp(a->alpha, b->alpha, n), 0);
    }
    if (a->depth == 1) {
        // 512 bytes are 256 two-byte palette entries.
        EXPECT_EQ(std::memcmp(a->palette, b->palette, 512), 0);
    }
    if (!a->full) {
        EXPECT_EQ(rle_bytes(a), rle_bytes(b));
    }
}

TEST_F(Gfx, PngLoadsAsTheSamePixelsMadeDirectly) {
    Picture pic;
    const Bytes png = png_of(Picture::W, Picture::H, PNG_FORMAT_RGBA, pic.rgba.data());
    // The same picture is compared at each of the three depths.
    for (int depth = 1; depth <= 3; ++depth) {
        KZ_Image *loaded = nullptr, *made = nullptr;
        ASSERT_EQ(KZ_LoadImage(&loaded, png.data(), png.size(), depth), KZ_GFX_OK) << depth;
        ASSERT_EQ(KZ_MakeImage(&made, pic.rgba.data(), KZ_PIXELS_RGBA8888, Picture::W, Picture::H, depth, -1), 0);
        expect_same_image(loaded, made);
    }
    // Another kind of PNG: grey, no opacity, read as opaque.
    const Bytes grey(size_t(Picture::W) * Picture::H, 77);
    const Bytes png_grey = png_of(Picture::W, Picture::H, PNG_FORMAT_GRAY, grey.data());
    KZ_Image* image = nullptr;
    ASSERT_EQ(KZ_LoadImage(&image, png_grey.data(), png_grey.size(), 2), KZ_GFX_OK);
    EXPECT_EQ(image->full, 1);
    // A grey level gives equal red, green and blue, packed 5-6-5 by dropping low bits. Any pixel
    // will do, since all are 77.
    EXPECT_EQ(static_cast<const uint16_t*>(image->pixels)[10], (77 >> 3) << 11 | (77 >> 2) << 5 | (77 >> 3));
}

TEST_F(Gfx, GifLoadsItsFirstPictureWithItsTransparentIndex) {
    // The screen is 5 x 3. The first picture is 4 x 2 at (1, 1), and a graphic-control block marks
    // index 3 as transparent.
    const gifmk::Map map = {{1, 2, 3}, {200, 100, 50}, {0, 255, 0}, {9, 9, 9}};
    const Bytes first = {0, 1, 2, 3, 1, 1, 2, 2};
    const Bytes gif = gifmk::GifMaker(5, 3, map)
                          .extension(GRAPHICS_EXT_FUNC_CODE, {1, 0, 0, 3})  // index 3 transparent
                          .image(1, 1, 4, 2, first)
                          .image(0, 0, 5, 3, Bytes(15, 1))  // the second picture is not read
                          .finish();
    KZ_Image* image = nullptr;
    ASSERT_EQ(KZ_LoadImage(&image, gif.data(), gif.size(), 3), KZ_GFX_OK);
    ASSERT_EQ(image->width, 5);
    ASSERT_EQ(image->height, 3);
    // The screen outside the picture, and index 3, are transparent.
    EXPECT_EQ(Bytes(image->alpha, image->alpha + 15), (Bytes{0, 0, 0, 0, 0, 0, 32, 32, 32, 0, 0, 32, 32, 32, 32}));
    const auto* px = static_cast<const uint16_t*>(image->pixels);
    // Index 6 is (1, 1), the picture's first pixel, which is index 0.
    EXPECT_EQ(px[6], gifmk::rgb565(map[0]));
    EXPECT_EQ(px[7], gifmk::rgb565(map[1]));
    EXPECT_EQ(px[8], gifmk::rgb565(map[2]));
}

TEST_F(Gfx, InterlacedGifLoadsAsItsPlainTwin) {
    // With 19 rows, each of the four interlace passes (starting at rows 0, 4, 2 and 1) gets rows.
    constexpr int W = 7, H = 19;  // rows in every pass
    Bytes pixels(size_t(W) * H);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 5 % 16);
    const gifmk::Map map = gifmk::ramp(16);
    const Bytes plain = gifmk::simple_gif(W, H, map, pixels), interlaced = gifmk::simple_gif(W, H, map, pixels, true);
    KZ_Image *a = nullptr, *b = nullptr;
    ASSERT_EQ(KZ_LoadImage(&a, plain.data(), plain.size(), 2), KZ_GFX_OK);
    ASSERT_EQ(KZ_LoadImage(&b, interlaced.data(), interlaced.size(), 2), KZ_GFX_OK);
    expect_same_image(a, b);
    // Spot-checks one pixel against the map, so two equal wrong loads would not pass.
    EXPECT_EQ(static_cast<const uint16_t*>(a->pixels)[W * 9 + 2], gifmk::rgb565(map[pixels[W * 9 + 2]]));
}

// Writes a new big-endian width into the header chunk at bytes 16-19. It then recomputes that
// chunk's CRC over its type and 13 data bytes (17 bytes from offset 12) and stores it at 29-32.
// The loader then sees a consistent header and must decide on the size alone.
Bytes with_ihdr_size(Bytes png, uint32_t w) {
    for (int i = 0; i < 4; ++i) png[16 + i] = uint8_t(w >> (24 - 8 * i));
    const uint32_t crc = uint32_t(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

TEST_F(Gfx, LoadRefusesWhatItCannotRead) {
    Picture pic;
    const Bytes png = png_of(Picture::W, Picture::H, PNG_FORMAT_RGBA, pic.rgba.data());
    Bytes damaged = png;
    damaged[damaged.size() - 20] ^= 0x55;  // inside the image data: its check fails
    const gifmk::Map map = {{1, 2, 3}, {4, 5, 6}};
    const Bytes gif = gifmk::simple_gif(4, 4, map, Bytes(16, 1));
    // A GIF with a header but no picture.
    const Bytes no_picture = gifmk::GifMaker(4, 4, map).finish();
    // The screen is 5000 wide even though the picture is only 2 x 2, so the screen size alone is
    // what gets refused.
    const Bytes wide_gif = gifmk::GifMaker(5000, 4, map).image(0, 0, 2, 2, Bytes(4, 1)).finish();
    const Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    struct Case {
        const char* what;
        Bytes data;
        int result;
    } cases[] = {
        {"empty", {}, KZ_GFX_ECORRUPT},
        {"PNG signature cut", Bytes(png.begin(), png.begin() + 5), KZ_GFX_ECORRUPT},
        {"PNG cut in its header", Bytes(png.begin(), png.begin() + 20), KZ_GFX_ECORRUPT},
        {"PNG cut in its data", Bytes(png.begin(), png.end() - 30), KZ_GFX_ECORRUPT},
        {"PNG damaged", damaged, KZ_GFX_ECORRUPT},
        {"PNG too wide", with_ihdr_size(png, 5000), KZ_GFX_ETOOBIG},
        {"PNG of 2^31 columns", with_ihdr_size(png, 0x7FFFFFFF), KZ_GFX_ECORRUPT},
        {"GIF cut", Bytes(gif.begin(), gif.end() - 6), KZ_GFX_ECORRUPT},
        {"GIF without a picture", no_picture, KZ_GFX_ECORRUPT},
        {"GIF screen too wide", wide_gif, KZ_GFX_ETOOBIG},
        {"neither", text, KZ_GFX_EFORMAT},
    };
    for (const Case& c : cases) {
        // Seeded with a non-null junk pointer, as in the make cases, to show that a failing load
        // clears the output.
        KZ_Image* image = reinterpret_cast<KZ_Image*>(&pic);
        const uint8_t none = 0;
        // An empty case passes the address of a zero byte with size 0, so the pointer stays
        // non-null and the corrupt-data result is reached. Null data is checked separately below.
        EXPECT_EQ(KZ_LoadImage(&image, c.data.empty() ? &none : c.data.data(), c.data.size(), 2), c.result) << c.what;
        EXPECT_EQ(image, nullptr) << c.what;
    }
    KZ_Image* image = nullptr;
    EXPECT_EQ(KZ_LoadImage(&image, nullptr, 10, 2), KZ_GFX_EARG);
    // Depth 0 is refused for loads as it is for makes.
    EXPECT_EQ(KZ_LoadImage(&image, png.data(), png.size(), 0), KZ_GFX_EARG);
    EXPECT_EQ(KZ_LoadImage(nullptr, png.data(), png.size(), 2), KZ_GFX_EARG);
}

TEST_F(Gfx, LoadsFiles) {
    Picture pic;
    const Bytes png = png_of(Picture::W, Picture::H, PNG_FORMAT_RGBA, pic.rgba.data());
    const std::string path = ::testing::TempDir() + "author_gfx_picture.png";
    const std::string empty = ::testing::TempDir() + "author_gfx_empty.png";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
    // Opening for write and closing at once leaves an empty file.
    std::fclose(std::fopen(empty.c_str(), "wb"));
    KZ_Image *image = nullptr, *made = nullptr;
    ASSERT_EQ(KZ_LoadImageFile(&image, path.c_str(), 3), KZ_GFX_OK);
    ASSERT_EQ(KZ_MakeImage(&made, pic.rgba.data(), KZ_PIXELS_RGBA8888, Picture::W, Picture::H, 3, -1), 0);
    expect_same_image(image, made);
    // An empty file reports corrupt data, like an empty buffer, while a missing file reports a
    // file error.
    EXPECT_EQ(KZ_LoadImageFile(&image, empty.c_str(), 3), KZ_GFX_ECORRUPT);
    EXPECT_EQ(KZ_LoadImageFile(&image, (path + ".missing").c_str(), 3), KZ_GFX_EFILE);
    EXPECT_EQ(KZ_LoadImageFile(&image, nullptr, 3), KZ_GFX_EARG);
    std::remove(path.c_str());
    std::remove(empty.c_str());
}

// ---- text ----------------------------------------------------------------------------

TEST_F(Gfx, FontHeights) {
    // Heights of the KZ_DEFFONTS built-in fonts in slot order.
    const int heights[KZ_DEFFONTS] = {6, 8, 9, 12, 14};
    for (int f = 0; f < KZ_DEFFONTS; ++f) EXPECT_EQ(KZ_FontHeight(uint8_t(f)), heights[f]) << f;
    // Slot 5 is in range but empty, and 16 is past the slots; both are refused.
    EXPECT_EQ(KZ_FontHeight(5), KZ_GFX_EARG);  // a picture font not made
    EXPECT_EQ(KZ_FontHeight(16), KZ_GFX_EARG);
}

// The right edge of a word's last letter, from a pen at 0.
int word(uint8_t font, const char* s, int spacing) {
    // Pen advance is the letter width plus spacing. With widths 3 and 4 and spacing 1, the first
    // right edge is 3 and the pen moves to 4, so the word's right edge is 4 + 4 = 8.
    KZ_FontHeight(font);  // unpacks it
    int x = 0, right = 0;
    for (; *s; ++s) {
        right = x + kz_fonts[font]->LetterWidth[uint8_t(*s)];
        x += spacing + kz_fonts[font]->LetterWidth[uint8_t(*s)];
    }
    return right;
}

TEST_F(Gfx, TextSizeFollowsTheSlotsLayout) {
    // h1 is font 1's height from the table above.
    const int h1 = 8;
    const int two = word(1, "two words", 1), words = word(1, "words", 1), one = word(1, "one", 1);
    struct Case {
        const char* text;
        int box, spacing, linespacing, w, h;
    } cases[] = {
        {"", 0, 1, 0, 0, 0},
        {"two words", 0, 1, 0, two, h1},
        {"two words", two + 2, 1, 0, two, h1},          // just fits: the last advance stays in the box
        {"two words", two + 1, 1, 0, word(1, "words", 1), 2 * h1},  // wraps at the space
        {"one\ntwo words", 0, 1, 3, two, 2 * h1 + 3},  // \n starts a line
        {"one\n", 0, 1, 0, one, 2 * h1},               // and ends with an empty one
        {"words", words / 2, 1, 0, -1, -1},            // wider than the box: broken inside it
    };
    for (const Case& c : cases) {
        // Seeded with -1, so an output the call never sets is noticed.
        int16_t w = -1, h = -1;
        ASSERT_EQ(KZ_TextSize(1, c.text, int16_t(c.box), int8_t(c.spacing), int8_t(c.linespacing), &w, &h), 0)
            << c.text;
        // Where a word is broken inside the box, only the bounds are checked: no wider than the
        // box, and taller than one line.
        if (c.w < 0) {
            EXPECT_LE(w, c.box) << c.text;
            EXPECT_GT(h, h1) << c.text;
            continue;
        }
        EXPECT_EQ(w, c.w) << c.text << " in " << c.box;
        EXPECT_EQ(h, c.h) << c.text << " in " << c.box;
    }
}

// What a slot draws lies inside the measure, and reaches its last line.
TEST_F(Gfx, TextSizeHoldsWhatASlotDraws) {
    const char* text = "A brick-breaker's score line, and a longer sentence that has to wrap twice.\nDone";
    for (int font = 0; font < KZ_DEFFONTS; ++font) {
        for (int box : {70, 131, 239}) {
            int16_t w = 0, h = 0;
            // A snapshot of the shared letter work area, to show that measuring leaves it as
            // drawing left it.
            const KZ_LetterArea before = KZ_LetterPos;
            ASSERT_EQ(KZ_TextSize(uint8_t(font), text, int16_t(box), 1, 2, &w, &h), 0);
            EXPECT_EQ(std::memcmp(&before, &KZ_LetterPos, sizeof before), 0) << "the work area is kept";
            const Screen s = render([&] {
                KZ_LoadTextBg(3);
                // The slot spans x 0 to box - 1, so the wrap width equals the box used for the
                // measure.
                KZ_CreateTextEx(3, 0, 0, 0, int16_t(box - 1), SH - 1, text, 0xFFFF, uint8_t(font), 32, 1, 2, 0, 1000);
                KZ_ShowBg(3);
            });
            // Finds the rightmost and lowest pixels the slot actually drew.
            int right = -1, bottom = -1;
            for (int y = 0; y < SH; ++y)
                for (int x = 0; x < SW; ++x)
                    if (s[size_t(y) * SW + x] != BACKDROP) {
                        right = std::max(right, x);
                        bottom = std::max(bottom, y);
                    }
            EXPECT_LT(right, w) << font << " " << box;
            EXPECT_LE(w, box) << font << " " << box;
            EXPECT_LT(bottom, h) << font << " " << box;
            // The lowest ink must lie within the last line's height, so the measure is not taller
            // than the text.
            EXPECT_GE(bottom, h - KZ_FontHeight(uint8_t(font))) << font << " " << box;
        }
    }
}

TEST_F(Gfx, TextSizeRefusesBadArguments) {
    int16_t w = 0, h = 0;
    const std::string longer(KZ_MAXLETTERS + 1, 'a');
    EXPECT_EQ(KZ_TextSize(0, nullptr, 0, 1, 0, &w, &h), KZ_GFX_EARG);
    EXPECT_EQ(KZ_TextSize(0, "a", 0, 1, 0, nullptr, &h), KZ_GFX_EARG);
    EXPECT_EQ(KZ_TextSize(0, "a", 0, 1, 0, &w, nullptr), KZ_GFX_EARG);
    EXPECT_EQ(KZ_TextSize(16, "a", 0, 1, 0, &w, &h), KZ_GFX_EARG);
    // Font 7 is in range but not made.
    EXPECT_EQ(KZ_TextSize(7, "a", 0, 1, 0, &w, &h), KZ_GFX_EARG);
    EXPECT_EQ(KZ_TextSize(0, "a", -5, 1, 0, &w, &h), KZ_GFX_EARG);
    EXPECT_EQ(KZ_TextSize(0, longer.c_str(), 0, 1, 0, &w, &h), KZ_GFX_EARG);
    // 2001 lines at height 14 plus 2000 gaps of 100 come to about 228,000 rows, more than the
    // int16_t height can hold.
    EXPECT_EQ(KZ_TextSize(4, std::string(2000, '\n').c_str(), 0, 1, 100, &w, &h), KZ_GFX_EARG);  // too tall
}

// ---- shapes --------------------------------------------------------------------------

// Each shape against the set of pixels it is defined to cover, cut to a
// window and to the screen: every covered pixel blended once, none other.
TEST_F(Gfx, ShapesCoverTheirPixelsOnceAndClip) {
    // d² ≤ r² + r is the same as d² < (r + ½)² for whole numbers, so the edge is rounded half a
    // pixel out. int64 keeps the squares of off-screen distances from overflowing.
    auto disc = [](int x, int y, int cx, int cy, int r) {
        const int64_t dx = x - cx, dy = y - cy;
        return dx * dx + dy * dy <= int64_t(r) * r + r;
    };
    struct Case {
        const char* what;
        // Window 1 is limited at 535 to x up to 180 and y from 30 to 290.
        int window;  // 1, or 0 (the screen)
        std::function<int(int)> draw;
        std::function<bool(int, int)> covers;
    };
    const uint16_t ink = 0xFD20;
    const std::vector<Case> cases = {
        {"filled rectangle", 1, [&](int w) { return KZ_FillRect(200, 300, 10, 250, ink, 16, w); },
         [](int x, int y) { return x >= 10 && x <= 200 && y >= 250 && y <= 300; }},
        {"filled rectangle off the screen", 0, [&](int w) { return KZ_FillRect(-40, -7000, 30000, 5, ink, 16, w); },
         [](int, int y) { return y <= 5; }},
        {"outline", 1, [&](int w) { return KZ_DrawRect(-5, 20, 100, 200, ink, 16, w); },
         [](int x, int y) {
             return x >= -5 && x <= 100 && y >= 20 && y <= 200 && (x == -5 || x == 100 || y == 20 || y == 200);
         }},
        {"outline one pixel high", 0, [&](int w) { return KZ_DrawRect(5, 9, 50, 9, ink, 16, w); },
         [](int x, int y) { return x >= 5 && x <= 50 && y == 9; }},
        {"disc", 1, [&](int w) { return KZ_FillCircle(60, 80, 37, ink, 16, w); },
         [&](int x, int y) { return disc(x, y, 60, 80, 37); }},
        {"disc off the screen", 0, [&](int w) { return KZ_FillCircle(-20, 330, 100, ink, 16, w); },
         [&](int x, int y) { return disc(x, y, -20, 330, 100); }},
        {"radius 0", 0, [&](int w) { return KZ_FillCircle(7, 7, 0, ink, 16, w); },
         [](int x, int y) { return x == 7 && y == 7; }},
        {"circle", 1, [&](int w) { return KZ_DrawCircle(120, 160, 50, ink, 16, w); },
         [&](int x, int y) {
             // An outline pixel is a disc pixel with at least one of its four neighbours outside
             // the disc.
             return disc(x, y, 120, 160, 50) && !(disc(x - 1, y, 120, 160, 50) && disc(x + 1, y, 120, 160, 50) &&
                                                 disc(x, y - 1, 120, 160, 50) && disc(x, y + 1, 120, 160, 50));
         }},
        {"horizontal line", 0, [&](int w) { return KZ_DrawLine(300, 40, -300, 40, ink, 16, w); },
         [](int, int y) { return y == 40; }},
        {"diagonal line", 1, [&](int w) { return KZ_DrawLine(-10, -10, 400, 400, ink, 16, w); },
         [](int x, int y) { return x == y; }},
    };
    // Each covered pixel must hold exactly one blend of ink over the backdrop at alpha 16.
    const uint16_t blended = kz_blend(ink, BACKDROP, 16);
    KZ_SetWindowLimits(1, 0, 30, 180, 290);
    for (const Case& c : cases) {
        // Seeded with -99, so a callback that never ran cannot pass as KZ_GFX_OK.
        int result = -99;
        const Screen s = render([&] { result = c.draw(c.window); });
        EXPECT_EQ(result, KZ_GFX_OK) << c.what;
        const bool windowed = c.window == 1;
        int wrong = 0;
        for (int y = 0; y < SH; ++y)
            for (int x = 0; x < SW; ++x) {
                const bool inside = !windowed || (x <= 180 && y >= 30 && y <= 290);
                const uint16_t want = inside && c.covers(x, y) ? blended : BACKDROP;
                // Counts mismatches instead of asserting per pixel, so one failure reports the
                // whole shape.
                wrong += s[size_t(y) * SW + x] != want;
            }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

// A line's pixels do not depend on where it lies: moved off the screen's edge
// it is the same line cut, and it holds max(|dx|, |dy|) + 1 pixels.
TEST_F(Gfx, LinesAreTheSameWhereverTheyAreCut) {
    struct Case {
        int x1, y1, x2, y2;
    } cases[] = {{10, 10, 200, 73}, {230, 5, 3, 300}, {50, 300, 61, 2}, {100, 100, 100, 100}};
    for (const Case& c : cases) {
        // Alpha 32 on the screen (window 0) draws pure 0xFFFF, so drawn pixels can be counted
        // exactly.
        const Screen whole = render([&] { KZ_DrawLine(int16_t(c.x1), int16_t(c.y1), int16_t(c.x2), int16_t(c.y2), 0xFFFF, 32, 0); });
        // For example, (10, 10) to (200, 73) has dx 190 and dy 63, so it holds 191 pixels; the
        // single-point case holds 1.
        EXPECT_EQ(std::count(whole.begin(), whole.end(), 0xFFFF),
                  std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1);
        EXPECT_EQ(whole[size_t(c.y1) * SW + c.x1], 0xFFFF);
        EXPECT_EQ(whole[size_t(c.y2) * SW + c.x2], 0xFFFF);
        // Shifting 100 left and 100 down pushes part of each line past the left or bottom edge.
        const int shift = 100;
        const Screen moved = render([&] {
            KZ_DrawLine(int16_t(c.x1 - shift), int16_t(c.y1 + shift), int16_t(c.x2 - shift), int16_t(c.y2 + shift),
                        0xFFFF, 32, 0);
        });
        for (int y = 0; y < SH; ++y)
            for (int x = 0; x < SW; ++x) {
                // Maps each moved pixel back to where it was in the whole line. Clipping must cut
                // the line without changing which pixels it picks.
                const int ox = x + shift, oy = y - shift;
                const bool was = ox < SW && oy >= 0 && whole[size_t(oy) * SW + ox] == 0xFFFF;
                ASSERT_EQ(moved[size_t(y) * SW + x] == 0xFFFF, was) << x << "," << y;
            }
    }
}

TEST_F(Gfx, ShapesRefuseBadArgumentsAndDrawNothing) {
    // Refused: alpha 33 and alpha -1, window 16 and window -1, and radius -1.
    const std::function<int()> bad[] = {
        [] { return KZ_FillRect(0, 0, 9, 9, 1, 33, 0); },  [] { return KZ_DrawRect(0, 0, 9, 9, 1, -1, 0); },
        [] { return KZ_DrawLine(0, 0, 9, 9, 1, 32, 16); }, [] { return KZ_FillCircle(5, 5, -1, 1, 32, 0); },
        [] { return KZ_DrawCircle(5, 5, 3, 1, 32, -1); },
    };
    for (const auto& draw : bad) {
        int result = 0;
        const Screen s = render([&] { result = draw(); });
        EXPECT_EQ(result, KZ_GFX_EARG);
        // A refused call must leave every pixel as the backdrop.
        EXPECT_EQ(std::count(s.begin(), s.end(), BACKDROP), SW * SH);
    }
    // Alpha 0 is accepted and draws nothing.
    const Screen none = render([] { EXPECT_EQ(KZ_FillRect(0, 0, 9, 9, 1, 0, 0), KZ_GFX_OK); });
    EXPECT_EQ(std::count(none.begin(), none.end(), BACKDROP), SW * SH);
}

}  // namespace
