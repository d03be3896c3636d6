// Putting the picture into the window at scales 1 to 8 (the SDL display's
// conversion through its table and the repetition of every pixel), beside a
// plain copy of as many window pixels. The window is a 32-bit surface, as the
// SDL display finds it; a busy picture of many colours goes through the table.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "ZAriz.h"
#include "display/picture.h"
#include "ratios.h"

namespace {

constexpr int W = KZ_SCREEN_W, H = KZ_SCREEN_H;

std::vector<uint32_t> argb_table() {
    std::vector<uint32_t> lut(65536);
    for (uint32_t p = 0; p < 65536; p++) {
        const zp::Rgb888 c = zp::rgb888(uint16_t(p));
        lut[p] = 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    }
    return lut;
}

// Gradients with speckles: a few thousand colours, spread over the table.
std::vector<uint16_t> busy_picture() {
    std::vector<uint16_t> p(size_t(W) * H);
    std::mt19937 rng(5);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            p[size_t(y) * W + x] = rng() % 8 ? uint16_t((y / 10) << 11 | (x / 4) << 5 | (x + y) % 32) : uint16_t(rng());
    return p;
}

void BM_Present(benchmark::State& state) {
    const int scale = int(state.range(0));
    static const std::vector<uint32_t> lut = argb_table();
    static const std::vector<uint16_t> picture = busy_picture();
    const ptrdiff_t pitch = ptrdiff_t(W) * scale * 4;
    std::vector<uint8_t> window(size_t(pitch) * H * scale);
    for (auto _ : state) {
        zp::scale_picture(picture.data(), lut.data(), window.data(), pitch, scale);
        benchmark::ClobberMemory();
    }
}

void BM_PlainCopy(benchmark::State& state) {
    const int scale = int(state.range(0));
    const size_t bytes = size_t(W) * scale * 4 * H * scale;
    std::vector<uint8_t> from(bytes, 0x5A), window(bytes);
    for (auto _ : state) {
        std::memcpy(window.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<std::string, std::pair<std::string, std::string>>> pairs;
    for (int scale = 1; scale <= 8; scale++) {
        const std::string s = std::to_string(scale);
        benchmark::RegisterBenchmark(("present/" + s).c_str(), BM_Present)
            ->Arg(scale)
            ->ComputeStatistics("min", minimum)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("copy/" + s).c_str(), BM_PlainCopy)
            ->Arg(scale)
            ->ComputeStatistics("min", minimum)
            ->ReportAggregatesOnly(true);
        pairs.push_back({"scale " + s, {"present/" + s, "copy/" + s}});
    }
    Ratios ratios;
    run_interleaved(std::vector<char*>(argv, argv + argc), ratios);
    ratios.table("present / copy", pairs);
    benchmark::Shutdown();
    return 0;
}
