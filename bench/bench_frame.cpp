// The worst frame of a busy round, composed by the engine (kz_whenrefresh) and
// the same frame composed by SDL2's software blitter with SDL2_gfx, as a user
// of those libraries would write it, in two ways: each keyed picture a
// colour-keyed RGB565 surface (the screen's format) with run-length
// acceleration ("sdl_rle"), or the same surface plain, blitted straight from
// its pixels with a source rectangle ("sdl_key"). Both use alpha-modulated
// blits, rotozoomSurface without smoothing then a blit, and the tint as a red
// surface blended at half strength; only the keyed pictures differ. Every
// side runs in this binary, part by part and whole; each part of ours is
// compared with the cheaper of SDL's two.
//
//   bench_frame                 interleaved repetitions, then the ratios
//   bench_frame --check         only the pixel comparison
//   bench_frame --count[=PART]  each part (or one) once per side, for scripts/callgrind-frame.sh
//   bench_frame --frame=FILE    write the engine's whole frame (raw RGB565)
//
// Before anything runs, every side draws every part from the same picture and
// must leave the same pixels, except for the rotated and zoomed parts, whose
// sampling differs by design.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ZAriz.h"
#include "kz_internal.h"
#include "ratios.h"
#include "rle_codes.h"

#ifdef ZARIZ_HAVE_SDL2GFX
#include <SDL2/SDL.h>
#include <SDL2/SDL2_rotozoom.h>

namespace {

constexpr int SW = KZ_SCREEN_W, SH = KZ_SCREEN_H;

// ---- the frame's parts --------------------------------------------------------------

enum Part { Clear, Title, Glyphs, Fade, Sparks, Squares, Balls, Arrows, Quit, GlyphsWide, Whole, NPARTS };
const char* const kPartName[NPARTS] = {"clear", "title", "glyphs", "fade",  "sparks",     "squares",
                                       "balls", "arrows", "quit",  "glyphs_wide_sheet", "whole"};
// The engine, and SDL's two ways with a keyed picture.
enum Side { Ours, SdlRle, SdlKey, NSIDES };
const char* const kSideName[NSIDES] = {"ours", "sdl_rle", "sdl_key"};

// Sampling differs by design where SDL2_gfx turns or scales; SDL's plain keyed
// blit at an alpha modulation weighs with the whole byte (72 / 255, not 9 / 32).
bool same_arithmetic(Part p, Side side) {
    return p != Squares && p != Arrows && p != Whole && !(p == Title && side == SdlKey);
}

// Sprite numbers and priorities of each part (a lower priority is in front).
struct Range {
    int first, count, prio;
};
const Range kRange[NPARTS] = {
    {0, 0, 0},         {1025, 1, 900},  {100, 40, 800},  {0, 0, 800},   {2048, 1024, 700}, {384, 32, 600},
    {256, 100, 500},   {1100, 30, 400}, {1024, 1, 0},    {3200, 40, 800}, {0, 0, 0},
};

// ---- pictures ------------------------------------------------------------------------

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bench_frame: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

KZ_Image* game_picture(const char* name) {
    static std::vector<std::vector<uint8_t>> keep;
    keep.push_back(read_file(std::string(ZARIZ_SOURCE_DIR) + "/game/assets/" + name + ".gif"));
    KZ_Image* image = KZ_GifToSprite(keep.back().data(), keep.back().size());
    if (!image) {
        std::fprintf(stderr, "bench_frame: %s is not a picture\n", name);
        std::exit(1);
    }
    return image;
}

// A 16-bit keyed sheet of 16 x 16 glyphs, filled by hand as a program would:
// pixels, then its run-length codes. Each glyph is three strokes. The wide
// sheet is kWide times as wide; its glyph column kWide * c + 1 holds glyph
// column c of the narrow one, so the same glyphs can be cut from either.
constexpr int kWide = 4;

struct Sheet {
    int w, h;
    std::vector<uint16_t> pixels;
    std::vector<uint8_t> rle;
    std::vector<uint16_t> list;
    KZ_Image image;
};

void draw_glyph(Sheet& s, int gx, int gy, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int stroke = 0; stroke < 3; ++stroke) {
        const bool across = rng() & 1;
        const int len = 6 + int(rng() % 8), thick = 2 + int(rng() % 2);
        const int x0 = 1 + int(rng() % (across ? 15 - len : 13)), y0 = 1 + int(rng() % (across ? 13 : 15 - len));
        const uint16_t colour = uint16_t(0x2104 + (rng() % 0xC000));
        for (int i = 0; i < len; ++i)
            for (int t = 0; t < thick; ++t) {
                const int x = across ? x0 + i : x0 + t, y = across ? y0 + t : y0 + i;
                s.pixels[size_t(gy * 16 + y) * s.w + gx * 16 + x] = colour;
            }
    }
}

