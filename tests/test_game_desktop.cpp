// The whole game with the desktop around it: a pause in the middle of a round
// changes nothing the player can see afterwards, a recording of a run holds
// every picture it showed, and a picture of the title screen is small and
// exact.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game.h"
#include "game_hooks.h"
#include "program/capture.h"
#include "program/recorder.h"
#include "support/harness.h"

using namespace game;
using zp::Ev;

namespace {

// Runs the game for `frames` frames, played by the demo pilot or by `each`;
// `each` is called before every refresh with its number (0 first) and whether
// the title shows.
void run(unsigned seed, int frames, bool pilot, std::function<void(int, bool)> each) {
    static std::function<void(int, bool)> look;
    static int n;
    look = std::move(each);
    n = 0;
    engine_reset();
    zp::headless_reset(0);
    zp::set_seed(seed);
    ncarres = nballs = 0;
    combo = level = 0;
    score = 0;
    lost = 0;
    demo = pilot;
    zp::set_frame_limit(unsigned(frames));
    observer = [](bool title) { look(n++, title); };
    WinMain(test_instance(), nullptr, nullptr, 0);
    observer = nullptr;
    demo = false;
}

struct End {
    uint64_t hash;
    int32_t score, fps;
    int16_t level;
    uint32_t engine_ms;
};

// A player who starts a round wherever the cursor is and then circles.
End play_with_pause(Ev out, Ev in, uint32_t pause_ms) {
    End end{};
    run(5, 900, false, [&](int f, bool title) {
        uint32_t t = zp::headless_time() + 3;
        if (f == 500 && pause_ms) {
            zp::headless_script(t, out);
            zp::headless_script(t + pause_ms, in);
            t += pause_ms + 3;
        }
        if (title && !Stylus.held) zp::headless_script(t, Ev::StylusDown, 120, 200);
        if (!title) zp::headless_script(t, Ev::StylusMove, 120 + (f * 7) % 80 - 40, 200 + (f * 5) % 60 - 30);
        end = {0, score, kz_FPS, level, GetTickCount()};
    });
    end.hash = zp::picture_hash(zp::last_picture());
    return end;
}

TEST(GameDesktop, APauseInARoundChangesNothingAfterIt) {
    End plain = play_with_pause(Ev::FocusLost, Ev::FocusGained, 0);
    ASSERT_GT(plain.level, 0) << "in a round by then";
    for (auto [out, in] : {std::pair{Ev::FocusLost, Ev::FocusGained}, std::pair{Ev::Minimise, Ev::Restore}}) {
        End paused = play_with_pause(out, in, 10000);
        EXPECT_EQ(paused.hash, plain.hash);
        EXPECT_EQ(paused.score, plain.score);
        EXPECT_EQ(paused.level, plain.level);
        EXPECT_EQ(paused.fps, plain.fps);
        EXPECT_EQ(paused.engine_ms, plain.engine_ms);
    }
}

TEST(GameDesktop, ARecordingHoldsEveryPictureShown) {
    const std::string path = ::testing::TempDir() + "zariz-game-" + std::to_string(getpid()) + ".gif";
    // Every picture shown once the recording runs, told apart by the paints.
    std::vector<std::vector<uint16_t>> shown;
    unsigned paints = 0;
    auto look = [&] {
        if (zp::headless_paints() == paints) return;
        paints = zp::headless_paints();
        shown.emplace_back(zp::last_picture(), zp::last_picture() + 240 * 320);
    };
    std::string error;
    run(3, 400, true, [&](int f, bool) {
        if (f == 0) {
            paints = zp::headless_paints();
            ASSERT_TRUE(zp::start_recording(path, error)) << error;
        }
        look();
    });
    look();
    ASSERT_TRUE(zp::stop_recording(error)) << error;
    zp::RecordingSummary summary = zp::recording_summary();
    EXPECT_EQ(summary.path, path);

    int err = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(size_t(gif->ImageCount), shown.size());
    EXPECT_EQ(unsigned(gif->ImageCount), summary.frames);
    std::vector<uint16_t> canvas(240 * 320, 0);
    int delays = 0, exact = 0;
    for (int i = 0; i < gif->ImageCount; i++) {
        const SavedImage& im = gif->SavedImages[i];
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        delays += gcb.DelayTime;
        EXPECT_EQ(gcb.DelayTime, i % 2 ? 3 : 2) << "frame " << i;
        const ColorMapObject* map = im.ImageDesc.ColorMap;
        for (int y = 0; y < im.ImageDesc.Height; y++)
            for (int x = 0; x < im.ImageDesc.Width; x++) {
                GifColorType c = map->Colors[im.RasterBits[y * im.ImageDesc.Width + x]];
                canvas[size_t((im.ImageDesc.Top + y) * 240 + im.ImageDesc.Left + x)] =
                    uint16_t((c.Red >> 3) << 11 | (c.Green >> 2) << 5 | (c.Blue >> 3));
            }
        std::vector<bool> seen(65536);
        int colours = 0;
        for (uint16_t c : shown[size_t(i)]) colours += !seen[c], seen[c] = true;
        if (colours <= 256) {
            EXPECT_EQ(canvas, shown[size_t(i)]) << "frame " << i;
            exact++;
        }
    }
    DGifCloseFile(gif, &err);
    unlink(path.c_str());
    EXPECT_EQ(delays, 25 * int(shown.size()) / 10) << "the run's length, to the centisecond";
    EXPECT_GT(exact, 200) << "most of the demo's pictures have few colours";
}

// F12's PNG of the title screen: compressed (a few kilobytes, not the 230 KB
// of its rows) and, read back, every pixel as shown.
TEST(GameDesktop, APictureOfTheTitleIsSmallAndExact) {
    const std::string path = ::testing::TempDir() + "zariz-title-" + std::to_string(getpid()) + ".png";
    run(3, 60, false, [](int, bool) {});
    const uint16_t* shown = zp::last_picture();
    ASSERT_NE(shown, nullptr);
    std::string why;
    ASSERT_TRUE(zp::save_picture(path.c_str(), &why)) << why;
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bytes(300000);
    bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
    fclose(f);
    unlink(path.c_str());
    EXPECT_LT(bytes.size(), 10000u);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) << image.message;
    ASSERT_EQ(image.width, 240u);
    ASSERT_EQ(image.height, 320u);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    int wrong = 0;
    for (int i = 0; i < 240 * 320; i++) {
        const zp::Rgb888 c = zp::rgb888(shown[i]);
        wrong += rgb[size_t(i) * 3] != c.r || rgb[size_t(i) * 3 + 1] != c.g || rgb[size_t(i) * 3 + 2] != c.b;
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
