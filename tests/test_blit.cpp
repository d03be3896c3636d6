// Clipping, the direct, run-length and letter blitters, and the quit button.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "ZAriz.h"

namespace {

// Short names for the screen size, used as the row stride of kz_buffer. The cases below bear out a
// screen 240 columns wide and 320 rows high: a 16 wide copy at x = 230 keeps 10 columns, and a
// copy at y = 310 keeps 10 rows.
constexpr int SW = KZ_SCREEN_W, SH = KZ_SCREEN_H;
// The fill every test starts from, so that any pixel that differs from it was written by a draw.
constexpr uint16_t BACKDROP = 0x2945;

// A reference into kz_buffer at column x, row y, stored row by row. Nothing checks the range, so
// callers keep x in 0..SW-1 and y in 0..SH-1.
uint16_t& at(int x, int y) { return kz_buffer[y * SW + x]; }

// The engine's drawing state is global, so each test begins from the same known state. Several
// tests call SetUp() again between cases to reset the screen and the state mid-test.
class Blit : public ::testing::Test {
protected:
    void SetUp() override {
        // Window 0 is the whole screen, corners inclusive. Windows 1 to 15 are zeroed, and a
        // window with every corner at 0 clips to the single pixel (0, 0), which ClipWindows relies
        // on.
        kz_window[0] = {0, 0, SW - 1, SH - 1};
        for (int i = 1; i < 16; ++i) kz_window[i] = {0, 0, 0, 0};
        kz_curwindow = 0;
        // With -1, no sprite's source rectangle narrows a copy. Setting it to a slot makes
        // KZ_AdjustCopyLimits apply that sprite's limitx1..limity2.
        kz_cursprite = -1;
        // The key colour. The keyed 16-bit blitters skip source pixels of this value, as the
        // reference below models.
        kz_transpcolor = 0xF81F;
        alphalayer = nullptr;
        std::fill(std::begin(kz_buffer), std::end(kz_buffer), BACKDROP);
    }
    // Clears the sprite index so that a slot borrowed by one test never narrows a later test's
    // copies.
    void TearDown() override { kz_cursprite = -1; }
};

// A comparable copy of kz_limits. The bounds are source offsets, left and top inclusive, right and
// bottom exclusive: a 16 wide copy at x = -5 gives left 5, right 16, so source columns 5 to 15
// reach the screen.
struct Limits {
    int left, top, right, bottom;
    // The defaulted equality and the printer below let EXPECT_EQ compare Limits values and show
    // both sides when they differ.
    bool operator==(const Limits&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Limits& l) {
    return o << "{" << l.left << ", " << l.top << ", " << l.right << ", " << l.bottom << "}";
}

// Runs the engine's clip for a w by h copy at (x, y) and reads back the global result. For
// example, x = 230 and w = 16 on the 240 wide screen give right = 10, so columns 230 to 239 are
// drawn.
Limits limits_for(int x, int y, int w, int h) {
    KZ_AdjustCopyLimits(x, y, w, h);
    return {kz_limits.left, kz_limits.top, kz_limits.right, kz_limits.bottom};
}

// An empty range in either direction means nothing is drawn, whatever the other bounds say.
bool empty(const Limits& l) { return l.left >= l.right || l.top >= l.bottom; }

// ---- clipping ---------------------------------------------------------------

TEST_F(Blit, ClipLimits) {
    // Each case is a 16 by 16 copy at an edge of the screen. At x = -16 the range is 16 to 16,
    // which is empty. At (224, 304) the copy fits exactly into the bottom right corner.
    struct Case {
        int x, y;
        Limits want;
    } cases[] = {
        {-5, 0, {5, 0, 16, 16}},   {230, 0, {0, 0, 10, 16}},  {0, 310, {0, 0, 16, 10}},
        {-16, 0, {16, 0, 16, 16}}, {240, 0, {0, 0, 0, 16}},   {0, 320, {0, 0, 16, 0}},
        {0, -16, {0, 16, 16, 16}}, {100, 100, {0, 0, 16, 16}}, {224, 304, {0, 0, 16, 16}},
    };
    for (const Case& c : cases) EXPECT_EQ(limits_for(c.x, c.y, 16, 16), c.want) << c.x << ", " << c.y;
}

// The expectations show that window 3 covers the single pixel (10, 20). At x = 5, source column 5
// lands on screen column 10. At x = 11, no source column can reach column 10.
TEST_F(Blit, ClipWindows) {
    KZ_SetWindowLimits(3, 10, 20, 10, 20);
    kz_curwindow = 3;
    EXPECT_EQ(limits_for(5, 15, 16, 16), (Limits{5, 5, 6, 6}));
    EXPECT_EQ(limits_for(11, 15, 16, 16), (Limits{0, 5, 0, 6}));

    // A window never set lets only pixel (0, 0) through.
    std::vector<uint16_t> white(16 * 16, 0xFFFF);
    // Every other window, never set, clips to (0, 0). Copied at (-3, -3), source pixel (3, 3)
    // lands there, and repeated writes to that pixel still count once. Window 3 then takes source
    // (10, 10) at screen (10, 20), so exactly two pixels change.
    for (uint8_t n = 1; n < 16; ++n) {
        if (n == 3) continue;
        kz_curwindow = n;
        EXPECT_EQ(limits_for(0, 0, 16, 16), (Limits{0, 0, 1, 1}));
        KZ_Copy16bitFastCopy(white.data(), 16, 16, -3, -3, 32);
    }
    kz_curwindow = 3;
    KZ_Copy16bitFastCopy(white.data(), 16, 16, 0, 10, 32);
    int changed = 0;
    for (uint16_t p : kz_buffer) changed += p != BACKDROP;
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(at(0, 0), 0xFFFF);
    EXPECT_EQ(at(10, 20), 0xFFFF);
}

// Sprite 7's limits select source columns and rows 2 to 3, inclusive. They are drawn at their own
// offsets from (x, y), not moved to the frame's corner. At x = -3, source column 2 would fall on
// screen column -1, so the left bound becomes 3.
TEST_F(Blit, SourceRectangleNarrowsWithoutMoving) {
    KZ_Sprite sprite{};
    sprite.limitx1 = 2;
    sprite.limity1 = 2;
    sprite.limitx2 = 3;
    sprite.limity2 = 3;
    // Slot 7 is borrowed with a stack object. The original pointer is put back at the end: only
    // EXPECTs come before it, so the restore always runs before the sprite goes out of scope.
    KZ_Sprite* saved = kz_sprites[7];
    kz_sprites[7] = &sprite;
    kz_cursprite = 7;
    EXPECT_EQ(limits_for(50, 60, 8, 8), (Limits{2, 2, 4, 4}));
    // The window still wins where it is narrower.
    EXPECT_EQ(limits_for(-3, 60, 8, 8), (Limits{3, 2, 4, 4}));

    std::vector<uint16_t> frame(64);
    // Each pixel encodes its own index, 0x100 + row * 8 + column, so the screen shows which source
    // pixel landed where.
    for (int i = 0; i < 64; ++i) frame[i] = uint16_t(0x100 + i);
    KZ_Copy16bitFastCopy(frame.data(), 8, 8, 50, 60, 32);
    int changed = 0;
    for (uint16_t p : kz_buffer) changed += p != BACKDROP;
    EXPECT_EQ(changed, 4);
    EXPECT_EQ(at(52, 62), 0x100 + 2 * 8 + 2);
    EXPECT_EQ(at(53, 63), 0x100 + 3 * 8 + 3);
    kz_sprites[7] = saved;
}

// ---- a reference for every blitter, pixel by pixel ------------------------------

enum Kind { K8ToScreen, K8Fast, K16ToScreen, K16Fast, K24, K24Flip };
// Indexed by Kind, so its order must match the enum's.
const char* const kKindName[] = {"8bitToScreen", "8bitFastCopy", "16bitToScreen", "16bitFastCopy",
                                 "24bitToScreen", "24bitToScreenFlip"};

// One picture in all three forms: palette indices for depth 1, 16-bit pixels for depths 2 and 3,
// and per-pixel weights from 0 to 32 for depth 3. The palette always has 256 entries, so any index
// byte is valid.
struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> index;   // depth 1
    std::vector<uint16_t> pixel;  // depths 2 and 3
    std::vector<uint8_t> alpha;   // depth 3
    std::vector<uint16_t> palette = std::vector<uint16_t>(256);
};

// kz_blend gives the source weight a out of 32 and the destination the rest; BlendRoundsDown below
// pins the rounding.
uint16_t blend(uint16_t s, uint16_t d, int a) { return kz_blend(s, d, uint32_t(a)); }

// Dispatches one blitter. The global alphalayer is pointed at this image's weights first, since
// the depth-3 blitters read their weights from it. The two Fast blitters and the unflipped 24-bit
// one take no flip arguments.
void draw(Kind k, const Image& im, int x, int y, int A, bool fx, bool fy) {
    alphalayer = const_cast<uint8_t*>(im.alpha.data());
    switch (k) {
    case K8ToScreen: KZ_Copy8bitToScreen(im.index.data(), im.palette.data(), im.w, im.h, x, y, A, fx, fy); break;
    case K8Fast: KZ_Copy8bitFastCopy(im.index.data(), im.palette.data(), im.w, im.h, x, y, A); break;
    case K16ToScreen: KZ_Copy16bitToScreen(im.pixel.data(), im.w, im.h, x, y, A, fx, fy); break;
    case K16Fast: KZ_Copy16bitFastCopy(im.pixel.data(), im.w, im.h, x, y, A); break;
    case K24: KZ_Copy24bitToScreen(im.pixel.data(), im.w, im.h, x, y, A); break;
    case K24Flip: KZ_Copy24bitToScreenFlip(im.pixel.data(), im.w, im.h, x, y, A, fx, fy); break;
    }
}

// A source rectangle with inclusive corners, in image coordinates.
struct Rect {
    int x1, y1, x2, y2;
};

// What the documented arithmetic gives, worked out pixel by pixel: the visible
// columns and rows are found by testing each one against the window and the
// source rectangle, not through the clip formulas.
void reference(std::vector<uint16_t>& buf, Kind k, const Image& im, int x, int y, int A, bool fx, bool fy,
               const KZ_Window& W, Rect src) {
    // A weight of zero or below draws nothing, in every blitter. The Opacity test's cases 0 and -5
    // show the same.
    if (A <= 0) return;
    // A column is visible when it lies inside the source rectangle and its screen column lies
    // inside the window, all bounds inclusive. Rows are tested the same way. Both tests are
    // intervals, so the visible set is one contiguous range.
    auto visible_col = [&](int c) { return c >= src.x1 && c <= src.x2 && x + c >= W.x1 && x + c <= W.x2; };
    auto visible_row = [&](int r) { return r >= src.y1 && r <= src.y2 && y + r >= W.y1 && y + r <= W.y2; };
    // L and T are the first visible column and row; R and B are one past the last. They stay -1
    // when nothing is visible.
    int L = -1, R = -1, T = -1, B = -1;
    for (int c = 0; c < im.w; ++c)
        if (visible_col(c)) {
            if (L < 0) L = c;
            R = c + 1;
        }
    for (int r = 0; r < im.h; ++r)
        if (visible_row(r)) {
            if (T < 0) T = r;
            B = r + 1;
        }
    if (L < 0 || T < 0) return;
    // The Fast blitters and the plain 24-bit one never mirror, whatever the flags say.
    if (k == K8Fast || k == K16Fast || k == K24) fx = fy = false;
    for (int r = T; r < B; ++r)
        for (int c = L; c < R; ++c) {
            // A mirrored frame reverses only its visible rows among themselves. At y = -4 the
            // visible rows are T = 4 to B = 16, so screen row 0 (r = 4) shows source row 4 + 16 -
            // 1 - 4 = 15.
            int sr = fy ? T + B - 1 - r : r;
            // The 8-bit keyed blitter mirrors columns over the whole width; the others mirror only
            // the visible span. At x = -4, screen column 0 is c = 4: the 8-bit one shows 16 - 1 -
            // 4 = 11, the others 4 + 16 - 1 - 4 = 15.
            int sc = !fx ? c : k == K8ToScreen ? im.w - 1 - c : L + R - 1 - c;
            int i = sr * im.w + sc;
            uint16_t& d = buf[(y + r) * SW + x + c];
            switch (k) {
            case K8ToScreen:
            case K8Fast:
                // Index 0 is a hole only for the keyed 8-bit blitter. The Fast one draws it
                // through palette[0].
                if (k == K8ToScreen && im.index[i] == 0) break;
                d = A == 32 ? im.palette[im.index[i]] : blend(im.palette[im.index[i]], d, A);
                break;
            case K16ToScreen:
            case K16Fast:
                // Likewise, the key colour is skipped only by the keyed 16-bit blitter. The Fast
                // one copies it as an ordinary colour.
                if (k == K16ToScreen && im.pixel[i] == 0xF81F) break;
                d = A == 32 ? im.pixel[i] : blend(im.pixel[i], d, A);
                break;
            case K24:
            // Depth 3 always blends with each pixel's own weight, scaled by A / 32 and rounded
            // down. Weight 16 at A = 16 gives 16 * 16 >> 5 = 8. Weight 1 at A = 16 gives 0.
            case K24Flip: d = blend(im.pixel[i], d, A == 32 ? im.alpha[i] : im.alpha[i] * A >> 5); break;
            }
        }
}

// A snapshot of the whole screen, the base that an expected picture is built on.
std::vector<uint16_t> screen_copy() { return std::vector<uint16_t>(std::begin(kz_buffer), std::end(kz_buffer)); }

// Where the picture differs from the expected one, as "x,y: got want".
std::string first_difference(const std::vector<uint16_t>& want) {
    // A quick whole-buffer compare first. On a mismatch, scans for the first differing pixel and
    // reports its column and row. An empty string means a match, so ASSERT_EQ against "" prints
    // the place that went wrong.
    if (std::memcmp(kz_buffer, want.data(), sizeof kz_buffer) == 0) return "";
    for (int i = 0; i < SW * SH; ++i)
        if (kz_buffer[i] != want[i]) {
            char text[64];
            std::snprintf(text, sizeof text, "(%d, %d): %04X, want %04X", i % SW, i / SW, kz_buffer[i], want[i]);
            return text;
        }
    return "";
}

// A clip window anywhere on the screen, corners in order.
KZ_Window random_window(std::mt19937& rng) {
    // Corners are drawn independently and then ordered, so windows range from a single pixel to
    // the whole screen.
    std::uniform_int_distribution<int> any(0, 1 << 30);
    int x1 = any(rng) % SW, x2 = any(rng) % SW, y1 = any(rng) % SH, y2 = any(rng) % SH;
    return {int16_t(std::min(x1, x2)), int16_t(std::min(y1, y2)), int16_t(std::max(x1, x2)),
            int16_t(std::max(y1, y2))};
}

// Each pixel gets a kind from 0 to 9. Kinds 0 and 1 are holes in every form: index 0, the key
// colour, weight 0. Kinds 2 to 4 take a weight from 0 to 32, the rest weight 32. Non-hole indices
// are forced odd, so they are never 0, and a random colour equal to the key becomes 0. The holes
// of all three forms therefore fall in the same places.
Image random_image(std::mt19937& rng, int w, int h) {
    Image im;
    im.w = w;
    im.h = h;
    std::uniform_int_distribution<int> byte(0, 255), word(0, 0xFFFF), pick(0, 9);
    for (auto& p : im.palette) p = uint16_t(word(rng));
    for (int i = 0; i < w * h; ++i) {
        int kind = pick(rng);  // some holes, some partial weights, mostly opaque
        im.index.push_back(kind < 2 ? 0 : uint8_t(byte(rng) | 1));
        uint16_t colour = uint16_t(word(rng));
        im.pixel.push_back(kind < 2 ? 0xF81F : colour == 0xF81F ? 0 : colour);
        im.alpha.push_back(kind < 2 ? 0 : kind < 5 ? uint8_t(byte(rng) % 33) : 32);
    }
    return im;
}

// Six hundred random trials. In each, all six blitters draw in turn over the same screen, and the
// expected picture is updated before each draw, so every blitter is checked on top of what the one
// before left.
TEST_F(Blit, DirectBlittersMatchTheReference) {
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> any(0, 1 << 30);
    // Includes the edges: weights 0 and -5 (nothing drawn), 1, 31 and 32.
    const int alphas[] = {32, 32, 16, 1, 31, 0, -5, 7};
    KZ_Sprite sprite{};
    KZ_Sprite* saved = kz_sprites[9];
    kz_sprites[9] = &sprite;
    for (int iter = 0; iter < 600; ++iter) {
        // Every seventh trial allows widths up to 300, wider than the screen itself.
        int w = 1 + any(rng) % (iter % 7 == 0 ? 300 : 40), h = 1 + any(rng) % 40;
        Image im = random_image(rng, w, h);
        // Two trials in three use a random window; the third uses the full screen.
        const KZ_Window W = iter % 3 ? random_window(rng) : KZ_Window{0, 0, SW - 1, SH - 1};
        kz_window[5] = W;
        kz_curwindow = 5;
        Rect src = {0, 0, w - 1, h - 1};
        // One trial in four narrows the source through sprite 9's limits, and the reference gets
        // the same rectangle. x2 = x1 + r % (w - x1) keeps x2 within x1 to w - 1, and the same
        // holds for the rows.
        if (iter % 4 == 1) {
            src = {any(rng) % w, any(rng) % h, 0, 0};
            src.x2 = src.x1 + any(rng) % (w - src.x1);
            src.y2 = src.y1 + any(rng) % (h - src.y1);
            sprite.limitx1 = int16_t(src.x1);
            sprite.limity1 = int16_t(src.y1);
            sprite.limitx2 = int16_t(src.x2);
            sprite.limity2 = int16_t(src.y2);
            kz_cursprite = 9;
        } else {
            kz_cursprite = -1;
        }
        // x runs from -w - 20 to SW + w - 21, so many draws are partly or wholly off screen on
        // either side. y is chosen the same way.
        int x = any(rng) % (SW + 2 * w) - w - 20, y = any(rng) % (SH + 2 * h) - h - 20;
        int A = alphas[iter % 8];
        bool fx = any(rng) & 1, fy = any(rng) & 1;
        std::vector<uint16_t> want = screen_copy();
        for (Kind k : {K8ToScreen, K8Fast, K16ToScreen, K16Fast, K24, K24Flip}) {
            reference(want, k, im, x, y, A, fx, fy, W, src);
            draw(k, im, x, y, A, fx, fy);
            ASSERT_EQ(first_difference(want), "")
                << kKindName[k] << " iteration " << iter << ": " << w << "x" << h << " at " << x << "," << y
                << " alpha " << A << " flips " << fx << fy;
        }
    }
    kz_sprites[9] = saved;
}

// ---- direct blitters: the telling cases ------------------------------------------

// 16 x 16 frames whose pixels name their own source column (or row): index or
// colour 1 + column.
Image probe(bool by_row) {
    // All three forms show the same value on screen: palette entry v is 0x1000 + v, and the pixel
    // is 0x1000 + v as well, where v = 1 + column (or 1 + row). Weights are full, so depth 3
    // copies exactly.
    Image im;
    im.w = im.h = 16;
    for (int i = 0; i < 256; ++i) im.palette[i] = uint16_t(0x1000 + i);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            int v = 1 + (by_row ? r : c);
            im.index.push_back(uint8_t(v));
            im.pixel.push_back(uint16_t(0x1000 + v));
            im.alpha.push_back(32);
        }
    return im;
}