Sheet* make_sheet(int columns) {
    auto* s = new Sheet{columns * 16, 96, {}, {}, {}, {}};
    s->pixels.assign(size_t(s->w) * s->h, 0xF81F);
    for (int gy = 0; gy < 6; ++gy)
        for (int gx = 0; gx < columns; ++gx) {
            const bool wide = columns > 16;
            const int narrow_column = wide ? (gx % kWide == 1 ? gx / kWide : -1) : gx;
            draw_glyph(*s, gx, gy, narrow_column >= 0 ? uint32_t(gy * 16 + narrow_column) : uint32_t(1000 + gx + gy * 64));
        }
    encode_pairs(s->w, s->h, [s](int i) { return s->pixels[size_t(i)] != 0xF81F; }, s->rle, s->list);
    s->image = {s->pixels.data(), nullptr, s->list.data(), s->rle.data(), nullptr, 2, 0, s->w, s->h};
    return s;
}

// ---- SDL's forms of the pictures ---------------------------------------------------------

SDL_Surface* surface565(int w, int h) { return SDL_CreateRGBSurfaceWithFormat(0, w, h, 16, SDL_PIXELFORMAT_RGB565); }

uint16_t* row565(SDL_Surface* s, int y) {
    return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch);
}

// A colour-keyed RGB565 surface of a keyed picture, run-length accelerated if
// asked. The key is a colour no opaque pixel has.
SDL_Surface* keyed565(const KZ_Image& im, bool rle, uint8_t alphamod = 255) {
    const int w = im.width, h = im.height;
    std::vector<bool> used(65536);
    auto colour = [&](int i, bool& opaque) -> uint16_t {
        if (im.depth == 1) {
            const uint8_t index = static_cast<const uint8_t*>(im.pixels)[i];
            opaque = index != 0;
            return im.palette[index];
        }
        const uint16_t p = static_cast<const uint16_t*>(im.pixels)[i];
        opaque = p != kz_transpcolor;
        return p;
    };
    for (int i = 0; i < w * h; ++i) {
        bool opaque;
        uint16_t c = colour(i, opaque);
        if (opaque) used[c] = true;
    }
    uint16_t key = 0xF81F;
    while (used[key]) ++key;
    SDL_Surface* s = surface565(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool opaque;
            uint16_t c = colour(y * w + x, opaque);
            row565(s, y)[x] = opaque ? c : key;
        }
    SDL_SetColorKey(s, SDL_TRUE, key);
    SDL_SetSurfaceRLE(s, rle ? 1 : 0);
    if (alphamod != 255) {
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(s, alphamod);
    }
    return s;
}

