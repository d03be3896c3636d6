// A tool with its own main() on ZAriz::engine alone: it composes a picture
// and prints its fingerprint, opening no window, so it links no SDL.
#include <cstdio>

#include "ZAriz.h"

int main() {
    KZ_Init();
    kz_bgcolor = 0x07E0;
    KZ_SetFadeLimits(0, 0, KZ_SCREEN_W - 1, KZ_SCREEN_H / 2);
    kz_whenrefresh();
    uint64_t h = 0xCBF29CE484222325u;
    for (uint16_t p : kz_buffer) h = ((h ^ (p & 0xFF)) * 0x100000001B3u ^ (p >> 8)) * 0x100000001B3u;
    printf("picture %016llx\n", static_cast<unsigned long long>(h));
    return 0;
}