// Recovers the source column or row from a drawn pixel. It is only meaningful where a probe pixel
// was drawn.
int source_shown(int x, int y) { return at(x, y) - 0x1000 - 1; }

// At x = -4, four columns are clipped. The 8-bit keyed blitter mirrors over the full width, so
// screen column 0 shows 11 and column 11 shows 0. The others mirror the visible twelve, showing 15
// and 4. Drawn whole at x = 100, all three show 15 at column 100 and 0 at column 115.
TEST_F(Blit, MirroredColumnsOfAClippedFrame) {
    struct Case {
        Kind kind;
        int clipped, unclipped;  // source column on screen column 0 at x = -4; at the left edge at x = 100
    } cases[] = {{K8ToScreen, 11, 15}, {K16ToScreen, 15, 15}, {K24Flip, 15, 15}};
    Image im = probe(false);
    for (const Case& c : cases) {
        // Resets the screen and state so each case starts from the plain backdrop.
        SetUp();
        draw(c.kind, im, -4, 0, 32, true, false);
        draw(c.kind, im, 100, 0, 32, true, false);
        EXPECT_EQ(source_shown(0, 0), c.clipped) << kKindName[c.kind];
        EXPECT_EQ(source_shown(11, 0), c.clipped - 11) << kKindName[c.kind];
        EXPECT_EQ(source_shown(100, 0), c.unclipped) << kKindName[c.kind];
        EXPECT_EQ(source_shown(115, 0), 0) << kKindName[c.kind];
    }
}

