// The direct and run-length blitters beside SDL2's software blitter doing the
// same work in the same run: a round sprite (transparent corners, a soft rim
// for the alpha plane) drawn into a 240 x 320 RGB565 frame. Items are frame
// pixels per second; the pairs are named Ours/... and Sdl/... so the ratio can
// be read row by row.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ZAriz.h"
#include "rle_codes.h"

namespace {

// The frame that both sides draw into, so every blit is clipped to the same bounds.
constexpr int SW = KZ_SCREEN_W, SH = KZ_SCREEN_H;

// ---- one sprite in every form ------------------------------------------------

struct Sprite {
    int w, h;
    std::vector<uint8_t> index;    // 8-bit, 0 outside the disc
    std::vector<uint16_t> pixel;   // RGB565, kz_transpcolor outside the disc
    std::vector<uint8_t> weight;   // 0 outside, 1..31 on the rim, 32 inside
    std::vector<uint16_t> palette;
    // Run-length codes for each form. The 8- and 16-bit codes come from encode_pairs with a
    // visibility test, and the 24-bit codes come from encode_triples.
    std::vector<uint8_t> rle8, rle16, rle24;
    // For each row, the offset in the matching codes where that row begins.
    std::vector<uint16_t> list8, list16, list24;
    // SDL's forms of the same picture
    SDL_Surface* indexed = nullptr;  // INDEX8
    SDL_Surface* rgb565 = nullptr;   // RGB565
    SDL_Surface* argb = nullptr;     // ARGB8888, alpha from the weights
};

// The fixed seed gives the same sprites on every run. The state is shared by all make_sprite
// calls, so the order in which sprites are built decides each one's pixels.
uint32_t rng_state = 2024;
// A linear congruential step that returns its top 24 bits.
uint32_t next_random() {
    rng_state = rng_state * 1664525u + 1013904223u;
    return rng_state >> 8;
}

// Skip, blend run, solid run from the alpha plane.
void encode_triples(const Sprite& s, std::vector<uint8_t>& codes, std::vector<uint16_t>& list) {
    for (int r = 0; r < s.h; ++r) {
        // Records where this row's codes start, before any are written.
        list.push_back(uint16_t(codes.size()));
        const uint8_t* a = &s.weight[size_t(r) * s.w];
        // Each pass writes exactly three counts, any of which may be zero. For weights 0 0 32 32
        // the counts are 2, 0, 2, so a row never ends partway through a triple.
        for (int c = 0; c < s.w;) {
            int b = c;
            while (c < s.w && a[c] == 0) ++c;
            push_count(codes, c - b, 3);
            b = c;
            while (c < s.w && a[c] > 0 && a[c] < 32) ++c;
            push_count(codes, c - b, 3);
            b = c;
            while (c < s.w && a[c] == 32) ++c;
            push_count(codes, c - b, 3);
        }
    }
    codes.insert(codes.end(), 4, 0xFF);
}

// Builds a disc of radius w/2 centred in the w x h box. Pixel, index and weight values are pushed
// in row order, one of each per pixel.
Sprite* make_sprite(int w, int h) {
    auto* s = new Sprite{w, h, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    s->palette.resize(256);
    for (auto& p : s->palette) p = uint16_t(next_random());
    const int cx = w / 2, cy = h / 2, radius = w / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            int inside = radius * radius - d2;  // > 0 inside the disc
            uint16_t colour = uint16_t(next_random());
            // A random colour equal to the transparent key would make an opaque pixel vanish, so
            // it becomes 0.
            if (colour == 0xF81F) colour = 0;
            bool opaque = inside > 0;
            // Opaque pixels get indices 1..255, because index 0 is the transparent one.
            s->index.push_back(opaque ? uint8_t(1 + next_random() % 255) : 0);
            s->pixel.push_back(opaque ? colour : 0xF81F);
            // Since inside = r² - d² is about 2r(r - d), inside < 4r holds within about two pixels
            // of the edge. For r = 32 the rim is 128, and inside = 64 gives weight 1 + 64*31/128 =
            // 16.
            int rim = radius > 4 ? 4 * radius : 1;  // the outer ring of about two pixels is partial
            s->weight.push_back(!opaque ? 0 : inside >= rim ? 32 : uint8_t(1 + inside * 31 / rim));
        }
    // The 8-bit runs treat index 0 as transparent, and the 16-bit runs treat the key colour as
    // transparent.
    encode_pairs(w, h, [s](int i) { return s->index[i] != 0; }, s->rle8, s->list8);
    encode_pairs(w, h, [s](int i) { return s->pixel[i] != 0xF81F; }, s->rle16, s->list16);
    encode_triples(*s, s->rle24, s->list24);

    s->indexed = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
        uint16_t p = s->palette[i];
        // Each RGB565 channel is shifted up to 8 bits with zero low bits. For example, 0xFFFF
        // becomes 248, 252, 248 with alpha 255.
        colours[i] = {uint8_t((p >> 11) << 3), uint8_t((p >> 5 & 63) << 2), uint8_t((p & 31) << 3), 255};
    }
    SDL_SetPaletteColors(s->indexed->format->palette, colours, 0, 256);
    s->rgb565 = SDL_CreateRGBSurfaceWithFormat(0, w, h, 16, SDL_PIXELFORMAT_RGB565);
    s->argb = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = size_t(y) * w + x;
            // Rows are addressed by pitch, because SDL surfaces may pad their rows.
            static_cast<uint8_t*>(s->indexed->pixels)[y * s->indexed->pitch + x] = s->index[i];
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->rgb565->pixels) + y * s->rgb565->pitch)[x] =
                s->pixel[i];
            uint16_t p = s->pixel[i];
            // Weight 32 becomes alpha 255 and other weights are multiplied by 8, so 16 gives 128
            // and 31 gives 248.
            uint32_t a = s->weight[i] >= 32 ? 255u : s->weight[i] * 8u;
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->argb->pixels) + y * s->argb->pitch)[x] =
                a << 24 | uint32_t((p >> 11) << 3) << 16 | uint32_t((p >> 5 & 63) << 2) << 8 | uint32_t((p & 31) << 3);
        }
    return s;
}

