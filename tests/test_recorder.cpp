// The GIF recorder: frames streamed to the file, exact where a frame has 256
// colours or fewer, delays that add up to the run's length.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "program/recorder.h"

namespace {

constexpr int W = 240, H = 320;
using Picture = std::vector<uint16_t>;

uint32_t rgb888(uint16_t p) {
    return uint32_t(((p >> 11) & 31) * 255 / 31) << 16 | uint32_t(((p >> 5) & 63) * 255 / 63) << 8 |
           uint32_t((p & 31) * 255 / 31);
}

struct Decoded {
    std::vector<std::vector<uint32_t>> frames;  // what a viewer shows, 0xRRGGBB
    std::vector<int> delays;
};

// Reads the file back with giflib and plays it as a viewer would.
Decoded play(const std::string& path) {
    Decoded out;
    int err = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
    EXPECT_NE(gif, nullptr);
    if (!gif) return out;
    EXPECT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, W);
    EXPECT_EQ(gif->SHeight, H);
    std::vector<uint32_t> canvas(W * H, 0);
    for (int i = 0; i < gif->ImageCount; i++) {
        const SavedImage& im = gif->SavedImages[i];
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        out.delays.push_back(gcb.DelayTime);
        const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap;
        for (int y = 0; y < im.ImageDesc.Height; y++)
            for (int x = 0; x < im.ImageDesc.Width; x++) {
                GifColorType c = map->Colors[im.RasterBits[y * im.ImageDesc.Width + x]];
                canvas[size_t((im.ImageDesc.Top + y) * W + im.ImageDesc.Left + x)] =
                    uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
            }
        out.frames.push_back(canvas);
    }
    DGifCloseFile(gif, &err);
    return out;
}

std::vector<uint32_t> expected(const Picture& p) {
    std::vector<uint32_t> out(p.size());
    for (size_t i = 0; i < p.size(); i++) out[i] = rgb888(p[i]);
    return out;
}

std::string temp_name(const char* name) { return ::testing::TempDir() + "zariz-rec-" + std::to_string(getpid()) + name; }

TEST(GifRecorder, FramesAreExactAndDelaysAddUpToTheRun) {
    // A few colours moving about, a frame that repeats the last one, and a
    // frame of a single colour: every one comes back exactly.
    std::vector<Picture> pics;
    for (int f = 0; f < 9; f++) {
        Picture p(W * H, uint16_t(0x0841 * (f % 3)));
        if (f != 4 && f != 8)
            for (int y = 10 * f; y < 10 * f + 30; y++)
                for (int x = 5 * f; x < 5 * f + 40; x++) p[size_t(y * W + x)] = uint16_t(0xF800 + f * 37 + x);
        if (f == 5) p = pics.back();
        pics.push_back(p);
    }
    std::string path = temp_name("exact.gif");
    zp::GifRecorder rec;
    ASSERT_TRUE(rec.open(path)) << rec.error();
    for (size_t i = 0; i < pics.size(); i++) ASSERT_TRUE(rec.frame(pics[i].data(), 1000 + 25 * uint32_t(i)));
    ASSERT_TRUE(rec.close()) << rec.error();
    EXPECT_EQ(rec.frames_quantised(), 0u);

    Decoded d = play(path);
    ASSERT_EQ(d.frames.size(), pics.size());
    int sum = 0;
    for (size_t i = 0; i < pics.size(); i++) {
        EXPECT_EQ(d.frames[i], expected(pics[i])) << "frame " << i;
        EXPECT_EQ(d.delays[i], i % 2 ? 3 : 2) << "frame " << i;
        sum += d.delays[i];
    }
    EXPECT_EQ(sum * 10, 25 * int(pics.size()) - 5) << "the last frame lasts one period; 225 ms rounds down";
    unlink(path.c_str());
}