// Rows mirror within the visible part for all three blitters alike. Row 12 is untouched because
// the frame ends at -4 + 16 = 12.
TEST_F(Blit, MirroredRowsOfAClippedFrame) {
    Image im = probe(true);
    for (Kind k : {K8ToScreen, K16ToScreen, K24Flip}) {
        SetUp();
        draw(k, im, 10, -4, 32, false, true);
        EXPECT_EQ(source_shown(10, 0), 15) << kKindName[k];
        EXPECT_EQ(source_shown(10, 11), 4) << kKindName[k];
        EXPECT_EQ(at(10, 12), BACKDROP) << kKindName[k];
    }
}

// A 4 by 4 white square drawn over black at (20, 20). Column 24 is one past its right edge and
// must stay black at every weight.
TEST_F(Blit, Opacity) {
    Image im;
    im.w = im.h = 4;
    im.palette[1] = 0xFFFF;
    im.index.assign(16, 1);
    im.pixel.assign(16, 0xFFFF);
    im.alpha.assign(16, 32);
    struct Case {
        int alpha;
        uint16_t want;
    } cases[] = {{0, 0x0000}, {-5, 0x0000}, {32, 0xFFFF}, {16, 0x7BEF}};
    for (Kind k : {K8ToScreen, K8Fast, K16ToScreen, K16Fast, K24, K24Flip})
        for (const Case& c : cases) {
            std::fill(std::begin(kz_buffer), std::end(kz_buffer), 0x0000);
            draw(k, im, 20, 20, c.alpha, false, false);
            EXPECT_EQ(at(21, 22), c.want) << kKindName[k] << " at " << c.alpha;
            EXPECT_EQ(at(24, 22), 0x0000);
        }
}

// The fade's span over every pixel value, at every weight 0 to 32, for colours
// at the channels' ends and between: pixel for pixel the one blend.
TEST_F(Blit, FadeSpanIsTheBlendForEveryPixelAndWeight) {
    // 40503 is odd, so i * 40503 taken modulo 65536 visits every 16-bit value once over the first
    // 65536 entries; the blend is checked against every possible destination pixel.
    std::vector<uint16_t> span(65536 + 3);  // the last block overlaps the one before
    for (uint16_t colour : {0x0000, 0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410, 0x7BEF, 0x4A69, 0xB5B6}) {
        for (int a = 0; a <= 32; ++a) {
            for (size_t i = 0; i < span.size(); ++i) span[i] = uint16_t(i * 40503u);
            // Each element must equal kz_blend with the span colour as the source at weight a.
            kz_blendspan(span.data(), colour, int(span.size()), a);
            for (size_t i = 0; i < span.size(); ++i)
                ASSERT_EQ(span[i], kz_blend(colour, uint16_t(i * 40503u), uint32_t(a)))
                    << "colour " << colour << ", weight " << a << ", pixel " << uint16_t(i * 40503u);
        }
    }
}

TEST_F(Blit, BlendRoundsDown) {
    // Red over blue at 8: blue 31 * 24 / 32 = 23.25 gives 23; black over white at 16.
    std::vector<uint16_t> red(16, 0xF800), black(16, 0x0000);
    std::fill(std::begin(kz_buffer), std::end(kz_buffer), 0x001F);
    KZ_Copy16bitFastCopy(red.data(), 16, 1, 0, 0, 8);
    // Red 31 * 8 / 32 = 7.75 rounds down to 7, and 7 << 11 = 0x3800. Blue keeps 23 = 0x17.
    // Together they give 0x3817.
    EXPECT_EQ(at(3, 0), 0x3817);
    std::fill(std::begin(kz_buffer), std::end(kz_buffer), 0xFFFF);
    KZ_Copy16bitFastCopy(black.data(), 16, 1, 0, 0, 16);
    // Red and blue 31 * 16 / 32 = 15.5 give 15, and green 63 * 16 / 32 = 31.5 gives 31, so the
    // result is 0x7800 | 0x3E0 | 0xF = 0x7BEF.
    EXPECT_EQ(at(3, 0), 0x7BEF);
}

// A 2 by 1 image with a hole in column 0 in both forms. Each blitter draws on its own row.
TEST_F(Blit, TransparencyOfThePlainAndMirroringRoutines) {
    Image im;
    im.w = 2;
    im.h = 1;
    im.index = {0, 5};
    im.palette[0] = 0x1111;
    im.palette[5] = 0x5555;
    im.pixel = {0xF81F, 0x5555};
    // An image without holes, drawn mirrored, still loses its index 0 pixels.
    draw(K8ToScreen, im, 0, 0, 32, true, false);
    draw(K8Fast, im, 0, 1, 32, false, false);
    draw(K16ToScreen, im, 0, 2, 32, false, false);
    draw(K16Fast, im, 0, 3, 32, false, false);
    // Row 0, mirrored: index 5 lands on column 0 and the index 0 pixel is skipped. Rows 1 and 3
    // show that the Fast blitters draw palette[0] and the key colour as ordinary pixels.
    EXPECT_EQ(at(0, 0), 0x5555);
    EXPECT_EQ(at(1, 0), BACKDROP);
    EXPECT_EQ(at(0, 1), 0x1111);
    EXPECT_EQ(at(0, 2), BACKDROP);
    EXPECT_EQ(at(0, 3), 0xF81F);
}