// The first call builds all three sprites in order, small, medium and large, which fixes the
// random values each one gets. A size up to 16 picks the small sprite, up to 64 the medium one,
// and anything larger the 240-pixel one.
Sprite& sprite(int size) {
    static Sprite* small = make_sprite(16, 16);
    static Sprite* medium = make_sprite(64, 64);
    static Sprite* large = make_sprite(240, 240);
    return size <= 16 ? *small : size <= 64 ? *medium : *large;
}

// One RGB565 screen surface, created on first use and shared by every SDL benchmark.
SDL_Surface* screen565() {
    static SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, SW, SH, 16, SDL_PIXELFORMAT_RGB565);
    return s;
}

// Sets a full-screen clip window, no current sprite and the transparent key, then fills the frame
// with a fixed byte so each run starts from the same pixels.
void reset_engine() {
    kz_window[0] = {0, 0, SW - 1, SH - 1};
    kz_curwindow = 0;
    kz_cursprite = -1;
    kz_transpcolor = 0xF81F;
    std::memset(kz_buffer, 0x35, sizeof kz_buffer);
}

// Sprites walk over the screen so that neither side draws one cached spot; a
// few land clipped at the edges, as in a game.
struct Walk {
    // Starting at -8 makes the first draws clip at the top left.
    int x = -8, y = -8, w, h;
    // Trace for w = 16: x goes -8, 29, 66 and so on up to 251, which exceeds 232. It then wraps to
    // -8 + 251 % 7 = -2, and y moves down 29, wrapping the same way past SH - h/2.
    void step() {
        x += 37;
        if (x > SW - w / 2) {
            x = -w / 2 + (x % 7);
            y += 29;
            if (y > SH - h / 2) y = -h / 2 + (y % 5);
        }
    }
};

void finish(benchmark::State& state, const Sprite& s) {
    // Clipped pixels count too, so each size gives the same item count per draw on both sides.
    state.SetItemsProcessed(int64_t(state.iterations()) * s.w * s.h);
}

// ---- ours ----------------------------------------------------------------------

enum Path { Fast8, Fast16, Full24, Keyed16Flip, Keyed8Flip, Flip24, Rle8, Rle16, Rle24 };

void Ours(benchmark::State& state, Path path, int alpha) {
    reset_engine();
    Sprite& s = sprite(int(state.range(0)));
    Walk at{-8, -8, s.w, s.h};
    // The weight plane is installed globally for the whole run; the 24-bit calls below are given
    // no plane of their own.
    alphalayer = s.weight.data();
    for (auto _ : state) {
        switch (path) {
        case Fast8: KZ_Copy8bitFastCopy(s.index.data(), s.palette.data(), s.w, s.h, at.x, at.y, alpha); break;
        case Fast16: KZ_Copy16bitFastCopy(s.pixel.data(), s.w, s.h, at.x, at.y, alpha); break;
        case Full24: KZ_Copy24bitToScreen(s.pixel.data(), s.w, s.h, at.x, at.y, alpha); break;
        case Keyed16Flip: KZ_Copy16bitToScreen(s.pixel.data(), s.w, s.h, at.x, at.y, alpha, 1, 0); break;
        case Keyed8Flip:
            KZ_Copy8bitToScreen(s.index.data(), s.palette.data(), s.w, s.h, at.x, at.y, alpha, 1, 0);
            break;
        case Flip24: KZ_Copy24bitToScreenFlip(s.pixel.data(), s.w, s.h, at.x, at.y, alpha, 1, 0); break;
        case Rle8:
            KZ_Copy8bitRLE(s.index.data(), s.palette.data(), s.rle8.data(), s.list8.data(), s.w, s.h, at.x, at.y,
                           alpha);
            break;
        case Rle16:
            KZ_Copy16bitRLE(s.pixel.data(), s.rle16.data(), s.list16.data(), s.w, s.h, at.x, at.y, alpha);
            break;
        case Rle24:
            KZ_Copy24bitRLE(s.pixel.data(), s.rle24.data(), s.list24.data(), s.w, s.h, at.x, at.y, alpha);
            break;
        }
        at.step();
    }
    // Reading the frame after the loop keeps the drawing from being optimised away.
    benchmark::DoNotOptimize(kz_buffer[0]);
    finish(state, s);
}