// One 8-bit frame as an INDEX8 surface, the form SDL2_gfx turns fastest;
// keyed at index 0 unless the picture is full.
SDL_Surface* indexed_frame(const KZ_Image& im, int fw, int fh, int frame) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, fw, fh, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
        const uint16_t p = im.palette[i];
        // Widened so that SDL's conversion back to RGB565 gives p itself.
        colours[i] = {uint8_t((p >> 11) << 3), uint8_t((p >> 5 & 63) << 2), uint8_t((p & 31) << 3), 255};
    }
    SDL_SetPaletteColors(s->format->palette, colours, 0, 256);
    const uint8_t* px = static_cast<const uint8_t*>(im.pixels) + size_t(frame) * fw * fh;
    for (int y = 0; y < fh; ++y) std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, px + y * fw, size_t(fw));
    if (!im.full) SDL_SetColorKey(s, SDL_TRUE, 0);
    return s;
}

// ---- the scene ---------------------------------------------------------------------------

struct Scene {
    KZ_Image *title, *ball, *square;
    Sheet *sheet, *wide;
    SDL_Surface* screen;  // SDL's frame
    struct Keyed {
        SDL_Surface *title, *ball, *quit, *sheet, *wide;
    } keyed[NSIDES];  // SdlRle and SdlKey
    SDL_Surface* tint;
    std::vector<SDL_Surface*> ball_frames, square_frames;
};

Scene scene;

void place(int n, const KZ_Image* im, int w, int h, int x, int y, int prio) {
    KZ_CreateSprite(n, im, uint16_t(w), uint16_t(h), int16_t(x), int16_t(y));
    kz_sprites[n]->prio = int16_t(prio);
}