TEST_F(Blit, AlphaPlaneWeights) {
    Image im;
    im.w = 3;
    im.h = 1;
    im.pixel = {0xFFFF, 0xFFFF, 0xFFFF};
    im.alpha = {16, 1, 32};
    std::fill(std::begin(kz_buffer), std::end(kz_buffer), 0x0000);
    // A = 16 halves every weight: 16 becomes 8, 1 becomes 0, and 32 becomes 16, which gives 0x7BEF
    // over black.
    draw(K24, im, 0, 0, 16, false, false);
    EXPECT_EQ(at(0, 0), 0x39E7);  // weight 8: 31 * 8 / 32 = 7, 63 * 8 / 32 = 15
    EXPECT_EQ(at(1, 0), 0x0000);  // weight 0
    EXPECT_EQ(at(2, 0), 0x7BEF);
}

// A frame as wide as the screen, each row filled with its own row number. At y = -50, screen row y
// shows source row y + 50, so the 400-row frame is clipped at both top and bottom. The second half
// draws wholly below and wholly above the screen, and nothing may change.
TEST_F(Blit, FullScreenWidthBlockCopy) {
    const int h = 400;
    std::vector<uint16_t> frame(SW * h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < SW; ++c) frame[r * SW + c] = uint16_t(r);
    KZ_Copy16bitFastCopy(frame.data(), SW, h, 0, -50, 32);
    for (int y : {0, 1, 160, 319}) {
        EXPECT_EQ(at(0, y), y + 50);
        EXPECT_EQ(at(239, y), y + 50);
    }
    SetUp();
    KZ_Copy16bitFastCopy(frame.data(), SW, h, 0, 320, 32);
    KZ_Copy16bitFastCopy(frame.data(), SW, h, 0, -400, 32);
    EXPECT_EQ(first_difference(std::vector<uint16_t>(SW * SH, BACKDROP)), "");
}

TEST_F(Blit, FarOffPositionsStayEmpty) {
    // W.x1 - x no longer fits 16 bits here; the limits must stay an empty range.
    for (int x : {-32768, -32000, 32767, 32000})
        for (int y : {-32768, 0, 32767}) EXPECT_TRUE(empty(limits_for(x, y, 16, 16))) << x << ", " << y;
    // Zero and negative widths give an empty range as well.
    EXPECT_TRUE(empty(limits_for(0, 0, 0, 16)));
    EXPECT_TRUE(empty(limits_for(0, 0, -3, 16)));

    // Far-off positions with both flips set go through every blitter's mirroring path, and still
    // nothing may be drawn.
    Image im = probe(false);
    for (int x : {-32768, -32700, 32767})
        for (Kind k : {K8ToScreen, K8Fast, K16ToScreen, K16Fast, K24, K24Flip}) draw(k, im, x, 0, 32, true, true);
    EXPECT_EQ(first_difference(std::vector<uint16_t>(SW * SH, BACKDROP)), "");
}

// ---- run-length blitters ---------------------------------------------------------

// Codes for rows of skip/run pairs, counts over 255 split with a zero count.
void put_count(std::vector<uint8_t>& rle, int n, std::vector<uint8_t>& kinds, int kind, int nkinds) {
    // A count over 255 is emitted as 255 followed by zero counts for the other kinds, so the skip,
    // run, ... cycle stays aligned. For example, a skip of 300 in pairs becomes 255, 0, 45: skip
    // 255, run 0, skip 45.
    while (n > 255) {
        rle.push_back(255);
        for (int k = 1; k < nkinds; ++k) rle.push_back(0);
        n -= 255;
    }
    rle.push_back(uint8_t(n));
    kinds.push_back(uint8_t(kind));
}

// codes is the byte stream for all rows. list holds each row's starting offset in codes as a
// 16-bit value, so every row must start within the first 65536 bytes.
struct Rle {
    std::vector<uint8_t> codes;
    std::vector<uint16_t> list;
};

// Depths 1 and 2: skip, run, ... from the image's own transparency.
Rle encode_pairs(int w, int h, const std::function<bool(int)>& opaque) {
    Rle out;
    std::vector<uint8_t> kinds;
    for (int r = 0; r < h; ++r) {
        out.list.push_back(uint16_t(out.codes.size()));
        int c = 0;
        while (c < w) {
            int s = c;
            while (c < w && !opaque(r * w + c)) ++c;
            put_count(out.codes, c - s, kinds, 0, 2);
            if (c == w) break;
            s = c;
            while (c < w && opaque(r * w + c)) ++c;
            put_count(out.codes, c - s, kinds, 1, 2);
        }
    }
    // Four 0xFF bytes follow the last row. The quit button's own codes end with the same four
    // bytes, as checked below.
    out.codes.insert(out.codes.end(), 4, 0xFF);
    return out;
}

// Depth 3: skip, blend run, solid run. Weight 0 pixels may sit in blend runs and
// weight 32 ones in either kind of run (same result); the choice is random so
// that zero counts appear everywhere.
Rle encode_triples(const Image& im, std::mt19937& rng) {
    Rle out;
    std::vector<uint8_t> kinds;
    for (int r = 0; r < im.h; ++r) {
        out.list.push_back(uint16_t(out.codes.size()));
        int c = 0;
        const uint8_t* a = im.alpha.data() + r * im.w;
        while (c < im.w) {
            int s = c;
            while (c < im.w && a[c] == 0 && (rng() & 3)) ++c;
            put_count(out.codes, c - s, kinds, 0, 3);
            s = c;
            while (c < im.w && (a[c] != 32 || !(rng() & 1))) ++c;
            put_count(out.codes, c - s, kinds, 1, 3);
            s = c;
            while (c < im.w && a[c] == 32 && (rng() & 3)) ++c;
            put_count(out.codes, c - s, kinds, 2, 3);
        }
    }
    out.codes.insert(out.codes.end(), 4, 0xFF);
    return out;
}

// Each run-length form is compared with the keyed direct drawing, without flips or a source
// rectangle. The expected picture keeps accumulating, so the 16-bit and 24-bit draws land on top
// of the earlier ones. The weights here exclude 0.
TEST_F(Blit, RunLengthBlittersMatchTheDirectOnes) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> any(0, 1 << 30);
    const int alphas[] = {32, 16, 1, 31, 32};
    for (int iter = 0; iter < 500; ++iter) {
        int w = 1 + any(rng) % (iter % 9 == 0 ? 280 : 40), h = 1 + any(rng) % 30;
        Image im = random_image(rng, w, h);
        const KZ_Window W = iter % 2 ? random_window(rng) : KZ_Window{0, 0, SW - 1, SH - 1};
        kz_window[4] = W;
        kz_curwindow = 4;
        int x = any(rng) % (SW + 2 * w) - w - 10, y = any(rng) % (SH + 2 * h) - h - 10;
        int A = alphas[iter % 5];
        Rect src = {0, 0, w - 1, h - 1};

        // Depth 1 holes are index 0; depth 2 holes are the key colour. Both encodings come from
        // the same random image.
        Rle r8 = encode_pairs(w, h, [&](int i) { return im.index[i] != 0; });
        std::vector<uint16_t> want = screen_copy();
        reference(want, K8ToScreen, im, x, y, A, false, false, W, src);
        KZ_Copy8bitRLE(im.index.data(), im.palette.data(), r8.codes.data(), r8.list.data(), w, h, x, y, A);
        ASSERT_EQ(first_difference(want), "") << "8bitRLE iteration " << iter;

        Rle r16 = encode_pairs(w, h, [&](int i) { return im.pixel[i] != 0xF81F; });
        reference(want, K16ToScreen, im, x, y, A, false, false, W, src);
        KZ_Copy16bitRLE(im.pixel.data(), r16.codes.data(), r16.list.data(), w, h, x, y, A);
        ASSERT_EQ(first_difference(want), "") << "16bitRLE iteration " << iter;

        Rle r24 = encode_triples(im, rng);
        reference(want, K24, im, x, y, A, false, false, W, src);
        // These calls do not go through draw(), so the weights for the 24-bit run-length blitter
        // are pointed at directly.
        alphalayer = im.alpha.data();
        KZ_Copy24bitRLE(im.pixel.data(), r24.codes.data(), r24.list.data(), w, h, x, y, A);
        ASSERT_EQ(first_difference(want), "") << "24bitRLE iteration " << iter;
    }
}

