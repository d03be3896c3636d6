// A sprite that follows the stylus and turns towards it.
//
// The arrow is drawn in code as a depth-3 image (RGB565 plus an opacity per
// pixel). Each frame it turns a few steps towards the stylus with
// KZ_AdjustAngle and moves along its heading with the sine table; it grows as
// it nears the target. Until the stylus first touches the screen a virtual
// stylus circles by itself, so a headless run draws the same picture each time.
#include "ZAriz.h"

constexpr int W = 32, H = 32;
uint16_t colors[W * H];
uint8_t opacity[W * H];
KZ_Image arrow = {colors, opacity, nullptr, nullptr, nullptr, 3, 1, W, H};

// An arrow pointing right (angle 0), soft at its edges.
void draw_arrow() {
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            int dy = y < H / 2 ? H / 2 - y : y - H / 2 + 1;  // 1..16 from the middle
            bool head = x >= 14 && dy <= (31 - x) * 16 / 17;
            bool shaft = x < 16 && x >= 2 && dy <= 4;
            colors[y * W + x] = head ? 0xFE60 : 0x2D7F;  // orange head, blue shaft
            opacity[y * W + x] = head || shaft ? 32 : 0;
        }
}

namespace game {
int main() {
    KZ_Init();
    kz_showfps = 0;
    kz_bgcolor = 0x1082;  // dark grey
    draw_arrow();
    // Lower numbers lie in front: the target marker (the built-in quit
    // button's picture) over the arrow.
    KZ_CreateSprite(0, &kz_quit, 16, 16, 0, 0);
    KZ_CreateSprite(1, &arrow, W, H, 120, 160);

    int32_t x = 120 << 8, y = 160 << 8;  // the arrow's centre in 1/256 pixel
    int heading = 0;                      // 512 steps a turn, 0 right, 128 up
    bool touched = false;
    for (int t = 0;; t++) {
        touched |= Stylus.held;
        int tx = Stylus.x, ty = Stylus.y;
        if (!touched) {  // the virtual stylus: a slow circle
            tx = 120 + KZ_SIN[(t * 2 + 128) & 511] * 80 / 256;
            ty = 160 - KZ_SIN[(t * 2) & 511] * 100 / 256;
        }
        heading = KZ_AdjustAngle(uint16_t(heading), 12, x >> 8, y >> 8, tx, ty);
        x += KZ_SIN[(heading + 128) & 511] * 2;  // 2 pixels a frame
        y -= KZ_SIN[heading] * 2;

        int dx = (x >> 8) - tx, dy = (y >> 8) - ty;
        int near = dx * dx + dy * dy < 40 * 40;
        KZ_Sprite* s = kz_sprites[1];
        s->x = int16_t(x >> 8);
        s->y = int16_t(y >> 8);
        s->angle = heading;
        s->zoom += ((near ? 1536 : 1024) - s->zoom) / 8;  // 1.5:1 near the target
        kz_sprites[0]->x = int16_t(tx);
        kz_sprites[0]->y = int16_t(ty);
        KZ_Refresh();
    }
}
}  // namespace game