void build_scene() {
    scene.title = game_picture("title");
    scene.ball = game_picture("ball_gif");
    scene.square = game_picture("carre");
    scene.sheet = make_sheet(16);
    scene.wide = make_sheet(16 * kWide);

    KZ_InitSprites();
    kz_window[0] = {0, 0, SW - 1, SH - 1};
    kz_transpcolor = 0xF81F;
    kz_bgcolor = 0x18E3;
    std::mt19937 rng(20240611);
    auto any = [&](int n) { return int(rng() % uint32_t(n)); };

    place(kRange[Title].first, scene.title, 238, 37, 120, 160, kRange[Title].prio);
    kz_sprites[kRange[Title].first]->alpha = 9;

    // Glyphs: a glyph (gc, gr) of the sheet lands at (gx, gy); the sprite is
    // the whole sheet, limited to that glyph.
    for (int i = 0; i < 40; ++i) {
        const int gc = any(16), gr = any(6), gx = 4 + (i % 10) * 23, gy = 60 + (i / 10) * 20 + any(4);
        for (Part p : {Glyphs, GlyphsWide}) {
            const Sheet& s = p == Glyphs ? *scene.sheet : *scene.wide;
            const int col = p == Glyphs ? gc : kWide * gc + 1, n = kRange[p].first + i;
            place(n, &s.image, s.w, s.h, gx - col * 16 + s.w / 2, gy - gr * 16 + s.h / 2, kRange[p].prio);
            KZ_SetSpriteLimits(n, int16_t(col * 16), int16_t(gr * 16), int16_t(col * 16 + 15), int16_t(gr * 16 + 15));
            kz_sprites[n]->active = p == Glyphs;
        }
    }
    KZ_SetFadeLimits(0, 0, SW - 1, SH - 1);
    kz_fade.level = 16;
    kz_fade.color = 0xF800;
    kz_fade.prio = uint16_t(kRange[Fade].prio);

    for (int i = 0; i < kRange[Sparks].count; ++i) {
        const int n = kRange[Sparks].first + i, c = any(4), r = any(4);
        place(n, scene.ball, 8, 8, any(SW + 8) - 4, any(SH + 8) - 4, kRange[Sparks].prio);
        kz_sprites[n]->frame = int16_t(any(6));
        KZ_SetSpriteLimits(n, int16_t(c * 2), int16_t(r * 2), int16_t(c * 2 + 1), int16_t(r * 2 + 1));
    }
    for (int i = 0; i < kRange[Squares].count; ++i) {
        const int n = kRange[Squares].first + i;
        place(n, scene.square, 16, 16, 10 + any(SW - 20), 10 + any(SH - 20), kRange[Squares].prio);
        kz_sprites[n]->zoom = 768;
    }
    for (int i = 0; i < kRange[Balls].count; ++i) {
        const int n = kRange[Balls].first + i;
        place(n, scene.ball, 8, 8, any(SW + 8) - 4, any(SH + 8) - 4, kRange[Balls].prio);
        kz_sprites[n]->frame = int16_t(any(6));
    }
    for (int i = 0; i < kRange[Arrows].count; ++i) {
        const int n = kRange[Arrows].first + i;
        place(n, scene.ball, 8, 8, 8 + any(SW - 16), 8 + any(SH - 16), kRange[Arrows].prio);
        kz_sprites[n]->frame = int16_t(any(6));
        kz_sprites[n]->angle = 1 + any(511);
    }
    place(kRange[Quit].first, &kz_quit, 16, 16, 232, 8, kRange[Quit].prio);

    scene.screen = surface565(SW, SH);
    for (Side side : {SdlRle, SdlKey}) {
        const bool rle = side == SdlRle;
        scene.keyed[side] = {keyed565(*scene.title, rle, 9 * 8), keyed565(*scene.ball, rle), keyed565(kz_quit, rle),
                             keyed565(scene.sheet->image, rle), keyed565(scene.wide->image, rle)};
    }
    scene.tint = surface565(SW, SH);
    SDL_FillRect(scene.tint, nullptr, 0xF800);
    SDL_SetSurfaceBlendMode(scene.tint, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(scene.tint, 128);
    for (int f = 0; f < 6; ++f) scene.ball_frames.push_back(indexed_frame(*scene.ball, 8, 8, f));
    for (int f = 0; f < 2; ++f) scene.square_frames.push_back(indexed_frame(*scene.square, 16, 16, f));
}

// ---- the two sides, part by part -------------------------------------------------------

// Every sprite of a part in the compositor's order: the highest number first.
template <typename F>
void each_sprite(Part p, F f) {
    for (int n = kRange[p].first + kRange[p].count - 1; n >= kRange[p].first; --n) f(*kz_sprites[n]);
}

// The clear part is the compositor with nothing to draw: the clear, the lists
// and the walk over the levels.
struct NothingVisible {
    std::vector<uint8_t> was;
    uint8_t fade;
    NothingVisible() : fade(kz_fade.level) {
        for (int n = kz_minsprite; n <= kz_maxsprite; ++n)
            if (kz_sprites[n]) {
                was.push_back(kz_sprites[n]->active);
                kz_sprites[n]->active = 0;
            }
        kz_fade.level = 32;
    }
    ~NothingVisible() {
        size_t i = 0;
        for (int n = kz_minsprite; n <= kz_maxsprite; ++n)
            if (kz_sprites[n]) kz_sprites[n]->active = was[i++];
        kz_fade.level = fade;
    }
};

void ours(Part p) {
    switch (p) {
    case Clear:  // under NothingVisible
    case Whole: kz_whenrefresh(); break;
    case Fade: kz_dotransp(); break;
    default:
        // As inside the compositor, which opens a frame for the run-length
        // index (its codes are compared once per frame).
        kz_rlecompose(true);
        for (int n = kRange[p].first + kRange[p].count - 1; n >= kRange[p].first; --n) KZ_ShowSprite(int16_t(n));
        kz_rlecompose(false);
        break;
    }
}

SDL_Surface* keyed_surface(Part p, Side side) {
    const Scene::Keyed& k = scene.keyed[side];
    switch (p) {
    case Title: return k.title;
    case Glyphs: return k.sheet;
    case GlyphsWide: return k.wide;
    case Quit: return k.quit;
    default: return k.ball;
    }
}

void theirs(Part p, Side side) {
    SDL_Surface* screen = scene.screen;
    switch (p) {
    case Clear: SDL_FillRect(screen, nullptr, kz_bgcolor); return;
    case Fade: SDL_BlitSurface(scene.tint, nullptr, screen, nullptr); return;
    case Whole:
        for (Part q : {Clear, Title, Glyphs, Fade, Sparks, Squares, Balls, Arrows, Quit}) theirs(q, side);
        return;
    case Squares:
    case Arrows:
        each_sprite(p, [&](const KZ_Sprite& s) {
            SDL_Surface* frame = (p == Squares ? scene.square_frames : scene.ball_frames)[size_t(s.frame)];
            SDL_Surface* turned = rotozoomSurface(frame, (s.angle & 511) * 360.0 / 512.0, s.zoom / 1024.0, SMOOTHING_OFF);
            SDL_Rect at{s.x - turned->w / 2, s.y - turned->h / 2, 0, 0};
            SDL_BlitSurface(turned, nullptr, screen, &at);
            SDL_FreeSurface(turned);
        });
        return;
    default: {
        SDL_Surface* from = keyed_surface(p, side);
        each_sprite(p, [&](const KZ_Sprite& s) {
            SDL_Rect piece{s.limitx1, s.frame * s.h + s.limity1, s.limitx2 - s.limitx1 + 1, s.limity2 - s.limity1 + 1};
            SDL_Rect at{s.x - (s.w >> 1) + s.limitx1, s.y - (s.h >> 1) + s.limity1, 0, 0};
            SDL_BlitSurface(from, &piece, screen, &at);
        });
        return;
    }
    }
}

// The engine's clear part runs under NothingVisible, which its caller keeps.
void run(Part p, Side side) { side == Ours ? ours(p) : theirs(p, side); }

// Hides the scene for the engine's clear part only.
struct ForPart {
    std::optional<NothingVisible> hide;
    ForPart(Part p, Side side) {
        if (p == Clear && side == Ours) hide.emplace();
    }
};

// ---- the pixel comparison -----------------------------------------------------------------

void fill_both(uint32_t seed) {
    std::mt19937 rng(seed);
    for (uint16_t& p : kz_buffer) p = uint16_t(rng());
    for (int y = 0; y < SH; ++y) std::memcpy(row565(scene.screen, y), kz_buffer + y * SW, SW * 2);
}

bool same_pixels() {
    for (int y = 0; y < SH; ++y)
        if (std::memcmp(row565(scene.screen, y), kz_buffer + y * SW, SW * 2) != 0) return false;
    return true;
}

uint64_t frame_hash() {
    uint64_t h = 1469598103934665603u;
    for (uint16_t p : kz_buffer) h = (h ^ p) * 1099511628211u;
    return h;
}

// Compares ours with each of SDL's sides part by part, and the whole frame
// without its turned and scaled sprites; reports on stderr. Leaves the
// engine's whole frame in kz_buffer.
bool check_pixels() {
    bool all = true;
    for (Side side : {SdlRle, SdlKey}) {
        std::fprintf(stderr, "pixels, ours against %s:", kSideName[side]);
        for (int p = 0; p < Whole; ++p) {
            if (!same_arithmetic(Part(p), side)) continue;
            fill_both(uint32_t(p));
            {
                ForPart setting(Part(p), Ours);
                run(Part(p), Ours);
            }
            run(Part(p), side);
            const bool same = same_pixels();
            all = all && same;
            std::fprintf(stderr, " %s %s,", kPartName[p], same ? "same" : "DIFFERENT");
        }
        // The whole frame without the parts drawn otherwise by design.
        auto show = [side](uint8_t on) {
            for (Part p : {Title, Squares, Arrows})
                if (!same_arithmetic(p, side))
                    for (int i = 0; i < kRange[p].count; ++i) kz_sprites[kRange[p].first + i]->active = on;
        };
        show(0);
        fill_both(99);
        run(Whole, Ours);
        for (Part q : {Clear, Title, Glyphs, Fade, Sparks, Balls, Quit})
            if (q == Clear || same_arithmetic(q, side)) run(q, side);
        const bool same = same_pixels();
        all = all && same;
        std::fprintf(stderr, " whole frame without the parts drawn otherwise %s\n", same ? "same" : "DIFFERENT");
        show(1);
    }
    run(Whole, Ours);
    std::fprintf(stderr, "the engine's whole frame: hash %016llx\n", (unsigned long long)frame_hash());
    return all;
}

// ---- benchmarks and their ratios ---------------------------------------------------------------

void measure(benchmark::State& state, Part p, Side side) {
    ForPart setting(p, side);
    for (auto _ : state) {
        run(p, side);
        benchmark::ClobberMemory();
    }
}

}  // namespace

