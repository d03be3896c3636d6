// Allocation failures in every GIF entry point: the 1st, 2nd, 3rd ...
// allocation of a call is made to fail in turn, until a call runs with none
// failing. Each failed call must refuse cleanly, leave nothing allocated and
// leave the image registry, the layers and the fonts as they were.
//
// The allocation functions of this executable are replaced (the engine's,
// giflib's and the C++ runtime's all come here) and pass on to the C library,
// or to the address sanitizer's allocator in the sanitizer build, whose leak
// checker then sees everything as well.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "support/gif_maker.h"
#include "support/harness.h"

extern "C" {
// The sanitizer's allocator when it is linked in, else the C library's.
void* __interceptor_malloc(size_t) __attribute__((weak));
void* __interceptor_calloc(size_t, size_t) __attribute__((weak));
void* __interceptor_realloc(void*, size_t) __attribute__((weak));
void __interceptor_free(void*) __attribute__((weak));
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

// The hooks run before the sanitizer runtime has set itself up (it allocates
// while it starts), so they are not instrumented.
#define ALLOC_HOOK __attribute__((no_sanitize_address, no_sanitize_undefined))

namespace {

// While armed, allocations are counted; the one numbered `fail_at` (from 0)
// returns null, and every block handed out is remembered until it is freed.
struct AllocWatch {
    bool armed = false;
    long fail_at = -1;
    long count = 0;
    bool failed = false;
    static constexpr size_t kMaxLive = 4096;
    void* live[kMaxLive];
    size_t nlive = 0;
    bool overflow = false;
};
AllocWatch watch;

// True when this allocation is to fail.
ALLOC_HOOK bool next_fails() {
    if (!watch.armed) return false;
    if (watch.count++ != watch.fail_at) return false;
    watch.failed = true;
    return true;
}

ALLOC_HOOK void remember(void* p) {
    if (!watch.armed || !p) return;
    if (watch.nlive == AllocWatch::kMaxLive) {
        watch.overflow = true;
        return;
    }
    watch.live[watch.nlive++] = p;
}

ALLOC_HOOK void forget(void* p) {
    for (size_t i = 0; i < watch.nlive; ++i)
        if (watch.live[i] == p) {
            watch.live[i] = watch.live[--watch.nlive];
            return;
        }
}

ALLOC_HOOK void* real_malloc(size_t n) { return __interceptor_malloc ? __interceptor_malloc(n) : __libc_malloc(n); }
ALLOC_HOOK void* real_calloc(size_t n, size_t m) { return __interceptor_calloc ? __interceptor_calloc(n, m) : __libc_calloc(n, m); }
ALLOC_HOOK void* real_realloc(void* p, size_t n) { return __interceptor_realloc ? __interceptor_realloc(p, n) : __libc_realloc(p, n); }
ALLOC_HOOK void real_free(void* p) { __interceptor_free ? __interceptor_free(p) : __libc_free(p); }

}  // namespace

extern "C" {

ALLOC_HOOK void* malloc(size_t n) noexcept {
    if (next_fails()) return nullptr;
    void* p = real_malloc(n);
    remember(p);
    return p;
}

ALLOC_HOOK void* calloc(size_t n, size_t m) noexcept {
    if (next_fails()) return nullptr;
    void* p = real_calloc(n, m);
    remember(p);
    return p;
}

ALLOC_HOOK void* realloc(void* old, size_t n) noexcept {
    if (next_fails()) return nullptr;
    void* p = real_realloc(old, n);
    if (p || n == 0) forget(old);
    remember(p);
    return p;
}

ALLOC_HOOK void* reallocarray(void* old, size_t n, size_t m) noexcept {
    if (m && n > SIZE_MAX / m) return nullptr;
    return realloc(old, n * m);
}

ALLOC_HOOK void free(void* p) noexcept {
    if (!p) return;
    forget(p);
    real_free(p);
}

}  // extern "C"

// The C++ runtime's allocations go the same way, so that they are counted too.
void* operator new(size_t n) {
    if (void* p = malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return malloc(n ? n : 1); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return malloc(n ? n : 1); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }

namespace {

using namespace gifmk;

// What the entry points may change: the registry, the layers, the fonts.
struct EngineState {
    uint16_t images;
    KZ_Image* registry[2048];
    KZ_Bg layers[16];
    KZ_Font* fonts[16];
    KZ_Font font6{};

    static EngineState take() {
        EngineState s;
        s.images = kz_nsprite_alloc;
        std::memcpy(s.registry, kz_sprite_alloc, sizeof s.registry);
        std::memcpy(s.layers, kz_bg, sizeof s.layers);
        std::memcpy(s.fonts, kz_fonts, sizeof s.fonts);
        if (kz_fonts[6]) s.font6 = *kz_fonts[6];
        return s;
    }
    // Layers that were free may keep stale fields; only their flag counts.
    void expect_same_as(const EngineState& before) const {
        EXPECT_EQ(images, before.images);
        EXPECT_EQ(std::memcmp(registry, before.registry, sizeof registry), 0);
        for (int n = 0; n < 16; ++n) {
            EXPECT_EQ(layers[n].active, before.layers[n].active) << "layer " << n;
            if (before.layers[n].active) {
                EXPECT_EQ(std::memcmp(&layers[n], &before.layers[n], sizeof(KZ_Bg)), 0) << "layer " << n;
            }
        }
        EXPECT_EQ(std::memcmp(fonts, before.fonts, sizeof fonts), 0);
        EXPECT_EQ(std::memcmp(&font6, &before.font6, sizeof font6), 0);
    }
};

// A picture that takes giflib through its allocating paths: a global map,
// a local map, comment and graphics-control extensions, an interlaced image,
// several images; magenta at index 1, so that the sprite's palette is
// reordered and a run-length table made; ink in the cells of a font sheet.
Bytes busy_gif() {
    const int w = 64, h = 16;
    Bytes first(size_t(w) * h), second(size_t(w / 2) * (h / 2));
    for (size_t i = 0; i < first.size(); ++i) first[i] = uint8_t((i % 3) ? 1 : i % 4);
    for (size_t i = 0; i < second.size(); ++i) second[i] = uint8_t(i % 7 == 0 ? 2 : 1);
    Map global = ramp(4);
    global[1] = kMagenta;
    Map local = ramp(8);
    local[1] = kMagenta;
    return GifMaker(w, h, global)
        .extension(COMMENT_EXT_FUNC_CODE, {'h', 'i'})
        .control(0)
        .image(0, 0, w, h, first, true)
        .control(0)
        .image(5, 3, w / 2, h / 2, second, false, local)
        .image(60, 14, 4, 2, Bytes(8, 3))
        .finish();
}

struct EntryPoint {
    std::string name;
    std::function<bool(const Bytes&)> call;  // true when the call made its result
    std::function<void()> release;           // frees what a successful call made
};

class GifAllocation : public ::testing::Test {
protected:
    void SetUp() override {
        engine_reset();
        KZ_GifInfo.first = 0;
        KZ_GifInfo.last = 0;
    }
    void TearDown() override { engine_reset(); }
};

TEST_F(GifAllocation, EveryFailureIsRefusedCleanlyAndLeavesTheEngineAsItWas) {
    const Bytes gif = busy_gif();
    // Things the calls must leave alone: an image, a picture layer, a text
    // layer and a font of their own.
    ASSERT_NE(KZ_GifToSprite(gif.data(), gif.size()), nullptr);
    KZ_BgLoadGif16bit(2, gif.data(), gif.size());
    KZ_LoadTextBg(4);
    KZ_SetTextFontGif(6, gif.data(), gif.size());
    ASSERT_NE(kz_fonts[6], nullptr);
    ASSERT_EQ(kz_bg[2].active, 1);

    std::vector<uint8_t> out8(64 * 16);
    std::vector<uint16_t> out16(64 * 16), palette(256);
    const EntryPoint entries[] = {
        {"DecodeGif 8-bit",
         [&](const Bytes& g) { return DecodeGif(g.data(), g.size(), out8.data(), palette.data(), 0, 64) == KZ_GIF_OK; },
         [] {}},
        {"DecodeGif 16-bit",
         [&](const Bytes& g) { return DecodeGif(g.data(), g.size(), out16.data(), nullptr, 1, 64) == KZ_GIF_OK; },
         [] {}},
        {"KZ_GifToSprite", [](const Bytes& g) { return KZ_GifToSprite(g.data(), g.size()) != nullptr; },
         [] { kz_cleanspritealloc(); }},
        {"KZ_BgLoadGif",
         [](const Bytes& g) {
             KZ_BgLoadGif(3, g.data(), g.size());
             return kz_bg[3].active == 1;
         },
         [] { KZ_BgDelete(3); }},
        {"KZ_BgLoadGif16bit",
         [](const Bytes& g) {
             KZ_BgLoadGif16bit(5, g.data(), g.size());
             return kz_bg[5].active == 1;
         },
         [] { KZ_BgDelete(5); }},
        {"KZ_SetTextFontGif",
         [](const Bytes& g) {
             KZ_SetTextFontGif(9, g.data(), g.size());
             return kz_fonts[9] != nullptr;
         },
         [] { kz_releasefont(9); }},
        {"KZ_SetTextFontGif over a font",
         [](const Bytes& g) {
             const KZ_Font* old = kz_fonts[6];
             KZ_SetTextFontGif(6, g.data(), g.size());
             return kz_fonts[6] != old;
         },
         [] { kz_releasefont(6); }},
    };
    for (const EntryPoint& entry : entries) {
        SCOPED_TRACE(entry.name);
        long failures = 0;
        for (long n = 0;; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n + 1) + " fails");
            const EngineState before = EngineState::take();
            watch = {};
            watch.fail_at = n;
            watch.armed = true;
            const bool made = entry.call(gif);
            watch.armed = false;
            ASSERT_FALSE(watch.overflow);
            if (!watch.failed) {
                // Every allocation succeeded: the call completes.
                EXPECT_TRUE(made);
                entry.release();
                EXPECT_EQ(watch.nlive, 0u) << "blocks left after release";
                break;
            }
            ++failures;
            EXPECT_FALSE(made);
            EXPECT_EQ(watch.nlive, 0u) << "blocks left behind";
            EngineState::take().expect_same_as(before);
            if (HasFailure()) return;
        }
        // The call does allocate, so some failures were tried.
        EXPECT_GE(failures, 3) << entry.name;
    }
}

}  // namespace
