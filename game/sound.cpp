// The game's sound effects, made by tools/gen_sounds.py and embedded with the
// pictures. Each kind of effect has its channel, so that a frame with many of
// one kind (a wave of balls coming in) plays it once; bursts take four
// channels in turn, panned to where the ball burst.
#include "game.h"
#include "kz_sound.h"

namespace game {

extern const unsigned char snd_start[], snd_enter[], snd_grown[], snd_lost[], snd_quit[];
extern const size_t snd_start_size, snd_enter_size, snd_grown_size, snd_lost_size, snd_quit_size;
extern const unsigned char snd_burst0[], snd_burst1[], snd_burst2[], snd_burst3[], snd_burst4[], snd_burst5[],
    snd_burst6[], snd_burst7[];
extern const size_t snd_burst0_size, snd_burst1_size, snd_burst2_size, snd_burst3_size, snd_burst4_size,
    snd_burst5_size, snd_burst6_size, snd_burst7_size;

namespace {

struct Effect {
    const unsigned char* wav;
    const size_t& size;
    int channel, volume;
};

constexpr int BURST_CHANNEL = 4, BURST_CHANNELS = 4;

const Effect effects[] = {
    {snd_start, snd_start_size, 0, 28},  {snd_enter, snd_enter_size, 1, 20}, {snd_grown, snd_grown_size, 2, 24},
    {snd_lost, snd_lost_size, 3, 30},    {snd_quit, snd_quit_size, 3, 28},   {snd_burst0, snd_burst0_size, 0, 26},
    {snd_burst1, snd_burst1_size, 0, 26}, {snd_burst2, snd_burst2_size, 0, 26}, {snd_burst3, snd_burst3_size, 0, 26},
    {snd_burst4, snd_burst4_size, 0, 26}, {snd_burst5, snd_burst5_size, 0, 26}, {snd_burst6, snd_burst6_size, 0, 26},
    {snd_burst7, snd_burst7_size, 0, 26},
};
constexpr int EFFECTS = int(sizeof effects / sizeof effects[0]);
static_assert(EFFECTS == int(Sfx::Burst) + 8, "one effect for each kind, eight bursts");

int loaded[EFFECTS];
int next_burst;

}  // namespace

void load_sounds() {
    // A sound that does not load stays silent; the game plays on.
    for (int e = 0; e < EFFECTS; e++) loaded[e] = KZ_LoadSoundWav(effects[e].wav, effects[e].size);
    next_burst = 0;
}

void play(Sfx effect, int chain, int x) {
    int e = int(effect), pan = 0;
    if (effect == Sfx::Burst) {
        e += chain < 1 ? 0 : chain > 8 ? 7 : chain - 1;
        pan = (x < 0 ? 0 : x > KZ_SCREEN_W - 1 ? KZ_SCREEN_W - 1 : x) * 21 / KZ_SCREEN_W - 10;
    }
    if (loaded[e] < 0) return;
    int channel = effects[e].channel;
    if (effect == Sfx::Burst) {
        channel = BURST_CHANNEL + next_burst;
        next_burst = (next_burst + 1) % BURST_CHANNELS;
    }
    KZ_PlaySound(loaded[e], channel, effects[e].volume, pan, 0);
}

}  // namespace game
