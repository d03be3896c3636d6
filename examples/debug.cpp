// The debug overlay: a grid of 40 x 53 cells of 6 x 6 pixels on one layer,
// printed into with KZ_DebugText. What is printed stays until printed over.
//
// Three copies of the built-in quit button bounce around; the overlay shows
// the measured frame rate (kz_showfps), their positions and the stylus.
#include "ZAriz.h"

namespace game {
int main() {
    KZ_Init();
    kz_bgcolor = 0x0010;  // dark blue
    KZ_InitDebug(0);      // layer 0: in front of everything
    kz_showfps = 1;       // KZ_Refresh prints kz_FPS at cell (0, 0)

    int vx[3] = {2, -3, 1}, vy[3] = {1, 2, -2};
    for (int n = 0; n < 3; n++) KZ_CreateSprite(n, &kz_quit, 16, 16, int16_t(60 + n * 50), int16_t(100 + n * 60));

    KZ_DebugText(4, 0, "fps (kz_showfps)");
    // %cN: colour N (0 white, 1 red, 2 green, 6 yellow, ...) for the rest of this call.
    KZ_DebugText(0, 2, "%c6sprite   x    y");
    for (int frame = 0;; frame++) {
        for (int n = 0; n < 3; n++) {
            KZ_Sprite* s = kz_sprites[n];
            if (s->x + vx[n] < 8 || s->x + vx[n] > 231) vx[n] = -vx[n];
            if (s->y + vy[n] < 8 || s->y + vy[n] > 311) vy[n] = -vy[n];
            s->x = int16_t(s->x + vx[n]);
            s->y = int16_t(s->y + vy[n]);
            // %03d: at least three digits, padded with '0', so a shorter
            // number leaves none of a longer earlier one behind.
            KZ_DebugText(0, 3 + n, "%d      %03d  %03d", n, s->x, s->y);
        }
        KZ_DebugText(0, 7, "frame %06d  hex %x", frame, frame);
        KZ_DebugText(0, 8, "seconds %f2", frame / 40.0);
        // Green while the stylus is held, red otherwise.
        KZ_DebugText(0, 10, Stylus.held ? "stylus %c2%03d %03d" : "stylus %c1%03d %03d", Stylus.x, Stylus.y);
        KZ_Refresh();
    }
}
}  // namespace game
