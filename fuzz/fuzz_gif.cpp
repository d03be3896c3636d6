// Any bytes given to one GIF entry point, chosen at build time
// (ZARIZ_FUZZ_ENTRY): DecodeGif in both forms, KZ_GifToSprite, KZ_BgLoadGif,
// KZ_BgLoadGif16bit or KZ_SetTextFontGif. Animation playback is on and every
// delay lasts one frame, so every image of the input is decoded, with the
// frame loop running between them. What the call made is then drawn in one
// composed frame: the sprite at a zoom, angle and opacity taken from the
// input's last bytes, the layers scrolled and blended, a text of every code in
// the new font. Destinations are exactly as large as the contract says, so the
// sanitizers catch any write outside them.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ZAriz.h"
#include "display/display.h"
#include "display/headless.h"
#include "display/picture.h"

#ifndef ZARIZ_FUZZ_ENTRY
#error "ZARIZ_FUZZ_ENTRY chooses the entry point"
#endif

namespace {

enum Entry { kDecode, kSprite, kBg8, kBg16, kFont };
constexpr Entry kEntry = Entry(ZARIZ_FUZZ_ENTRY);

// Layers: 15 carries the refresh hook, the others what the input made.
constexpr uint8_t kHookLayer = 15, kLayer8 = 1, kLayer16 = 2, kTextLayer = 3;
constexpr uint8_t kFontNumber = 5;

void check(bool ok) {
    if (!ok) std::abort();
}

// The count stream of every row covers the row exactly, transparent spans
// where the index is 0 and opaque ones elsewhere, and four FF bytes close it.
void check_image(const KZ_Image* image) {
    check(image->depth == 1 && image->palette && image->pixels);
    if (image->full) {
        check(!image->rle && !image->rlelist);
        return;
    }
    check(image->palette[0] == kz_transpcolor);
    const auto* pixels = static_cast<const uint8_t*>(image->pixels);
    const uint8_t* end = image->rle;
    for (int row = 0; row < image->height; ++row) {
        const uint8_t* codes = image->rle + image->rlelist[row];
        check(codes == end);
        const uint8_t* line = pixels + size_t(row) * size_t(image->width);
        int x = 0;
        bool skip = true;
        while (x < image->width) {
            const int n = *codes++;
            check(x + n <= image->width);
            for (int i = 0; i < n; ++i, ++x) check((line[x] == 0) == skip);
            skip = !skip;
        }
        end = codes;
    }
    for (int i = 0; i < 4; ++i) check(end[i] == 0xFF);
}

// Runs inside every refresh: whatever delay is being waited ends after this frame.
void refresh_hook(uint8_t layer) {
    if (layer == kHookLayer) KZ_GifInfo.speed = 1e30f;
}

// Parameters of the composed frame, from the input's last bytes (past the
// trailer, where the decoder does not look).
struct Drawing {
    int32_t zoom, angle;
    int16_t alpha, x, y;
    int32_t scrollx, scrolly;
    int16_t layeralpha;
    uint8_t flip;
    explicit Drawing(FuzzedDataProvider& in)
        : zoom(in.ConsumeIntegralInRange<int32_t>(16, 16384)),
          angle(in.ConsumeIntegralInRange<int32_t>(-4096, 4096)),
          alpha(in.ConsumeIntegralInRange<int16_t>(0, 32)),
          x(in.ConsumeIntegralInRange<int16_t>(-300, 540)),
          y(in.ConsumeIntegralInRange<int16_t>(-300, 620)),
          scrollx(in.ConsumeIntegralInRange<int32_t>(-5000, 5000)),
          scrolly(in.ConsumeIntegralInRange<int32_t>(-5000, 5000)),
          layeralpha(in.ConsumeIntegralInRange<int16_t>(0, 32)),
          flip(in.ConsumeIntegral<uint8_t>()) {
        // Half the inputs draw the sprite unrotated at 1:1, through the direct blitters.
        if (in.ConsumeBool()) {
            zoom = 1024;
            angle = 0;
        }
    }
};

void place_layer(uint8_t layer, const Drawing& d) {
    if (!kz_bg[layer].active) return;
    KZ_BgScrollXY(layer, d.scrollx, d.scrolly);
    kz_bg[layer].alpha = d.layeralpha;
    kz_bg[layer].prio = uint16_t(10 + layer);
}

// DecodeGif in both forms, and at a narrower stride; the two forms are shown
// as layers of the caller's pixels.
void decode(const uint8_t* data, size_t size, int w, int h, std::vector<uint8_t>& out8,
            std::vector<uint16_t>& palette, std::vector<uint16_t>& out16) {
    out8.assign(size_t(w) * h, 0);
    palette.assign(256, 0);
    const int32_t r8 = DecodeGif(data, size, out8.data(), palette.data(), 0, int16_t(w));
    out16.assign(size_t(w) * h, 0);
    const int32_t r16 = DecodeGif(data, size, out16.data(), nullptr, 1, int16_t(w));
    // The player may stop a decode early in one form only if the other agrees.
    check(r8 == r16);
    std::vector<uint16_t> narrow(size_t(w / 2 + 1) * h);
    DecodeGif(data, size, narrow.data(), nullptr, 1, int16_t(w / 2 + 1));
    if (r8 != KZ_GIF_OK) return;
    const int32_t description[5] = {0, 1, w, h, 0};
    KZ_BgLoadEx(kLayer8, description, out8.data(), nullptr, palette.data());
    // A 16-bit picture layer owns its pixels: it gets a copy.
    auto* copy = static_cast<uint16_t*>(std::malloc(out16.size() * sizeof(uint16_t)));
    check(copy != nullptr);
    std::copy(out16.begin(), out16.end(), copy);
    KZ_BgLoadBitmapEx(kLayer16, copy, int16_t(w), int16_t(h), 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zp::use_headless();
    KZ_Init();
    kz_showfps = 0;
    // A 1 x 1 layer whose drawing runs the hook in every frame the decoder waits.
    KZ_BgLoadBitmap(kHookLayer, 1, 1, 1);
    kz_dovecto = refresh_hook;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Playback on: every graphics-control block counts and its delay is waited.
    KZ_GifInfo.first = 0;
    KZ_GifInfo.last = INT32_MAX;
    FuzzedDataProvider params(data, size);
    const Drawing d(params);

    const unsigned w = size >= 10 ? unsigned(data[6] | data[7] << 8) : 0;
    const unsigned h = size >= 10 ? unsigned(data[8] | data[9] << 8) : 0;
    const bool screen_ok = w >= 1 && h >= 1 && w <= KZ_GIF_MAXSIDE && h <= KZ_GIF_MAXSIDE;

    std::vector<uint8_t> out8;
    std::vector<uint16_t> palette, out16;
    switch (kEntry) {
        case kDecode:
            if (screen_ok) {
                decode(data, size, int(w), int(h), out8, palette, out16);
            } else {
                // Refused before a pixel is written, so a single pixel of room is enough.
                uint16_t one = 0;
                check(DecodeGif(data, size, &one, nullptr, 1, 1) != KZ_GIF_OK);
            }
            break;
        case kSprite:
            if (const KZ_Image* image = KZ_GifToSprite(data, size)) {
                check(screen_ok && image->width == int(w) && image->height == int(h));
                check_image(image);
                KZ_CreateSprite(0, image, uint16_t(w), uint16_t(h), d.x, d.y);
                KZ_Sprite* s = kz_sprites[0];
                s->zoom = d.zoom;
                s->angle = d.angle;
                s->alpha = d.alpha;
                s->flipx = d.flip & 1;
                s->flipy = (d.flip >> 1) & 1;
                s->prio = 5;
            } else {
                check(kz_nsprite_alloc == 0);
            }
            break;
        case kBg8:
            KZ_BgLoadGif(kLayer8, data, size);
            check(!kz_bg[kLayer8].active || screen_ok);
            break;
        case kBg16:
            KZ_BgLoadGif16bit(kLayer16, data, size);
            check(!kz_bg[kLayer16].active || screen_ok);
            break;
        case kFont:
            KZ_SetTextFontGif(kFontNumber, data, size);
            if (kz_fonts[kFontNumber]) {
                // Every code of the font, in a box the input places.
                char text[256];
                for (int c = 1; c < 256; ++c) text[c - 1] = char(c);
                text[255] = 0;
                KZ_LoadTextBg(kTextLayer);
                KZ_CreateTextEx(kTextLayer, 0, d.x, d.y, int16_t(d.x + 200), int16_t(d.y + 300), text, 0xFFFF,
                                kFontNumber, uint8_t(d.layeralpha), int8_t(d.flip & 7), int8_t(d.flip >> 5),
                                int8_t(d.flip % 3), 2048);
            }
            break;
    }
    place_layer(kLayer8, d);
    place_layer(kLayer16, d);

    // One composed frame of everything made.
    kz_whenrefresh();

    KZ_InitSprites();
    kz_cleanspritealloc();
    for (uint8_t layer : {kLayer8, kLayer16, kTextLayer}) KZ_BgDelete(layer);
    kz_releasefont(kFontNumber);
    return 0;
}
