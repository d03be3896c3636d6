// A game as a user of the installed engine writes it: the built-in button
// turned and zoomed, a line of text, then three frames and out.
#include "ZAriz.h"

namespace game {

int main() {
    KZ_Init();
    kz_showfps = 0;
    kz_bgcolor = 0x18E3;
    KZ_CreateSprite(1, &kz_quit, 16, 16, 120, 160);
    kz_sprites[1]->zoom = 4096;
    kz_sprites[1]->angle = 40;
    KZ_LoadTextBg(4);
    KZ_CreateTextEx(4, 0, 10, 10, 229, 40, "Hello from outside the tree", 0xFFFF, 2, 32, 1, 0, 0, 64);
    for (int frame = 0; frame < 3; frame++) KZ_Refresh();
    return 0;
}

}  // namespace game
