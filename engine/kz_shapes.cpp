// Rectangles, lines and circles drawn into the frame buffer (kz_gfx.h).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kz_gfx.h"
#include "kz_internal.h"

namespace {

// The clip window cut to the screen, inclusive; empty when x1 > x2 or y1 > y2.
struct Clip {
    int x1, y1, x2, y2;
};

Clip clip_of(int window) {
    const KZ_Window& w = kz_window[window];
    return {std::max(int(w.x1), 0), std::max(int(w.y1), 0), std::min(int(w.x2), KZ_SCREEN_W - 1),
            std::min(int(w.y2), KZ_SCREEN_H - 1)};
}

bool args_ok(int alpha, int window) { return alpha >= 0 && alpha <= 32 && window >= 0 && window < 16; }

// One row from x1 to x2 (inclusive), cut to the clip.
void span(const Clip& c, int y, int x1, int x2, uint16_t color, int alpha) {
    if (y < c.y1 || y > c.y2) return;
    x1 = std::max(x1, c.x1);
    x2 = std::min(x2, c.x2);
    if (x1 > x2) return;
    uint16_t* d = kz_buffer + y * KZ_SCREEN_W + x1;
    if (alpha == 32)
        std::fill_n(d, x2 - x1 + 1, color);
    else
        kz_blendspan(d, color, x2 - x1 + 1, alpha);
}

void fill(const Clip& c, int x1, int y1, int x2, int y2, uint16_t color, int alpha) {
    for (int y = std::max(y1, c.y1), end = std::min(y2, c.y2); y <= end; ++y) span(c, y, x1, x2, color, alpha);
}

// Half the width of the disc's row dy: the largest x with x * x <= r * r + r - dy * dy, -1 past the disc.
int half(int r, int dy) {
    const int64_t room = int64_t(r) * r + r - int64_t(dy) * dy;
    if (dy < -r || dy > r || room < 0) return -1;
    int64_t x = int64_t(std::sqrt(double(room)));
    while (x * x > room) --x;
    while ((x + 1) * (x + 1) <= room) ++x;
    return int(x);
}

}  // namespace

int KZ_FillRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t color, int alpha, int window) {
    if (!args_ok(alpha, window)) return KZ_GFX_EARG;
    if (alpha == 0) return KZ_GFX_OK;
    fill(clip_of(window), std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), color, alpha);
    return KZ_GFX_OK;
}

int KZ_DrawRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t color, int alpha, int window) {
    if (!args_ok(alpha, window)) return KZ_GFX_EARG;
    if (alpha == 0) return KZ_GFX_OK;
    const Clip c = clip_of(window);
    const int left = std::min(x1, x2), right = std::max(x1, x2), top = std::min(y1, y2), bottom = std::max(y1, y2);
    span(c, top, left, right, color, alpha);
    if (bottom > top) span(c, bottom, left, right, color, alpha);
    if (bottom - top > 1) {
        fill(c, left, top + 1, left, bottom - 1, color, alpha);
        if (right > left) fill(c, right, top + 1, right, bottom - 1, color, alpha);
    }
    return KZ_GFX_OK;
}

int KZ_DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t color, int alpha, int window) {
    if (!args_ok(alpha, window)) return KZ_GFX_EARG;
    if (alpha == 0) return KZ_GFX_OK;
    const Clip c = clip_of(window);
    // Bresenham over at most 65,536 steps (16-bit ends): off-screen steps only cost a test.
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int x = x1, y = y1, err = dx + dy;
    for (;;) {
        if (x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2) {
            uint16_t& d = kz_buffer[y * KZ_SCREEN_W + x];
            d = alpha == 32 ? color : kz_blend(color, d, uint32_t(alpha));
        }
        if (x == x2 && y == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return KZ_GFX_OK;
}

int KZ_FillCircle(int16_t cx, int16_t cy, int16_t r, uint16_t color, int alpha, int window) {
    if (!args_ok(alpha, window) || r < 0) return KZ_GFX_EARG;
    if (alpha == 0) return KZ_GFX_OK;
    const Clip c = clip_of(window);
    for (int y = std::max(cy - r, c.y1), end = std::min(cy + r, c.y2); y <= end; ++y) {
        const int w = half(r, y - cy);
        span(c, y, cx - w, cx + w, color, alpha);
    }
    return KZ_GFX_OK;
}

int KZ_DrawCircle(int16_t cx, int16_t cy, int16_t r, uint16_t color, int alpha, int window) {
    if (!args_ok(alpha, window) || r < 0) return KZ_GFX_EARG;
    if (alpha == 0) return KZ_GFX_OK;
    const Clip c = clip_of(window);
    for (int y = std::max(cy - r, c.y1), end = std::min(cy + r, c.y2); y <= end; ++y) {
        const int dy = y - cy, w = half(r, dy);
        // A pixel is on the outline when its row ends there or the row above
        // or below is narrower than it.
        const int inner = std::min(w, std::min(half(r, dy - 1), half(r, dy + 1)) + 1);
        if (inner == 0) {
            span(c, y, cx - w, cx + w, color, alpha);
        } else {
            span(c, y, cx - w, cx - inner, color, alpha);
            span(c, y, cx + inner, cx + w, color, alpha);
        }
    }
    return KZ_GFX_OK;
}
