// A tile map scrolled by the arrow keys, with its position in a text slot.
//
// The tile set is made in code: four 16 x 16 tiles of 8-bit palette indices,
// each after a flag byte (1: the tile has no transparent pixel). The map is
// 40 x 40 cells, 640 x 640 pixels; the screen shows a 240 x 320 window of it.
// Until an arrow key is first pressed the map drifts by itself.
#include <cstdio>

#include "ZAriz.h"

constexpr int TILE = 16, CELLS = 40, SIDE = TILE * CELLS;
constexpr uint8_t MAP_LAYER = 3, TEXT_LAYER = 1;  // lower numbers lie in front
uint8_t tileset[4 * (TILE * TILE + 1)];
uint32_t map[CELLS * CELLS];
uint16_t palette[256] = {0, 0x2C65, 0x3D06, 0x1A7B, 0x3B5F, 0x8C51, 0xA534, 0xFFE0, 0xF8C3};

void make_tiles() {
    for (int t = 0; t < 4; t++) {
        uint8_t* tile = tileset + t * (TILE * TILE + 1);
        tile[0] = 1;
        for (int y = 0; y < TILE; y++)
            for (int x = 0; x < TILE; x++) {
                uint8_t c = 1 + ((x * 7 + y * 3) % 11 == 0);         // 0: grass
                if (t == 1) c = 3 + ((x + y / 4 * 4) % 8 < 2);        // 1: water
                if (t == 2) c = (x % 8 == 0 || y % 8 == 0) ? 5 : 6;   // 2: stone
                if (t == 3 && (x - 8) * (x - 8) + (y - 8) * (y - 8) < 12)
                    c = (x - 8) * (x - 8) + (y - 8) * (y - 8) < 3 ? 7 : 8;  // 3: flower on grass
                tile[1 + y * TILE + x] = c;
            }
    }
    for (int r = 0; r < CELLS; r++)
        for (int c = 0; c < CELLS; c++) {
            int dx = c - 20, dy = r - 20;
            uint32_t t = dx * dx + dy * dy < 40 ? 1 : (r == 8 || c == 30) ? 2 : (r * 13 + c * 7) % 9 == 0 ? 3 : 0;
            // Bits 0..11 the tile; a cell of all zero bits 0..23 is empty, so
            // tile 0 carries bit 12.
            map[r * CELLS + c] = t | 1u << 12;
        }
}

namespace game {
int main() {
    KZ_Init();
    kz_showfps = 0;
    make_tiles();
    // type 1 (tile map), depth 1, width and height in pixels, tile width and height
    const int32_t description[6] = {1, 1, SIDE, SIDE, TILE, TILE};
    KZ_BgLoadEx(MAP_LAYER, description, tileset, map, palette);
    KZ_LoadTextBg(TEXT_LAYER);

    int x = 0, y = 0;  // the map's top-left corner on the screen
    bool keys = false;
    char text[32];
    for (;;) {
        keys |= Pad.held.left || Pad.held.right || Pad.held.up || Pad.held.down;
        int dx = keys ? (Pad.held.left - Pad.held.right) * 4 : -1;
        int dy = keys ? (Pad.held.up - Pad.held.down) * 4 : -2;
        x = x + dx > 0 ? 0 : x + dx < KZ_SCREEN_W - SIDE ? KZ_SCREEN_W - SIDE : x + dx;
        y = y + dy > 0 ? 0 : y + dy < KZ_SCREEN_H - SIDE ? KZ_SCREEN_H - SIDE : y + dy;
        KZ_BgScrollXY(MAP_LAYER, x, y);

        std::snprintf(text, sizeof text, "scroll %d, %d", x, y);
        // Slot 0: box (5, 301)-(237, 319), black, built-in font 2, opaque,
        // letter spacing 1, line spacing 0, centred (2), at most 32 letters.
        // Slot 1 is drawn over it one pixel up and left, in white: a shadow.
        KZ_CreateTextEx(TEXT_LAYER, 0, 5, 301, 237, 319, text, 0x0000, 2, 32, 1, 0, 2, 32);
        KZ_CreateTextEx(TEXT_LAYER, 1, 4, 300, 236, 318, text, 0xFFFF, 2, 32, 1, 0, 2, 32);
        KZ_Refresh();
    }
}
}  // namespace game