// One run of a part, alone in its function so that callgrind can count it.
extern "C" __attribute__((noinline)) void zariz_counted(int part, int side) { run(Part(part), Side(side)); }

int main(int argc, char** argv) {
    build_scene();
    std::vector<char*> args(argv, argv + argc);
    bool count = false, check = false;
    std::string only;  // --count=PART: that part alone
    for (size_t i = 1; i < args.size();) {
        const std::string a = args[i];
        if (a.rfind("--count", 0) == 0 || a == "--check" || a.rfind("--frame=", 0) == 0) {
            if (a.rfind("--count", 0) == 0) {
                count = true;
                only = a.size() > 8 ? a.substr(8) : "";
            }
            check = check || a == "--check";
            if (a.rfind("--frame=", 0) == 0) {
                check_pixels();
                std::ofstream(a.substr(8), std::ios::binary).write(reinterpret_cast<const char*>(kz_buffer), sizeof kz_buffer);
                return 0;
            }
            args.erase(args.begin() + ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    if (!check_pixels()) return 1;
    if (check) return 0;
    if (count) {
        // Two runs to settle, then the counted one.
        for (int p = 0; p < NPARTS; ++p)
            for (int side = 0; side < NSIDES && (only.empty() || only == kPartName[p]); ++side) {
                ForPart setting{Part(p), Side(side)};
                run(Part(p), Side(side));
                run(Part(p), Side(side));
                zariz_counted(p, side);
                std::printf("%s %s\n", kPartName[p], kSideName[side]);
            }
        return 0;
    }
    std::vector<Ratios::Row> rows;
    auto name_of = [](int side, int p) { return std::string(kSideName[side]) + "/" + kPartName[p]; };
    for (int p = 0; p < NPARTS; ++p) {
        auto name = [&](int side) { return name_of(side, p); };
        for (int side = 0; side < NSIDES; ++side)
            benchmark::RegisterBenchmark(name(side).c_str(), measure, Part(p), Side(side))
                ->ComputeStatistics("min", minimum)
                ->ReportAggregatesOnly(true);
        rows.push_back({kPartName[p], name(Ours), {name(SdlRle), name(SdlKey)}});
    }
    // The floor: one copy of a whole frame (153,600 bytes).
    benchmark::RegisterBenchmark("copy/frame", [](benchmark::State& state) {
        static uint16_t to[SW * SH];
        for (auto _ : state) {
            std::memcpy(to, kz_buffer, sizeof to);
            benchmark::DoNotOptimize(to);
            benchmark::ClobberMemory();
        }
    })->ComputeStatistics("min", minimum)->ReportAggregatesOnly(true);
    Ratios ratios;
    run_interleaved(args, ratios);
    ratios.table("ours beside SDL", rows);
    ratios.table("beside a frame copy", std::vector<Ratios::Row>{{"whole", name_of(Ours, Whole), {"copy/frame"}}});
    benchmark::Shutdown();
    return 0;
}
#else
int main() {
    std::fprintf(stderr, "bench_frame: built without SDL2_gfx, nothing to compare\n");
    return 0;
}
#endif
