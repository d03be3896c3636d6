// A small game to start yours from: a ship follows the pointer (or your
// finger) and collects the stars that fall; a star that reaches the ground
// ends the round. The best score is kept between runs.
//
// Its pictures are assets/ship.png and assets/star.png, embedded by
// zariz_add_game (CMakeLists.txt) as game::ship and game::ship_size, ...;
// every file you put in assets/ comes the same way, named after the file.
#include <cstdio>

#include "ZAriz.h"
#include "game_assets.h"
#include "kz_game.h"
#include "kz_gfx.h"
#include "kz_main.h"

namespace {
constexpr int TEXT = 0;         // the text layer
constexpr int SHIP = 10;        // sprite numbers: lower ones are in front
constexpr int STARS = 20, STAR_COUNT = 5;

void show(int slot, int y, const char* s, uint8_t font) {
    int16_t w = 0, h = 0;
    KZ_TextSize(font, s, 0, 1, 0, &w, &h);
    KZ_CreateTextEx(TEXT, uint8_t(slot), int16_t((KZ_SCREEN_W - w) / 2), int16_t(y), KZ_SCREEN_W - 1,
                    KZ_SCREEN_H - 1, s, 0xFFFF, font, 32, 1, 0, 0, 255);
}
}  // namespace

namespace game {
int main() {
    KZ_Init();
    kz_showfps = 0;
    kz_bgcolor = 0x0847;  // deep blue
    // The pictures, with their soft edges (depth 3: a colour and an opacity per pixel).
    KZ_Image *ship = nullptr, *star = nullptr;
    if (KZ_LoadImage(&ship, game::ship, game::ship_size, 3) != KZ_GFX_OK ||
        KZ_LoadImage(&star, game::star, game::star_size, 3) != KZ_GFX_OK) {
        std::fprintf(stderr, "mygame: a picture could not be read\n");
        return 1;
    }
    KZ_LoadTextBg(TEXT);
    KZ_CreateSprite(SHIP, ship, uint16_t(ship->width), uint16_t(ship->height), 120, 280);
    for (int i = 0; i < STAR_COUNT; i++)
        KZ_CreateSprite(STARS + i, star, uint16_t(star->width), uint16_t(star->height),
                        int16_t(20 + kz_rand() % 200), int16_t(-40 * i - 20));
    int64_t best = 0;
    KZ_SaveGetNumber("best", &best);
    int score = 0, x = 120, y = 280;
    int px = -1, py = -1;  // where the pointer is
    bool moved = false;
    char line[64];
    for (int t = 0;; t++) {
        // The ship goes where the pointer (or the finger) is; until the
        // player moves it, it sways by itself.
        int nx = 0, ny = 0;
        if (KZ_PointerPosition(&nx, &ny) == 1) {
            moved |= px >= 0 && (nx != px || ny != py);
            px = nx, py = ny;
        }
        moved |= Stylus.held;
        int tx = px, ty = py;
        if (!moved) tx = 120 + KZ_SIN[(t * 3) & 511] * 90 / 256, ty = 280;
        x += (tx - x) / 4;
        y += (ty - y) / 4;
        kz_sprites[SHIP]->x = int16_t(x);
        kz_sprites[SHIP]->y = int16_t(y);
        for (int i = 0; i < STAR_COUNT; i++) {
            KZ_Sprite* s = kz_sprites[STARS + i];
            s->y = int16_t(s->y + 2 + score / 10);
            s->angle = uint16_t(s->angle + 6);
            const int dx = s->x - x, dy = s->y - y;
            if (dx * dx + dy * dy < 16 * 16) {  // caught
                score++;
                s->y = -20;
                s->x = int16_t(20 + kz_rand() % 200);
            } else if (s->y > KZ_SCREEN_H + 8) {  // missed: a new round
                if (score > best) KZ_SaveSetNumber("best", best = score);
                score = 0;
                for (int j = 0; j < STAR_COUNT; j++) kz_sprites[STARS + j]->y = int16_t(-40 * j - 20);
            }
        }
        std::snprintf(line, sizeof line, "%d", score);
        show(0, 8, line, 3);
        std::snprintf(line, sizeof line, "best %lld", (long long)best);
        show(1, 30, line, 1);
        KZ_Refresh();
    }
}
}  // namespace game