TEST(GifRecorder, UnevenTimesAndFramesShorterThanACentisecond) {
    std::string path = temp_name("times.gif");
    zp::GifRecorder rec;
    ASSERT_TRUE(rec.open(path));
    Picture p(W * H, 0);
    // Shown at 0, 4 (replaced within the centisecond), 33, 100 and 1000 ms.
    const uint32_t at[] = {0, 4, 33, 100, 1000};
    for (uint32_t t : at) {
        p[t % (W * H)] = uint16_t(t + 1);
        ASSERT_TRUE(rec.frame(p.data(), 5000 + t));
    }
    ASSERT_TRUE(rec.close());
    Decoded d = play(path);
    EXPECT_EQ(d.delays, (std::vector<int>{3, 7, 90, 90}));
    ASSERT_EQ(d.frames.size(), 4u);
    EXPECT_EQ(d.frames.back(), expected(p));
    unlink(path.c_str());
}

TEST(GifRecorder, MoreThan256ColoursAreReducedClosely) {
    Picture p(W * H);
    for (int i = 0; i < W * H; i++) p[size_t(i)] = uint16_t(i * 7);
    std::string path = temp_name("many.gif");
    zp::GifRecorder rec;
    ASSERT_TRUE(rec.open(path));
    ASSERT_TRUE(rec.frame(p.data(), 0));
    ASSERT_TRUE(rec.close());
    EXPECT_EQ(rec.frames_quantised(), 1u);
    Decoded d = play(path);
    ASSERT_EQ(d.frames.size(), 1u);
    // Median cut over 32 levels per channel: each channel within a few levels.
    double error = 0;
    for (size_t i = 0; i < p.size(); i++) {
        uint32_t a = d.frames[0][i], b = rgb888(p[i]);
        for (int s = 0; s < 24; s += 8) error += std::abs(int((a >> s) & 255) - int((b >> s) & 255));
    }
    EXPECT_LT(error / double(p.size() * 3), 12.0);
    unlink(path.c_str());
}

// Up to 256 colours a frame is exact and not counted as reduced; one more is
// reduced. The changed rectangle of a later frame is what is counted.
TEST(GifRecorder, ExactUpTo256ColoursAFrame) {
    const struct {
        int colours;
        bool exact;
    } cases[] = {{255, true}, {256, true}, {257, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colours << " colours");
        // The first frame: c.colours colours over the whole picture (0 among
        // them); the second repaints a band of it with other c.colours ones.
        Picture first(W * H), second;
        for (int i = 0; i < W * H; i++) first[size_t(i)] = uint16_t(i % c.colours * 97);
        second = first;
        for (int i = 0; i < W * 100; i++) second[size_t(W * 50 + i)] = uint16_t(0x8000 + i % c.colours * 13);
        std::string path = temp_name("limit.gif");
        zp::GifRecorder rec;
        ASSERT_TRUE(rec.open(path));
        ASSERT_TRUE(rec.frame(first.data(), 0));
        ASSERT_TRUE(rec.frame(second.data(), 40));
        ASSERT_TRUE(rec.close());
        EXPECT_EQ(rec.frames_quantised(), c.exact ? 0u : 2u);
        Decoded d = play(path);
        ASSERT_EQ(d.frames.size(), 2u);
        if (c.exact) {
            EXPECT_EQ(d.frames[0], expected(first));
            EXPECT_EQ(d.frames[1], expected(second));
        }
        unlink(path.c_str());
    }
}

TEST(GifRecorder, AFileThatCannotBeCreatedIsSaidAtOpen) {
    zp::GifRecorder rec;
    EXPECT_FALSE(rec.open("/nonexistent-dir/x.gif"));
    EXPECT_FALSE(rec.error().empty());
    EXPECT_FALSE(rec.is_open());
    Picture p(W * H, 0);
    EXPECT_FALSE(rec.frame(p.data(), 0));
}

TEST(GifRecorder, AFullDiskStopsTheRecordingWithAReason) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    zp::GifRecorder rec;
    ASSERT_TRUE(rec.open("/dev/full"));
    Picture p(W * H, 0);
    bool ok = true;
    for (uint32_t i = 0; i < 400 && ok; i++) {
        for (int k = 0; k < W * H; k += 97) p[size_t(k)] = uint16_t(i * 131 + k);
        ok = rec.frame(p.data(), i * 25);
    }
    ok = ok && rec.close();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(rec.error().empty());
}

}  // namespace
