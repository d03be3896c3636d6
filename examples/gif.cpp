// A GIF animation played into a bitmap layer.
//
// The GIF is made here in memory (a program would embed its file as a byte
// array): eight 96 x 96 frames of a ball going round, each shown for a tenth
// of a second. DecodeGif decodes it into the pixels of an 8-bit layer and,
// between frames, waits out each delay by running frames with KZ_Refresh, so
// the layer shows the animation while it decodes. Decoding again replays it.
#include <cstdio>
#include <vector>

#include "ZAriz.h"

constexpr int SIDE = 96, FRAMES = 8;

// A GIF whose 7-bit pixels are stored without compression: 8-bit codes, with a
// clear code often enough that the code width never grows.
std::vector<uint8_t> make_gif() {
    std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a', SIDE, 0, SIDE, 0, 0xF6, 0, 0};
    for (int i = 0; i < 128; i++)  // a palette of 128: dark blue to orange
        g.insert(g.end(), {uint8_t(i * 2), uint8_t(i < 64 ? 32 + i : 96 + (i - 64) / 2), uint8_t(128 - i)});
    for (int f = 0; f < FRAMES; f++) {
        g.insert(g.end(), {0x21, 0xF9, 4, 0, 10, 0, 0, 0});             // delay 10/100 s
        g.insert(g.end(), {0x2C, 0, 0, 0, 0, SIDE, 0, SIDE, 0, 0, 7});  // whole screen, code size 7
        std::vector<uint8_t> codes;
        int bx = 48 + KZ_SIN[(f * 64 + 128) & 511] * 28 / 256, by = 48 - KZ_SIN[f * 64 & 511] * 28 / 256;
        for (int p = 0; p < SIDE * SIDE; p++) {
            if (p % 100 == 0) codes.push_back(128);  // clear
            int x = p % SIDE, y = p / SIDE, d = (x - bx) * (x - bx) + (y - by) * (y - by);
            codes.push_back(uint8_t(d < 144 ? 127 - d / 4 : (x / 12 + y / 12) % 2 ? 6 : 16));
        }
        codes.push_back(129);  // end of information
        for (size_t at = 0; at < codes.size(); at += 255) {
            size_t n = codes.size() - at < 255 ? codes.size() - at : 255;
            g.push_back(uint8_t(n));
            g.insert(g.end(), codes.begin() + at, codes.begin() + at + n);
        }
        g.push_back(0);
    }
    g.push_back(0x3B);
    return g;
}

namespace game {
int main() {
    KZ_Init();
    kz_showfps = 0;
    kz_bgcolor = 0x18E3;
    const std::vector<uint8_t> gif = make_gif();

    // An 8-bit bitmap layer with its own palette, opaque (full), centred.
    KZ_BgLoad8bitBitmap(2, SIDE, SIDE, 1);
    KZ_BgScrollXY(2, (KZ_SCREEN_W - SIDE) / 2, (KZ_SCREEN_H - SIDE) / 2);
    // The player stops at the first frame delay unless told which to play.
    KZ_GifInfo.first = 0;
    KZ_GifInfo.last = FRAMES;
    for (;;) {
        int32_t result = DecodeGif(gif.data(), gif.size(), kz_bg[2].pixels, kz_bg[2].palette, 0, SIDE);
        if (result != KZ_GIF_OK) {
            std::fprintf(stderr, "gif: the animation did not decode (error %d)\n", int(result));
            return 1;
        }
    }
}
}  // namespace game