// Frame 0 of the quit button, drawn from its own codes. Row 1 is 3, 10, 3, so x = 224 fills 227 to
// 236, and x = -5 fills -2 to 7, clipped to 0 to 7. Row 3 is 1, 14, 1, so x = 230 fills 231 to
// 244, clipped to 239. Rows 0 and 15 are single skips.
TEST_F(Blit, QuitButtonFrameZero) {
    const uint16_t* px = kz_quit_Sprite;
    struct Case {
        int x;
        int row, first, last;  // screen columns filled on that screen row
    } cases[] = {{224, 1, 227, 236}, {-5, 1, 0, 7}, {230, 3, 231, 239}};
    for (const Case& c : cases) {
        SetUp();
        KZ_Copy16bitRLE(px, kz_quit_RLE, kz_quit_RLEList, 16, 16, c.x, 0, 32);
        for (int sx = 0; sx < SW; ++sx) {
            bool inside = sx >= c.first && sx <= c.last;
            EXPECT_EQ(at(sx, c.row) != BACKDROP, inside) << "x " << c.x << " column " << sx;
            if (inside) {
                // A filled pixel must hold the sprite's pixel at that source column, x units to
                // the left.
                EXPECT_EQ(at(sx, c.row), px[c.row * 16 + sx - c.x]);
            }
        }
        for (int sx = 0; sx < SW; ++sx) {
            EXPECT_EQ(at(sx, 0), BACKDROP);
            EXPECT_EQ(at(sx, 15), BACKDROP);
        }
    }
    SetUp();
    // Wholly left of the window: no code is read, so none needs to exist.
    KZ_Copy16bitRLE(px, nullptr, nullptr, 16, 16, -700, 0, 32);
    EXPECT_EQ(first_difference(std::vector<uint16_t>(SW * SH, BACKDROP)), "");
}

TEST_F(Blit, DepthThreeRowWithItsOwnWeights) {
    // Codes 2, 3, 4, 1, 0, 6: columns 2-4 blend, 5-8 solid, 9 skipped, 10-15 solid.
    const uint8_t codes[] = {2, 3, 4, 1, 0, 6, 0xFF, 0xFF, 0xFF, 0xFF};
    const uint16_t list[] = {0};
    std::vector<uint16_t> px(16, 0xFFFF);
    // At A = 32, blend pixels take their own weights: 16 gives 0x7BEF over black, and 1 gives 63 /
    // 32 = 1 in green only, which is 0x0020. At A = 16 those weights halve to 16, 8 and 0, and
    // solid columns blend at 16.
    std::vector<uint8_t> alpha = {0, 0, 32, 16, 1, 32, 32, 32, 32, 0, 32, 32, 32, 32, 32, 32};
    alpha[5] = 7;  // a solid run ignores its weights
    alphalayer = alpha.data();
    struct Case {
        int x, A;
        std::array<uint16_t, 16> want;
    } cases[] = {
        {0, 32, {0, 0, 0xFFFF, 0x7BEF, 0x0020, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                 0xFFFF}},
        {0, 16, {0, 0, 0x7BEF, 0x39E7, 0, 0x7BEF, 0x7BEF, 0x7BEF, 0x7BEF, 0, 0x7BEF, 0x7BEF, 0x7BEF, 0x7BEF,
                 0x7BEF, 0x7BEF}},
        // left 6: the rest of the solid run, then columns 10-15
        {-6, 32, {0, 0, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
        {-6, 16, {0, 0, 0, 0, 0, 0, 0x7BEF, 0x7BEF, 0x7BEF, 0, 0x7BEF, 0x7BEF, 0x7BEF, 0x7BEF, 0x7BEF, 0x7BEF}},
    };
    // The check skips off-screen columns, so the entries for columns 0 to 5 in the x = -6 cases
    // are never compared.
    for (const Case& c : cases) {
        std::fill(std::begin(kz_buffer), std::end(kz_buffer), 0x0000);
        KZ_Copy24bitRLE(px.data(), codes, list, 16, 1, c.x, 0, c.A);
        for (int col = 0; col < 16; ++col)
            if (c.x + col >= 0) {
                EXPECT_EQ(at(c.x + col, 0), c.want[col]) << "x " << c.x << " A " << c.A << " col " << col;
            }
    }
}

// ---- the quit button ------------------------------------------------------------------

TEST(QuitButton, RecordAndRunLengthRowsFollowThePixels) {
    // The record's fields point at the shared arrays. Depth 2 with full set to 0 means it draws
    // through its run-length codes. It is 64 rows high: four 16-row frames stacked.
    EXPECT_EQ(kz_quit.pixels, kz_quit_Sprite);
    EXPECT_EQ(kz_quit.alpha, nullptr);
    EXPECT_EQ(kz_quit.rlelist, kz_quit_RLEList);
    EXPECT_EQ(kz_quit.rle, kz_quit_RLE);
    EXPECT_EQ(kz_quit.palette, nullptr);
    EXPECT_EQ(kz_quit.depth, 2);
    EXPECT_EQ(kz_quit.full, 0);
    EXPECT_EQ(kz_quit.width, 16);
    EXPECT_EQ(kz_quit.height, 64);

    // Re-deriving the codes from the pixels must reproduce the stored ones byte for byte: 176 row
    // bytes plus the four 0xFF bytes.
    Rle derived = encode_pairs(16, 64, [](int i) { return kz_quit_Sprite[i] != 0xF81F; });
    ASSERT_EQ(derived.codes.size(), 180u);
    EXPECT_TRUE(std::equal(derived.codes.begin(), derived.codes.end(), kz_quit_RLE));
    EXPECT_TRUE(std::equal(derived.list.begin(), derived.list.end(), kz_quit_RLEList));

    // Every frame has the same outline: a fully transparent first and last row, then rows inset by
    // 3, 2 and 1 toward the middle.
    const std::vector<uint8_t> rows[16] = {{16},       {3, 10, 3}, {2, 12, 2}, {1, 14, 1}, {1, 14, 1}, {1, 14, 1},
                                           {1, 14, 1}, {1, 14, 1}, {1, 14, 1}, {1, 14, 1}, {1, 14, 1}, {1, 14, 1},
                                           {1, 14, 1}, {2, 12, 2}, {3, 10, 3}, {16}};
    for (int f = 0; f < 4; ++f)
        for (int r = 0; r < 16; ++r) {
            const uint8_t* code = kz_quit_RLE + kz_quit_RLEList[f * 16 + r];
            EXPECT_TRUE(std::equal(rows[r].begin(), rows[r].end(), code)) << "frame " << f << " row " << r;
        }
    // Row 15 (frame 0's last row, the one count 16) starts at byte 43, so row 16 starts one byte
    // later. Row 17 starts at 45 with three counts, which puts row 18 at 48.
    EXPECT_EQ(kz_quit_RLEList[15], 43);
    EXPECT_EQ(kz_quit_RLEList[16], 44);
    EXPECT_EQ(kz_quit_RLEList[17], 45);
    EXPECT_EQ(kz_quit_RLEList[18], 48);
    for (int i = 176; i < 180; ++i) EXPECT_EQ(kz_quit_RLE[i], 0xFF);
}

TEST(QuitButton, FramesAreRedGreenBlueYellow) {
    // The body colour at the frame's centre, channels scaled to 0..31.
    for (int f = 0; f < 4; ++f) {
        // Samples row 8, column 3 of frame f. Green's six bits are halved so that all channels
        // compare on 0 to 31, and a channel counts as lit above 16.
        uint16_t p = kz_quit_Sprite[(f * 16 + 8) * 16 + 3];
        int r = p >> 11, g = (p >> 5 & 63) >> 1, b = p & 31;
        bool want[4][3] = {{true, false, false}, {false, true, false}, {false, false, true}, {true, true, false}};
        EXPECT_EQ(r > 16, want[f][0]) << f;
        EXPECT_EQ(g > 16, want[f][1]) << f;
        EXPECT_EQ(b > 16, want[f][2]) << f;
        // The highlight band is lighter than the body.
        uint16_t h = kz_quit_Sprite[(f * 16 + 3) * 16 + 3];
        EXPECT_GT((h >> 11) + (h >> 5 & 63) / 2 + (h & 31), r + g + b) << f;
    }
}

// ---- letters -------------------------------------------------------------------------

TEST_F(Blit, Letters) {
    // A 5 x 2 glyph: ink in columns 0, 2 and 4 of row 0 and 1, 3 of row 1.
    const uint16_t m = 0xFFFF;
    // The mask holds 0xFFFF for ink and 0 elsewhere. The coloured glyph keeps its ten colours
    // followed by the mask in one array, which is the form KZ_CopyLetter reads here.
    std::vector<uint16_t> mask = {m, 0, m, 0, m, 0, m, 0, m, 0};
    std::vector<uint16_t> glyph = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555,
                                   0x6666, 0x7777, 0x8888, 0x9999, 0xAAAA};
    glyph.insert(glyph.end(), mask.begin(), mask.end());

    // At x = 236 only glyph columns 0 to 3 fit on screen. Column 4's ink is clipped, and it must
    // not wrap onto the next row's column 0.
    KZ_CopyPlainLetter(mask.data(), 0xFFFF, 5, 2, 236, 0, 32);  // clipped after four columns
    EXPECT_EQ(at(236, 0), 0xFFFF);
    EXPECT_EQ(at(237, 0), BACKDROP);
    EXPECT_EQ(at(238, 1), BACKDROP);
    EXPECT_EQ(at(239, 1), 0xFFFF);
    EXPECT_EQ(at(0, 1), BACKDROP);

    std::fill(std::begin(kz_buffer), std::end(kz_buffer), 0x0000);
    // A = 16 blends white over black to 0x7BEF. A = 0 below leaves the pixel black.
    KZ_CopyPlainLetter(mask.data(), 0xFFFF, 5, 2, 10, 10, 16);
    EXPECT_EQ(at(10, 10), 0x7BEF);
    EXPECT_EQ(at(11, 10), 0x0000);
    KZ_CopyPlainLetter(mask.data(), 0xFFFF, 5, 2, 10, 20, 0);
    EXPECT_EQ(at(10, 20), 0x0000);

    SetUp();
    // Colours appear only where the mask is set: glyph (0, 0) gives 0x1111, and glyph (3, 1),
    // element 8, gives 0x9999.
    KZ_CopyLetter(glyph.data(), 1, 5, 2, 50, 50, 32);
    EXPECT_EQ(at(50, 50), 0x1111);
    EXPECT_EQ(at(51, 50), BACKDROP);
    EXPECT_EQ(at(53, 51), 0x9999);
    EXPECT_EQ(at(54, 51), BACKDROP);
    KZ_CopyLetter(glyph.data(), 1, 5, 2, 50, 60, 16);
    EXPECT_EQ(at(52, 60), kz_blend(0x3333, BACKDROP, 16));
    EXPECT_EQ(at(53, 60), BACKDROP);
}

TEST_F(Blit, WideLettersMatchPixelByPixel) {
    // Long enough rows for the eight-pixel steps, with a tail.
    std::mt19937 rng(5);
    // Twenty-one columns, so a row is more than two eight-pixel steps plus a tail. Mask values are
    // only 0 or 0xFFFF.
    const int w = 21, h = 3;
    std::vector<uint16_t> glyph(2 * w * h);
    for (int i = 0; i < w * h; ++i) {
        glyph[i] = uint16_t(rng());
        glyph[w * h + i] = rng() & 1 ? 0xFFFF : 0;
    }
    for (int A : {32, 16, 5, 0}) {
        // A random screen for each weight, so the blends are checked over varied destinations.
        for (int i = 0; i < SW * SH; ++i) kz_buffer[i] = uint16_t(rng());
        std::vector<uint16_t> want = screen_copy();
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                uint16_t& d = want[(7 + r) * SW + 3 + c];
                uint16_t s = glyph[r * w + c], mk = glyph[w * h + r * w + c];
                // At full weight the mask selects bits: (d & ~mask) | (s & mask). At other
                // weights, masked pixels blend and unmasked ones stay as they were.
                d = A == 32 ? uint16_t((d & ~mk) | (s & mk)) : mk ? kz_blend(s, d, A) : d;
            }
        KZ_CopyLetter(glyph.data(), 1, w, h, 3, 7, A);
        EXPECT_EQ(first_difference(want), "") << A;
    }
}

