// Sprite animation: a wrapping loop, ping-pong, a limited number of passes,
// and opacity: a sprite fading in and out, and the whole screen fading in.
//
// The image holds eight 32 x 32 frames stacked one under another (frame k
// starts k x 32 x 32 pixels in): a ring whose gap turns round. It is drawn in
// code as a depth-3 image, RGB565 plus an opacity 0..32 per pixel.
#include "ZAriz.h"

constexpr int S = 32, FRAMES = 8;
uint16_t colors[S * S * FRAMES];
uint8_t opacity[S * S * FRAMES];
KZ_Image ring = {colors, opacity, nullptr, nullptr, nullptr, 3, 1, S, S * FRAMES};

void draw_ring() {
    for (int f = 0; f < FRAMES; f++)
        for (int y = 0; y < S; y++)
            for (int x = 0; x < S; x++) {
                int at = (f * S + y) * S + x, dx = 2 * x - S + 1, dy = 2 * y - S + 1, d = dx * dx + dy * dy;
                // The gap is the eighth of the ring around direction f x 64.
                int gap = (KZ_GetAngle(0, 0, dx, dy) - f * 64 + 32) & 511;
                colors[at] = uint16_t(0x07E0 + (f << 12));
                opacity[at] = d > 400 && d < 900 && gap > 64 ? 32 : 0;
            }
}

namespace game {
int main() {
    KZ_Init();
    kz_showfps = 0;
    kz_bgcolor = 0x2104;
    draw_ring();
    KZ_LoadTextBg(1);
    const char* labels[4] = {"loop", "ping-pong", "3 passes", "fading"};
    for (int n = 0; n < 4; n++) {
        KZ_CreateSprite(n, &ring, S, S, 60, int16_t(50 + n * 70));
        KZ_CreateTextEx(1, uint8_t(n), 100, int16_t(44 + n * 70), 239, int16_t(64 + n * 70), labels[n], 0xFFFF, 2,
                        32, 1, 0, 0, 32);
    }
    // Frames 0..7 at 10 frames a second: endless, endless ping-pong, three
    // passes (then it rests on frame 0), and endless on the fading sprite.
    KZ_StartSpriteAnimEx(0, 0, FRAMES - 1, 10, 0, 0);
    KZ_StartSpriteAnimEx(1, 0, FRAMES - 1, 10, 1, 0);
    KZ_StartSpriteAnimEx(2, 0, FRAMES - 1, 10, 0, 3);
    KZ_StartSpriteAnimEx(3, 0, FRAMES - 1, 10, 0, 0);

    // The screen starts black and fades in, 2 levels of 32 a frame; KZ_FadeIn
    // runs those frames itself.
    kz_fade.color = 0;
    KZ_FadeIn(2);
    for (int t = 0;; t++) {
        int phase = t % 64;  // opacity 32 down to 0 and back up
        kz_sprites[3]->alpha = int16_t(phase < 32 ? 32 - phase : phase - 32);
        KZ_Refresh();
    }
}
}  // namespace game
