// GIF decoding speed in megapixels per second: the engine's 8-bit and 16-bit
// forms beside giflib's own DGifSlurp on the same files (shared corpus files
// when present, else a generated picture).
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ZAriz.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One decoding input: its file name, its bytes, and the width and height used by the rate counter.
struct Sample {
    std::string name;
    Bytes gif;
    int w = 0, h = 0;
};

// A 240 x 320 picture of soft bands in 256 colours, made with giflib's encoder.
Bytes generated_gif() {
    Bytes out;
    int error = 0;
    // giflib hands each encoded chunk to this writer, which appends it to `out` through UserData
    // and returns `n` so the whole chunk counts as written.
    GifFileType* gif = EGifOpen(&out, [](GifFileType* g, const GifByteType* data, int n) {
        auto* v = static_cast<Bytes*>(g->UserData);
        v->insert(v->end(), data, data + n);
        return n;
    }, &error);
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i) colours[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    EGifPutScreenDesc(gif, 240, 320, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, 240, 320, false, nullptr);
    Bytes line(240);
    for (int y = 0; y < 320; ++y) {
        // Each pixel's colour index mixes columns, rows and their product, masked to 0–255. For x
        // = 9 and y = 10: 3 + 2 + 90/97 (which is 0) gives 5.
        for (int x = 0; x < 240; ++x) line[x] = uint8_t((x / 3 + y / 5 + (x * y) / 97) & 0xFF);
        EGifPutLine(gif, line.data(), 240);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

std::vector<Sample> samples() {
    std::vector<Sample> list;
    const std::string corpus = std::string(ZARIZ_GIF_CORPUS) + "/valid/";
    for (const char* name : {"hopper.gif", "pil-transparent.gif", "gifrs-interlaced.gif"}) {
        std::ifstream in(corpus + name, std::ios::binary);
        Bytes gif((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A missing or short file is skipped. Ten bytes are the least that hold the header's width
        // (bytes 6–7) and height (bytes 8–9), read little-endian: 0xF0, 0x00 gives 240.
        if (gif.size() < 10) continue;
        list.push_back({name, gif, gif[6] | gif[7] << 8, gif[8] | gif[9] << 8});
    }
    // The generated picture is always added, so there is at least one sample even without the
    // corpus.
    Bytes gif = generated_gif();
    list.push_back({"generated-240x320", gif, 240, 320});
    return list;
}

struct Source {
    const uint8_t* pos;
    const uint8_t* end;
};

// This reader feeds giflib from memory. At the end of the data it copies and returns fewer bytes
// than asked, down to zero.
int read_memory(GifFileType* gif, GifByteType* buffer, int length) {
    auto* s = static_cast<Source*>(gif->UserData);
    const size_t n = std::min(size_t(length), size_t(s->end - s->pos));
    std::memcpy(buffer, s->pos, n);
    s->pos += n;
    return int(n);
}

// The counter holds megapixels decoded over all iterations. kIsRate divides it by elapsed time.
// One 240 x 320 decode adds 0.0768.
void set_rate(benchmark::State& state, const Sample& s) {
    state.counters["Mpx/s"] =
        benchmark::Counter(double(s.w) * s.h * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_DecodeGif8(benchmark::State& state, const Sample& s) {
    KZ_GifInfo.first = 0;
    KZ_GifInfo.last = INT32_MAX;
    // The 8-bit form writes one byte per pixel and fills a 256-entry 16-bit palette. The 16-bit
    // form writes a uint16_t per pixel and passes no palette.
    Bytes out(size_t(s.w) * s.h);
    std::vector<uint16_t> palette(256);
    for (auto _ : state) {
        if (DecodeGif(s.gif.data(), s.gif.size(), out.data(), palette.data(), 0, int16_t(s.w)) != KZ_GIF_OK)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    set_rate(state, s);
}

void BM_DecodeGif16(benchmark::State& state, const Sample& s) {
    KZ_GifInfo.first = 0;
    KZ_GifInfo.last = INT32_MAX;
    std::vector<uint16_t> out(size_t(s.w) * s.h);
    for (auto _ : state) {
        if (DecodeGif(s.gif.data(), s.gif.size(), out.data(), nullptr, 1, int16_t(s.w)) != KZ_GIF_OK)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    set_rate(state, s);
}

void BM_DGifSlurp(benchmark::State& state, const Sample& s) {
    for (auto _ : state) {
        // The reader is rebuilt on every iteration so that each slurp starts at the first byte.
        Source source{s.gif.data(), s.gif.data() + s.gif.size()};
        int error = 0;
        GifFileType* gif = DGifOpen(&source, read_memory, &error);
        // A failed open or slurp marks the run as an error. A handle that did open is still
        // closed.
        if (!gif || DGifSlurp(gif) != GIF_OK) state.SkipWithError("slurp failed");
        if (gif) {
            benchmark::DoNotOptimize(gif->SavedImages);
            DGifCloseFile(gif, &error);
        }
    }
    set_rate(state, s);
}

// The lambda runs during static initialisation, so the three benchmarks per sample exist before
// BENCHMARK_MAIN's main runs them.
const bool registered = [] {
    for (const Sample& s : samples()) {
        benchmark::RegisterBenchmark(("DecodeGif8/" + s.name).c_str(), BM_DecodeGif8, s);
        benchmark::RegisterBenchmark(("DecodeGif16/" + s.name).c_str(), BM_DecodeGif16, s);
        benchmark::RegisterBenchmark(("DGifSlurp/" + s.name).c_str(), BM_DGifSlurp, s);
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