// ---- SDL2 --------------------------------------------------------------------------

enum SdlSource { Indexed, Rgb565, Argb };

// alphamod 255: no modulation. keyed: colour key (index 0 or F81F); rle: with
// SDL_RLEACCEL.
void Sdl(benchmark::State& state, SdlSource source, bool keyed, bool rle, uint8_t alphamod) {
    // The sprite surfaces are shared by every SDL benchmark, so the key and RLE settings are
    // cleared first; otherwise an earlier run's settings would carry over.
    Sprite& s = sprite(int(state.range(0)));
    SDL_Surface* from = source == Indexed ? s.indexed : source == Rgb565 ? s.rgb565 : s.argb;
    SDL_SetColorKey(from, SDL_FALSE, 0);
    SDL_SetSurfaceRLE(from, 0);
    // The key is index 0 for the indexed surface and 0xF81F for the others. This matches the
    // transparency our side uses.
    if (keyed) SDL_SetColorKey(from, SDL_TRUE | (rle ? SDL_RLEACCEL : 0), source == Indexed ? 0 : 0xF81F);
    if (rle) SDL_SetSurfaceRLE(from, 1);
    SDL_SetSurfaceAlphaMod(from, alphamod);
    // Blending is needed for the ARGB alpha or for a modulation below 255; otherwise SDL copies
    // pixels straight.
    SDL_SetSurfaceBlendMode(from, source == Argb || alphamod != 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_Surface* to = screen565();
    // 0x3535 is the same value the engine's byte fill of 0x35 leaves in each pixel.
    SDL_FillRect(to, nullptr, 0x3535);
    Walk at{-8, -8, s.w, s.h};
    for (auto _ : state) {
        SDL_Rect where = {at.x, at.y, s.w, s.h};
        SDL_BlitSurface(from, nullptr, to, &where);
        at.step();
    }
    benchmark::DoNotOptimize(static_cast<uint16_t*>(to->pixels)[0]);
    // Restored so the next benchmark finds the surface unkeyed and without RLE.
    if (keyed) SDL_SetColorKey(from, SDL_FALSE, 0);
    SDL_SetSurfaceRLE(from, 0);
    finish(state, s);
}

// Mirroring is not something SDL's surface blit does; a program would go
// through the software renderer.
void SdlRendererFlipped(benchmark::State& state, SdlSource source, uint8_t alphamod) {
    Sprite& s = sprite(int(state.range(0)));
    SDL_Surface* from = source == Indexed ? s.indexed : source == Rgb565 ? s.rgb565 : s.argb;
    SDL_Surface* to = screen565();
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(to);
    // The key applies only while the texture is made, so the texture carries the transparency and
    // the shared surface is left unkeyed.
    if (source != Argb) SDL_SetColorKey(from, SDL_TRUE, source == Indexed ? 0 : 0xF81F);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, from);
    if (source != Argb) SDL_SetColorKey(from, SDL_FALSE, 0);
    SDL_SetTextureAlphaMod(texture, alphamod);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    Walk at{-8, -8, s.w, s.h};
    for (auto _ : state) {
        SDL_Rect where = {at.x, at.y, s.w, s.h};
        // Every copy is mirrored horizontally with no rotation, matching the flipped calls on our
        // side.
        SDL_RenderCopyEx(renderer, texture, nullptr, &where, 0.0, nullptr, SDL_FLIP_HORIZONTAL);
        at.step();
    }
    SDL_RenderFlush(renderer);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    finish(state, s);
}

// Each benchmark runs at 16, 64 and 240, which are the three sizes sprite() picks from.
#define SIZES ->Arg(16)->Arg(64)->Arg(240)