// ---- whole scenes: every draw path of the compositor against the reference ------------

// One picture in every form a sprite draws, several frames high. Its storage is
// kept from scene to scene, so new pixels and codes come at old addresses, as
// when a program refills or frees and remakes a picture.
struct ScenePicture {
    // fw and fh are the size of one frame, and frames are stacked vertically, so im is fw wide and
    // fh * frames high. r8, r16 and r24 encode the whole stack.
    int fw = 0, fh = 0, frames = 0;
    Image im;
    Rle r8, r16, r24;
};

// Copies into the existing vector rather than swapping in a new one, so its storage can stay at
// the same address when the new contents fit.
template <typename T>
void refill(std::vector<T>& kept, const std::vector<T>& fresh) {
    kept.assign(fresh.begin(), fresh.end());
}

// Pictures get up to three frames. Only the first two pictures (wide set) may be up to 300 columns
// wide.
void remake(ScenePicture& p, std::mt19937& rng, bool wide) {
    std::uniform_int_distribution<int> any(0, 1 << 30);
    p.fw = 1 + any(rng) % (wide ? 300 : 40);
    p.fh = 1 + any(rng) % 20;
    p.frames = 1 + any(rng) % 3;
    Image fresh = random_image(rng, p.fw, p.fh * p.frames);
    p.im.w = fresh.w;
    p.im.h = fresh.h;
    refill(p.im.index, fresh.index);
    refill(p.im.pixel, fresh.pixel);
    refill(p.im.alpha, fresh.alpha);
    refill(p.im.palette, fresh.palette);
    const int w = p.fw, h = p.fh * p.frames;
    Rle r8 = encode_pairs(w, h, [&](int i) { return p.im.index[i] != 0; });
    Rle r16 = encode_pairs(w, h, [&](int i) { return p.im.pixel[i] != 0xF81F; });
    Rle r24 = encode_triples(p.im, rng);
    refill(p.r8.codes, r8.codes);
    refill(p.r8.list, r8.list);
    refill(p.r16.codes, r16.codes);
    refill(p.r16.list, r16.list);
    refill(p.r24.codes, r24.codes);
    refill(p.r24.list, r24.list);
}

// Cuts frame number frame out of the stack as a standalone image for the reference. The palette is
// shared by all frames.
Image frame_of(const ScenePicture& p, int frame) {
    Image f;
    f.w = p.fw;
    f.h = p.fh;
    const size_t from = size_t(frame) * p.fw * p.fh, n = size_t(p.fw) * p.fh;
    f.index.assign(p.im.index.begin() + ptrdiff_t(from), p.im.index.begin() + ptrdiff_t(from + n));
    f.pixel.assign(p.im.pixel.begin() + ptrdiff_t(from), p.im.pixel.begin() + ptrdiff_t(from + n));
    f.alpha.assign(p.im.alpha.begin() + ptrdiff_t(from), p.im.alpha.begin() + ptrdiff_t(from + n));
    f.palette = p.im.palette;
    return f;
}

// What one sprite gives: the documented arithmetic pixel by pixel, and for turned
// or scaled sprites the rotozoom blitters themselves (their own tests cover them).
void reference_sprite(std::vector<uint16_t>& want, const KZ_Sprite& s, const ScenePicture& p) {
    // A sprite's x and y are its centre, so the frame's corner is at x - w / 2, y - h / 2. The
    // window index is taken modulo 16.
    const Image f = frame_of(p, s.frame);
    const int left = s.x - (s.w >> 1), top = s.y - (s.h >> 1);
    const KZ_Window W = kz_window[s.window & 15];
    // For zoomed or turned sprites, the current expectation is loaded into the screen, the
    // rotozoom blitter draws on it, and the result becomes the new expectation. The table index is
    // 4 * (depth - 1) + full, plus 2 when the weight is not 32. Angles that are multiples of 512
    // take the straight path below.
    if (s.zoom != 1024 || (s.angle & 511) != 0) {
        std::copy(want.begin(), want.end(), kz_buffer);
        kz_curwindow = s.window;
        alphalayer = const_cast<uint8_t*>(f.alpha.data());
        const void* px = s.depth == 1 ? static_cast<const void*>(f.index.data()) : f.pixel.data();
        KZ_CopyRot[4 * (s.depth - 1) + s.full + (s.alpha != 32 ? 2 : 0)](
            px, s.depth == 1 ? f.palette.data() : nullptr, s.w, s.h, left, top, s.alpha, s.angle, s.zoom);
        want = screen_copy();
        return;
    }
    // Flipped or run-length sprites are drawn like the keyed blitters, and only full, unflipped
    // sprites like the plain ones. A run-length sprite's codes mark the same holes the key does.
    const Rect src = {s.limitx1, s.limity1, s.limitx2, s.limity2};
    const bool flipped = s.flipx || s.flipy;
    const Kind keyed[] = {K8ToScreen, K16ToScreen, K24Flip}, plain[] = {K8Fast, K16Fast, K24};
    const Kind k = flipped || !s.full ? keyed[s.depth - 1] : plain[s.depth - 1];
    reference(want, k, f, left, top, s.alpha, s.flipx, s.flipy, W, src);
}

