// The whole game with the desktop around it: a pause in the middle of a round
// changes nothing the player can see afterwards, and a recording of a run
// holds every picture it showed.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game.h"
#include "support/harness.h"

using namespace game;
using zp::Ev;

namespace {

// Runs the demo for `frames` frames; `each` is called before every refresh
// with its number (0 first).
void demo_run(unsigned seed, int frames, std::function<void(int)> each) {
    static std::function<void(int)> look;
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
    demo = true;
    zp::set_frame_limit(unsigned(frames));
    observer = [](bool) { look(n++); };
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

End demo_with_pause(Ev out, Ev in, uint32_t pause_ms) {
    End end{};
    demo_run(5, 900, [&](int f) {
        if (f == 500 && pause_ms) {
            zp::headless_script(zp::headless_time() + 3, out);
            zp::headless_script(zp::headless_time() + 3 + pause_ms, in);
        }
        end = {0, score, kz_FPS, level, GetTickCount()};
    });
    end.hash = zp::picture_hash(zp::last_picture());
    return end;
}

TEST(GameDesktop, APauseInARoundChangesNothingAfterIt) {
    End plain = demo_with_pause(Ev::FocusOut, Ev::FocusIn, 0);
    ASSERT_GT(plain.level, 0) << "the demo is in a round by then";
    for (auto [out, in] : {std::pair{Ev::FocusOut, Ev::FocusIn}, std::pair{Ev::Minimise, Ev::Restore}}) {
        End paused = demo_with_pause(out, in, 10000);
        EXPECT_EQ(paused.hash, plain.hash);
        EXPECT_EQ(paused.score, plain.score);
        EXPECT_EQ(paused.level, plain.level);
        EXPECT_EQ(paused.fps, plain.fps);
        EXPECT_EQ(paused.engine_ms, plain.engine_ms);
    }
}

TEST(GameDesktop, ARecordingHoldsEveryPictureShown) {
    const std::string path = ::testing::TempDir() + "zariz-game-" + std::to_string(getpid()) + ".gif";
    std::vector<std::vector<uint16_t>> shown;
    std::string error;
    demo_run(3, 600, [&](int f) {
        if (f == 0) {
            ASSERT_TRUE(zp::start_recording(path, error)) << error;
        }
        if (const uint16_t* p = zp::last_picture()) shown.emplace_back(p, p + 240 * 320);
    });
    shown.emplace_back(zp::last_picture(), zp::last_picture() + 240 * 320);
    ASSERT_TRUE(zp::stop_recording(error)) << error;
    zp::RecordingSummary summary = zp::recording_summary();
    EXPECT_EQ(summary.path, path);

    int err = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    // The observer saw each picture once, the first before any was shown.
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
        std::set<uint16_t> colours(shown[size_t(i)].begin(), shown[size_t(i)].end());
        if (colours.size() <= 256) {
            EXPECT_EQ(canvas, shown[size_t(i)]) << "frame " << i;
            exact++;
        }
    }
    DGifCloseFile(gif, &err);
    unlink(path.c_str());
    EXPECT_EQ(delays * 10, 25 * int(shown.size()));
    EXPECT_GT(exact, 300) << "most of the demo's pictures have few colours";
}

}  // namespace
