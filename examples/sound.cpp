// A ball that plays a note at each wall it meets, and a chord at each touch.
//
// The notes are made in code: each a square wave whose level falls to nothing,
// handed to the mixer as 16-bit samples at 22,050 Hz (it converts them to its
// 44,100 once, at load). The chord is the same notes together, each on a
// channel of its own. A note is panned to where the ball is, so a bounce on
// the left wall is heard on the left. The debug text shows each channel's
// place in its sound. Until the stylus first touches the screen, nothing
// but the ball plays, so a headless run makes the same sound every time:
//
//   example_sound --headless --frames 100 --seed 1 --audio-out sound.wav
#include <vector>

#include "ZAriz.h"
#include "kz_sound.h"

constexpr int RATE = 22050;
constexpr int R = 6, D = 2 * R;  // the ball's radius and size
uint16_t colors[D * D];
uint8_t opacity[D * D];
KZ_Image ball = {colors, opacity, nullptr, nullptr, nullptr, 3, 1, D, D};

// A plucked note: a square wave at `hz` whose level falls from 9,000 to 0
// over `ms` milliseconds. Returns the sound's number (negative: not loaded).
int make_note(int hz, int ms) {
    const int frames = RATE * ms / 1000;
    std::vector<int16_t> samples(frames);
    for (int i = 0; i < frames; i++) {
        const int level = 9000 * (frames - i) / frames;
        samples[i] = int16_t((i * hz * 2 / RATE) % 2 ? level : -level);
    }
    return KZ_LoadSoundSamples(samples.data(), size_t(frames), 1, RATE);
}

namespace game {
int main() {
    KZ_Init();
    kz_showfps = 0;
    kz_bgcolor = 0x0841;
    KZ_InitDebug(0);
    for (int y = 0; y < D; y++)
        for (int x = 0; x < D; x++) {
            const int dx = 2 * x - D + 1, dy = 2 * y - D + 1;
            colors[y * D + x] = 0xFD20;
            opacity[y * D + x] = dx * dx + dy * dy <= D * D ? 32 : 0;
        }
    KZ_CreateSprite(0, &ball, D, D, 60, 80);

    // C, E, G and the C above: the walls play them, a touch all of them.
    const int notes[4] = {make_note(262, 400), make_note(330, 400), make_note(392, 400), make_note(523, 600)};
    for (int n : notes)
        if (n < 0) return 1;

    int x = 60 << 8, y = 80 << 8, vx = 3 << 8, vy = 2 << 8;  // 1/256 pixel, per frame
    for (;;) {
        x += vx;
        y += vy;
        // A wall turns the ball back and plays its note, panned to the ball:
        // -16 at the left edge, 16 at the right.
        const int pan = ((x >> 8) - KZ_SCREEN_W / 2) * 16 / (KZ_SCREEN_W / 2);
        if (x < R << 8 || x > (KZ_SCREEN_W - R) << 8) {
            vx = -vx;
            KZ_PlaySound(notes[x < R << 8 ? 0 : 1], 0, 24, pan, 0);
        }
        if (y < (24 + R) << 8 || y > (KZ_SCREEN_H - R) << 8) {
            vy = -vy;
            KZ_PlaySound(notes[y < (24 + R) << 8 ? 2 : 3], 1, 24, pan, 0);
        }
        if (Stylus.pressed) {
            const int at = (Stylus.x - KZ_SCREEN_W / 2) * 16 / (KZ_SCREEN_W / 2);
            for (int c = 0; c < 4; c++) KZ_PlaySound(notes[c], 4 + c, 16, at, 0);
        }
        kz_sprites[0]->x = int16_t(x >> 8);
        kz_sprites[0]->y = int16_t(y >> 8);
        for (int c = 0; c < 2; c++)
            KZ_DebugText(0, uint16_t(c), "channel %d: %d     ", c, int(KZ_ChannelPosition(c)));
        KZ_Refresh();
    }
}
}  // namespace game