// Fifteen hundred random scenes, each composed by kz_whenrefresh and compared with a frame built
// from the reference, layer by layer.
TEST_F(Blit, RandomScenesMatchTheReference) {
    std::mt19937 rng(4242);
    std::uniform_int_distribution<int> any(0, 1 << 30);
    const int alphas[] = {32, 32, 32, 16, 1, 31, 0, 20};
    // A zoom of 0 hides the sprite; both the reference loop and the compositor skip it.
    const int zooms[] = {768, 1536, 2048, 1000, 0};
    const int prios[] = {0, 3, 200, 1023};
    std::array<ScenePicture, 4> pictures;
    std::array<KZ_Image, 64> records{};
    std::array<int, 64> picture_of{};
    for (int scene = 0; scene < 1500; ++scene) {
        // Pictures are refilled every fourth scene. Their storage is kept, so records from earlier
        // scenes point at addresses that now hold new content.
        if (scene % 4 == 0)
            for (size_t i = 0; i < pictures.size(); ++i) remake(pictures[i], rng, i < 2);
        for (int n = 1; n < 4; ++n) kz_window[n] = random_window(rng);
        KZ_InitSprites();
        kz_bgcolor = uint16_t(any(rng));
        // In two scenes of three the level is 32, which applies no fade. The x2 and y2 values are
        // set next, within x1 to SW - 1 and y1 to SH - 1.
        kz_fade = {uint8_t(scene % 3 ? 32 : any(rng) % 33), uint16_t(any(rng)), uint16_t(prios[any(rng) % 4]),
                   int16_t(any(rng) % SW), int16_t(any(rng) % SH), 0, 0};
        kz_fade.x2 = int16_t(kz_fade.x1 + any(rng) % (SW - kz_fade.x1));
        kz_fade.y2 = int16_t(kz_fade.y1 + any(rng) % (SH - kz_fade.y1));

        const int count = 1 + any(rng) % 10;
        for (int i = 0; i < count; ++i) {
            // Slots are picked at random, so a later sprite may take a slot already used in the
            // scene. In that case both the record and picture_of are overwritten for it.
            const int n = any(rng) % 64, pi = any(rng) % 4;
            const ScenePicture& p = pictures[size_t(pi)];
            const int depth = 1 + any(rng) % 3, full = any(rng) % 3 == 0;
            const Rle& codes = depth == 1 ? p.r8 : depth == 2 ? p.r16 : p.r24;
            void* px = depth == 1 ? static_cast<void*>(const_cast<uint8_t*>(p.im.index.data()))
                                  : const_cast<uint16_t*>(p.im.pixel.data());
            // The fields in order are pixels, weights, row starts, codes, palette, depth, full,
            // width and height, matching those checked for the quit button. Full sprites get no
            // codes.
            records[size_t(n)] = {px,
                                  const_cast<uint8_t*>(p.im.alpha.data()),
                                  full ? nullptr : const_cast<uint16_t*>(codes.list.data()),
                                  full ? nullptr : const_cast<uint8_t*>(codes.codes.data()),
                                  depth == 1 ? const_cast<uint16_t*>(p.im.palette.data()) : nullptr,
                                  depth,
                                  full,
                                  p.fw,
                                  p.fh * p.frames};
            picture_of[size_t(n)] = pi;
            KZ_CreateSprite(n, &records[size_t(n)], uint16_t(p.fw), uint16_t(p.fh),
                            int16_t(any(rng) % (SW + 2 * p.fw) - p.fw), int16_t(any(rng) % (SH + 2 * p.fh) - p.fh));
            KZ_Sprite& s = *kz_sprites[n];
            s.frame = int16_t(any(rng) % p.frames);
            s.prio = int16_t(prios[any(rng) % 4]);
            s.alpha = int16_t(alphas[any(rng) % 8]);
            s.window = uint8_t(any(rng) % 4);
            s.active = any(rng) % 8 != 0;
            if (any(rng) % 4 == 0) s.zoom = zooms[any(rng) % 5];
            // A quarter of the sprites turn: two in three at an angle from -512 to 511, the rest
            // at exactly 512.
            if (any(rng) % 4 == 0) s.angle = any(rng) % 3 ? any(rng) % 1024 - 512 : 512;
            if (any(rng) % 4 == 0) {
                s.flipx = uint8_t(any(rng) % 2);
                s.flipy = uint8_t(any(rng) % 2);
            }
            if (any(rng) % 3 == 0) {
                const int x1 = any(rng) % p.fw, y1 = any(rng) % p.fh;
                KZ_SetSpriteLimits(n, int16_t(x1), int16_t(y1), int16_t(x1 + any(rng) % (p.fw - x1)),
                                   int16_t(y1 + any(rng) % (p.fh - y1)));
            }
        }

        std::vector<uint16_t> want(SW * SH, kz_bgcolor);
        // Priorities from 1023 down to 0, and within one priority slots from 63 down, so the
        // lowest priority value and lowest slot end up on top.
        for (int p = 1023; p >= 0; --p) {
            for (int n = 63; n >= 0; --n) {
                const KZ_Sprite* s = kz_sprites[n];
                // The same sprites the compositor skips are skipped here: inactive ones, weights
                // of zero or below, and zoom 0.
                if (s && s->active && s->alpha > 0 && s->zoom != 0 && s->prio == p)
                    reference_sprite(want, *s, pictures[size_t(picture_of[size_t(n)])]);
            }
            // The fade paints its rectangle after the sprites of its own priority, with its colour
            // at weight 32 - level.
            if (kz_fade.prio == p && kz_fade.level != 32)
                for (int y = kz_fade.y1; y <= kz_fade.y2; ++y)
                    for (int x = kz_fade.x1; x <= kz_fade.x2; ++x)
                        want[y * SW + x] = blend(kz_fade.color, want[y * SW + x], 32 - kz_fade.level);
        }
        kz_whenrefresh();
        ASSERT_EQ(first_difference(want), "") << "scene " << scene;
    }
    // Clears the global sprite table so later tests see no sprites pointing at this test's
    // records.
    KZ_InitSprites();
}