// Direct, opaque
BENCHMARK_CAPTURE(Ours, 8bit_full_opaque, Fast8, 32) SIZES;
// Our opacity 32 is set against SDL with no alpha modulation.
BENCHMARK_CAPTURE(Sdl, 8bit_full_opaque, Indexed, false, false, 255) SIZES;
BENCHMARK_CAPTURE(Ours, 16bit_full_opaque, Fast16, 32) SIZES;
BENCHMARK_CAPTURE(Sdl, 16bit_full_opaque, Rgb565, false, false, 255) SIZES;
BENCHMARK_CAPTURE(Ours, 24bit_alphaplane_opaque, Full24, 32) SIZES;
BENCHMARK_CAPTURE(Sdl, 24bit_alphaplane_opaque, Argb, false, false, 255) SIZES;
// Direct, opacity 16 (SDL: alpha modulation 128)
BENCHMARK_CAPTURE(Ours, 8bit_full_alpha16, Fast8, 16) SIZES;
// Our opacity 16 is set against SDL's modulation of 128.
BENCHMARK_CAPTURE(Sdl, 8bit_full_alpha16, Indexed, false, false, 128) SIZES;
BENCHMARK_CAPTURE(Ours, 16bit_full_alpha16, Fast16, 16) SIZES;
BENCHMARK_CAPTURE(Sdl, 16bit_full_alpha16, Rgb565, false, false, 128) SIZES;
BENCHMARK_CAPTURE(Ours, 24bit_alphaplane_alpha16, Full24, 16) SIZES;
BENCHMARK_CAPTURE(Sdl, 24bit_alphaplane_alpha16, Argb, false, false, 128) SIZES;
// Mirrored, colour-keyed: SDL's keyed blit does the same pixels unmirrored
BENCHMARK_CAPTURE(Ours, 8bit_keyed_mirrored, Keyed8Flip, 32) SIZES;
// SDL's keyed blit draws the same pixels without mirroring, and the renderer line after it does
// the mirroring.
BENCHMARK_CAPTURE(Sdl, 8bit_keyed_unmirrored, Indexed, true, false, 255) SIZES;
BENCHMARK_CAPTURE(SdlRendererFlipped, 8bit_keyed_mirrored, Indexed, 255) SIZES;
BENCHMARK_CAPTURE(Ours, 16bit_keyed_mirrored, Keyed16Flip, 32) SIZES;
BENCHMARK_CAPTURE(Sdl, 16bit_keyed_unmirrored, Rgb565, true, false, 255) SIZES;
BENCHMARK_CAPTURE(SdlRendererFlipped, 16bit_keyed_mirrored, Rgb565, 255) SIZES;
BENCHMARK_CAPTURE(Ours, 16bit_keyed_mirrored_alpha16, Keyed16Flip, 16) SIZES;
BENCHMARK_CAPTURE(Sdl, 16bit_keyed_unmirrored_alpha16, Rgb565, true, false, 128) SIZES;
BENCHMARK_CAPTURE(Ours, 24bit_alphaplane_mirrored, Flip24, 32) SIZES;
BENCHMARK_CAPTURE(Sdl, 24bit_alphaplane_unmirrored, Argb, false, false, 255) SIZES;
// Run-length, opaque and opacity 16
BENCHMARK_CAPTURE(Ours, 8bit_rle_opaque, Rle8, 32) SIZES;
// The SDL run-length rows use a colour key together with SDL_RLEACCEL.
BENCHMARK_CAPTURE(Sdl, 8bit_rle_opaque, Indexed, true, true, 255) SIZES;
BENCHMARK_CAPTURE(Ours, 16bit_rle_opaque, Rle16, 32) SIZES;
BENCHMARK_CAPTURE(Sdl, 16bit_rle_opaque, Rgb565, true, true, 255) SIZES;
BENCHMARK_CAPTURE(Ours, 8bit_rle_alpha16, Rle8, 16) SIZES;
BENCHMARK_CAPTURE(Sdl, 8bit_rle_alpha16, Indexed, true, true, 128) SIZES;
BENCHMARK_CAPTURE(Ours, 16bit_rle_alpha16, Rle16, 16) SIZES;
BENCHMARK_CAPTURE(Sdl, 16bit_rle_alpha16, Rgb565, true, true, 128) SIZES;
BENCHMARK_CAPTURE(Ours, 24bit_rle_opaque, Rle24, 32) SIZES;
// The ARGB surface has no colour key; its transparency comes from alpha, and RLE is switched on
// alone.
BENCHMARK_CAPTURE(Sdl, 24bit_rle_opaque, Argb, false, true, 255) SIZES;
BENCHMARK_CAPTURE(Ours, 24bit_rle_alpha16, Rle24, 16) SIZES;
BENCHMARK_CAPTURE(Sdl, 24bit_rle_alpha16, Argb, false, true, 128) SIZES;

}  // namespace

BENCHMARK_MAIN();
