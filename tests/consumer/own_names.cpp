// A small game that keeps names of its own which the handheld OS also used
// (DWORD, POINT, RECT, BOOL, HWND) and a palette called pal: the engine's
// headers declare none of them, so they build side by side. It draws one
// frame and returns 3, which the process returns.
#include <cstdint>

using DWORD = unsigned long;
using BOOL = bool;
struct POINT {
    double x, y;
};
struct RECT {
    int w, h;
};
struct HWND {
    int id;
};
uint16_t pal[16] = {0xF800, 0x07E0, 0x001F};

#include "ZAriz.h"
#include "kz_game.h"
#include "kz_main.h"

// Its own name and version, for --version, set before the options are read.
static const int identity = KZ_SetGameIdentity("own-names", "2.5");

namespace game {
int main() {
    KZ_Init();
    kz_showfps = 0;
    POINT p{10.5, 20.5};
    RECT r{100, 50};
    const KZ_Window w = {int16_t(p.x), int16_t(p.y), int16_t(p.x + r.w), int16_t(p.y + r.h)};
    for (int y = w.y1; y <= w.y2; y++)
        for (int x = w.x1; x <= w.x2; x++) kz_buffer[y * KZ_SCREEN_W + x] = pal[(x + y) % 3];
    KZ_SetWindowTitle("Own names");
    DWORD frames = 1;
    BOOL drawn = frames == 1;
    KZ_Refresh();
    return drawn && identity == KZ_OK ? 3 : 0;
}
}  // namespace game