// Codes changed in place, under the same pointers and row starts, draw as they
// now read, in a composed frame and in a direct call alike.
TEST_F(Blit, ChangedCodesAtTheSameAddressDrawAsTheyRead) {
    // A 200 wide sprite with its left edge at x = -100, so every row's visible part starts 100
    // columns in.
    constexpr int w = 200, h = 4;
    Image im;
    im.w = w;
    im.h = h;
    for (int i = 0; i < w * h; ++i) im.pixel.push_back(uint16_t(0x0800 + i));
    // Four rows of skip 10, run 150, skip 40, starting at offsets 0, 3, 6 and 9.
    std::vector<uint8_t> codes = {10, 150, 40, 10, 150, 40, 10, 150, 40, 10, 150, 40, 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<uint16_t> list = {0, 3, 6, 9};
    KZ_Image record = {im.pixel.data(), nullptr, list.data(), codes.data(), nullptr, 2, 0, w, h};
    const int x = -100, y = 50;
    KZ_InitSprites();
    KZ_CreateSprite(5, &record, w, h, int16_t(x + w / 2), int16_t(y + h / 2));
    kz_bgcolor = BACKDROP;
    kz_fade.level = 32;
    for (int round = 0; round < 3; ++round) {
        // Row r becomes skip s, run 30, skip rest: other marks than before.
        const int s = 40 + 30 * round;
        for (int r = 0; r < h; ++r) {
            codes[size_t(3 * r)] = uint8_t(s);
            codes[size_t(3 * r + 1)] = 30;
            codes[size_t(3 * r + 2)] = uint8_t(w - s - 30);
        }
        // Pixels outside the run are made the key, so that keyed drawing of the pixels alone gives
        // the expected picture.
        for (int i = 0; i < w * h; ++i) im.pixel[size_t(i)] = i % w >= s && i % w < s + 30 ? 0x0800 + i : 0xF81F;
        std::vector<uint16_t> want(SW * SH, BACKDROP);
        reference(want, K16ToScreen, im, x, y, 32, false, false, kz_window[0], {0, 0, w - 1, h - 1});
        kz_whenrefresh();
        ASSERT_EQ(first_difference(want), "") << "composed, round " << round;
        // A fresh screen, so the direct call must reproduce the composed picture exactly, with the
        // same codes.
        SetUp();
        kz_cursprite = -1;
        KZ_Copy16bitRLE(im.pixel.data(), codes.data(), list.data(), w, h, x, y, 32);
        ASSERT_EQ(first_difference(want), "") << "direct, round " << round;
    }
    KZ_InitSprites();
}

// The same between two direct draws with no frame between them: every draw
// outside a composed frame compares the codes it reads through the index.
TEST_F(Blit, ChangedCodesBetweenTwoDirectDrawsDrawAsTheyRead) {
    // Run-length codes read far into a row; the same check runs for all three run-length blitters.
    constexpr int w = 200, h = 4, x = -100, y = 50;  // rows start 100 columns in: indexed
    std::mt19937 rng(7);
    for (Kind k : {K8ToScreen, K16ToScreen, K24}) {
        SCOPED_TRACE(kKindName[k]);
        Image im;
        im.w = w;
        im.h = h;
        im.index.resize(w * h);
        im.pixel.resize(w * h);
        im.alpha.resize(w * h);
        for (int i = 0; i < 256; ++i) im.palette[size_t(i)] = uint16_t(0x1000 + 37 * i);
        Rle rle;
        // Reserved ahead, so refill never reallocates, and the assertion below confirms that the
        // address stays the same.
        rle.codes.reserve(4096);  // every version of the codes at one address
        rle.list.reserve(h);
        const uint8_t* const address = rle.codes.data();
        // Columns s to s + 29 of each row drawn, s moving back and forth.
        for (int s : {110, 150, 60, 130}) {
            for (int i = 0; i < w * h; ++i) {
                const bool in = i % w >= s && i % w < s + 30;
                im.index[size_t(i)] = in ? uint8_t(1 + i % 200) : 0;
                im.pixel[size_t(i)] = in ? uint16_t(0x0800 + i) : 0xF81F;
                im.alpha[size_t(i)] = in ? 32 : 0;
            }
            const Rle fresh =
                k == K24 ? encode_triples(im, rng) : encode_pairs(w, h, [&](int i) { return im.alpha[size_t(i)] != 0; });
            refill(rle.codes, fresh.codes);
            refill(rle.list, fresh.list);
            ASSERT_EQ(rle.codes.data(), address);
            SetUp();
            std::vector<uint16_t> want = screen_copy();
            reference(want, k, im, x, y, 32, false, false, kz_window[0], {0, 0, w - 1, h - 1});
            alphalayer = im.alpha.data();
            if (k == K8ToScreen)
                KZ_Copy8bitRLE(im.index.data(), im.palette.data(), rle.codes.data(), rle.list.data(), w, h, x, y, 32);
            else if (k == K16ToScreen)
                KZ_Copy16bitRLE(im.pixel.data(), rle.codes.data(), rle.list.data(), w, h, x, y, 32);
            else
                KZ_Copy24bitRLE(im.pixel.data(), rle.codes.data(), rle.list.data(), w, h, x, y, 32);
            ASSERT_EQ(first_difference(want), "") << "columns " << s << " on";
        }
    }
}

// Row starts moved onto other codes, the codes themselves untouched, draw as
// the rows now read.
TEST_F(Blit, RowStartsMovedOntoOtherCodesDrawAsTheyRead) {
    constexpr int w = 200, h = 4, x = -100, y = 50;  // rows start 100 columns in: indexed
    Image im;
    im.w = w;
    im.h = h;
    for (int i = 0; i < w * h; ++i) im.pixel.push_back(uint16_t(0x0800 + i));
    // At 0: columns 110 to 139 drawn; at 3: columns 150 to 179.
    const std::vector<uint8_t> codes = {110, 30, 60, 150, 30, 20, 0xFF, 0xFF, 0xFF, 0xFF};
    // Only the row starts change between the two passes; the codes stay fixed.
    std::vector<uint16_t> list(h);
    for (const std::vector<uint16_t>& starts : {std::vector<uint16_t>{0, 3, 0, 3}, {3, 0, 3, 0}}) {
        std::copy(starts.begin(), starts.end(), list.begin());
        Image shown = im;
        for (int i = 0; i < w * h; ++i) {
            // Builds the expectation by keying out pixels outside the run that each row's start
            // selects. At x = -100 that is screen columns 10 to 39 or 50 to 79.
            const int c = i % w, from = list[size_t(i / w)] == 0 ? 110 : 150;
            if (c < from || c >= from + 30) shown.pixel[size_t(i)] = 0xF81F;
        }
        SetUp();
        std::vector<uint16_t> want = screen_copy();
        reference(want, K16ToScreen, shown, x, y, 32, false, false, kz_window[0], {0, 0, w - 1, h - 1});
        KZ_Copy16bitRLE(im.pixel.data(), codes.data(), list.data(), w, h, x, y, 32);
        ASSERT_EQ(first_difference(want), "") << "rows starting at " << starts[0];
    }
}

// More frames drawn far into their rows than the engine keeps indexed at once,
// over two composed frames: those it let go are found again from their codes.
TEST_F(Blit, MoreIndexedFramesThanKeptDrawAsTheyRead) {
    // Three hundred one-row sprites, each showing its own frame of a 300-row stack and placed on
    // screen row f.
    constexpr int w = 64, frames = 300;
    Image im;
    im.w = w;
    im.h = frames;
    std::vector<uint8_t> codes;
    std::vector<uint16_t> list;
    for (int f = 0; f < frames; ++f) {
        // Frame f (one row) has columns 40 + f % 16 to 47 + f % 16 drawn.
        list.push_back(uint16_t(codes.size()));
        // Skip 40 + f % 16, run 8, skip 16 - f % 16. The counts always sum to 64, the width.
        codes.insert(codes.end(), {uint8_t(40 + f % 16), 8, uint8_t(16 - f % 16)});
        for (int c = 0; c < w; ++c) im.pixel.push_back(uint16_t(0x0800 + f * w + c));
    }
    codes.insert(codes.end(), 4, 0xFF);
    KZ_Image record = {im.pixel.data(), nullptr, list.data(), codes.data(), nullptr, 2, 0, w, frames};
    KZ_InitSprites();
    for (int f = 0; f < frames; ++f) {
        KZ_CreateSprite(f, &record, w, 1, int16_t(SW / 2), int16_t(f));
        kz_sprites[f]->frame = int16_t(f);
        // Source columns 32 to 63, so each sprite's visible part starts 32 columns into its row.
        KZ_SetSpriteLimits(f, 32, 0, w - 1, 0);  // rows start 32 columns in: indexed
    }
    kz_bgcolor = BACKDROP;
    kz_fade.level = 32;
    std::vector<uint16_t> want(SW * SH, BACKDROP);
    for (int f = 0; f < frames; ++f)
        for (int c = 40 + f % 16; c < 48 + f % 16; ++c) want[size_t(f * SW + SW / 2 - w / 2 + c)] = im.pixel[size_t(f * w + c)];
    // Two refreshes of the same scene must draw alike.
    for (int round = 0; round < 2; ++round) {
        kz_whenrefresh();
        ASSERT_EQ(first_difference(want), "") << "round " << round;
    }
    KZ_InitSprites();
}

// A row padded with zero counts past what a mark can address still draws from
// far into it.
TEST_F(Blit, RowPaddedPastItsMarksDrawsFarIn) {
    constexpr int w = 200;
    Image im;
    im.w = w;
    im.h = 1;
    for (int c = 0; c < w; ++c) im.pixel.push_back(c < 120 ? 0xF81F : uint16_t(0x0400 + c));
    std::vector<uint8_t> codes;
    // 40000 pairs of skip 0 and run 0, so 80,000 bytes come before the first real counts, more
    // than a 16-bit offset reaches.
    for (int k = 0; k < 40000; ++k) codes.insert(codes.end(), {0, 0});
    codes.insert(codes.end(), {120, 80, 0xFF, 0xFF, 0xFF, 0xFF});
    const std::vector<uint16_t> list = {0};
    // At x = -150 the run 120 to 199 shows columns 150 to 199 at screen 0 to 49. At -130 it shows
    // 130 to 199 at screen 0 to 69. At -40 the whole run lands at screen 80 to 159.
    for (int x : {-150, -130, -40}) {
        std::vector<uint16_t> want = screen_copy();
        reference(want, K16ToScreen, im, x, 10, 32, false, false, kz_window[0], {0, 0, w - 1, 0});
        KZ_Copy16bitRLE(im.pixel.data(), codes.data(), list.data(), w, 1, x, 10, 32);
        ASSERT_EQ(first_difference(want), "") << "x " << x;
    }
}

}  // namespace
