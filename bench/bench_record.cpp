// What recording costs: 400 frames of the demo, fed to the GIF recorder (each
// written to a file as it would be during a run), beside composing a frame of
// the same demo. The ratio of the two is the recording's share of a frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "game.h"
#include "game_hooks.h"
#include "program/recorder.h"
#include "support/harness.h"

namespace {

using namespace game;

constexpr int kFrames = 400;
std::vector<std::vector<uint16_t>> g_frames;

// Plays the demo for kFrames frames, keeping every picture, and calls `at_end`
// inside the game with the last frame's scene still built.
void play_demo(const std::function<void()>& at_end) {
    static std::function<void()> end;
    end = at_end;
    engine_reset();
    zp::headless_reset(0);
    zp::set_seed(7);
    demo = true;
    g_frames.clear();
    observer = [](bool) {
        if (const uint16_t* p = zp::last_picture()) g_frames.emplace_back(p, p + KZ_SCREEN_W * KZ_SCREEN_H);
        if (g_frames.size() == size_t(kFrames)) {
            end();
            zp::headless_script(zp::headless_time(), zp::Ev::Close);
            observer = nullptr;
        }
    };
    WinMain(test_instance(), nullptr, nullptr, 0);
    observer = nullptr;
    demo = false;
}

void BM_DemoFrameCompose(benchmark::State& state) {
    play_demo([&] {
        for (auto _ : state) {
            kz_whenrefresh();
            benchmark::ClobberMemory();
        }
    });
}
BENCHMARK(BM_DemoFrameCompose);

void BM_DemoFrameRecord(benchmark::State& state) {
    if (g_frames.size() < size_t(kFrames)) play_demo([] {});
    const std::string path = "/tmp/zariz-bench-record-" + std::to_string(getpid()) + ".gif";
    zp::GifRecorder rec;
    size_t i = 0;
    uint32_t t = 0;
    for (auto _ : state) {
        if (i % g_frames.size() == 0) {
            state.PauseTiming();
            rec.close();
            rec.open(path);
            state.ResumeTiming();
        }
        rec.frame(g_frames[i % g_frames.size()].data(), t);
        i++;
        t += 25;
    }
    rec.close();
    unlink(path.c_str());
    state.counters["quantised"] = rec.frames_quantised();
}
BENCHMARK(BM_DemoFrameRecord);

}  // namespace

BENCHMARK_MAIN();
