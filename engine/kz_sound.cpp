// The mixer: sounds at the output rate, channels that play them, and the
// samples of each frame, made in integers as the frame is made.
#include "kz_sound.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "kz_internal.h"
#include "kz_wav.h"

namespace {

struct Sound {
    int channels = 0;             // 1 or 2
    int32_t frames = 0;
    std::vector<int16_t> samples; // interleaved, at KZ_AUDIO_RATE
};

struct Channel {
    int sound = -1;  // -1: free
    int32_t position = 0;
    int volume = 0, pan = 0;
    bool loop = false;
};

std::unique_ptr<Sound> sounds[KZ_MAXSOUNDS];
Channel channels[KZ_SOUND_CHANNELS];
int master = 32;
bool muted = false;
KZ_SoundListener listener = nullptr;
// What is left of KZ_AUDIO_RATE * frames once whole samples are given out:
// a frame gets floor((carry + 44100) / rate) samples.
uint32_t carry = 0;
uint32_t carry_rate = 0;

constexpr int MIN_RATE = 8000, MAX_RATE = 192000;
// The most samples a frame can take: at the lowest rate (1 frame a second).
constexpr int FRAME_MAX = KZ_AUDIO_RATE;

int32_t mix_left[FRAME_MAX], mix_right[FRAME_MAX];
int16_t out[FRAME_MAX * 2];

// a / b rounded half away from zero (b > 0).
int64_t divide_rounded(int64_t a, int64_t b) { return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b); }

int add_sound(std::vector<int16_t>&& samples, int channel_count) {
    for (int n = 0; n < KZ_MAXSOUNDS; n++)
        if (!sounds[n]) {
            const bool kept = kz_engine::allocates([&] {
                auto sound = std::make_unique<Sound>();
                sound->channels = channel_count;
                sound->frames = int32_t(samples.size() / size_t(channel_count));
                sound->samples = std::move(samples);
                sounds[n] = std::move(sound);
            });
            return kept ? n : KZ_SND_ETOOBIG;
        }
    return KZ_SND_EFULL;
}

// Converts `frames` frames at `rate` to KZ_AUDIO_RATE and keeps them as a new sound.
int load(const int16_t* samples, size_t frames, int channel_count, int rate) {
    if (!samples && frames) return KZ_SND_EARG;
    if ((channel_count != 1 && channel_count != 2) || rate < MIN_RATE || rate > MAX_RATE) return KZ_SND_EARG;
    const uint64_t length = rate == KZ_AUDIO_RATE ? frames : (uint64_t(frames) * KZ_AUDIO_RATE + rate - 1) / rate;
    if (length > KZ_SOUND_MAXFRAMES) return KZ_SND_ETOOBIG;
    std::vector<int16_t> converted;
    if (!kz_engine::allocates([&] { converted.resize(size_t(length) * size_t(channel_count)); })) return KZ_SND_ETOOBIG;
    if (rate == KZ_AUDIO_RATE) {
        std::copy_n(samples, converted.size(), converted.begin());
    } else {
        for (uint64_t i = 0; i < length; i++) {
            const uint64_t p = i * uint64_t(rate);
            const uint64_t q = p / KZ_AUDIO_RATE, f = p % KZ_AUDIO_RATE;
            const uint64_t r = std::min<uint64_t>(q + 1, frames - 1);
            for (int c = 0; c < channel_count; c++) {
                const int64_t a = samples[q * channel_count + c], b = samples[r * channel_count + c];
                converted[i * channel_count + c] =
                    int16_t(divide_rounded(a * int64_t(KZ_AUDIO_RATE - f) + b * int64_t(f), KZ_AUDIO_RATE));
            }
        }
    }
    return add_sound(std::move(converted), channel_count);
}

bool valid_sound(int sound) { return sound >= 0 && sound < KZ_MAXSOUNDS && sounds[sound]; }
bool valid_channel(int channel) { return channel >= 0 && channel < KZ_SOUND_CHANNELS; }
bool valid_level(int volume, int pan) { return volume >= 0 && volume <= 32 && pan >= -16 && pan <= 16; }

// Adds a channel's next `count` frames to the mix; frees it at the end of a
// sound played once.
void mix_channel(Channel& ch, int count) {
    const Sound& s = *sounds[ch.sound];
    // Gains of 0..512: the volume times the side's share of 16. As 16-bit
    // numbers, so that the products are the widening kind vector units have.
    const int16_t left = int16_t(ch.volume * std::min(16, 16 - ch.pan));
    const int16_t right = int16_t(ch.volume * std::min(16, 16 + ch.pan));
    const int16_t* samples = s.samples.data();
    int i = 0;
    while (i < count) {
        if (ch.position >= s.frames) {
            if (!ch.loop || s.frames == 0) {
                ch = Channel{};
                return;
            }
            ch.position = 0;
        }
        const int n = int(std::min<int64_t>(count - i, s.frames - ch.position));
        const int16_t* __restrict p = samples + size_t(ch.position) * size_t(s.channels);
        int32_t* __restrict ml = mix_left + i;
        int32_t* __restrict mr = mix_right + i;
        if (s.channels == 1) {
            for (int k = 0; k < n; k++) {
                ml[k] += int32_t(p[k]) * left;
                mr[k] += int32_t(p[k]) * right;
            }
        } else {
            for (int k = 0; k < n; k++) {
                ml[k] += int32_t(p[2 * k]) * left;
                mr[k] += int32_t(p[2 * k + 1]) * right;
            }
        }
        i += n;
        ch.position += n;
    }
    // At the end: a sound played once frees its channel at once, a loop is
    // back at its start.
    if (ch.position >= s.frames) {
        if (ch.loop)
            ch.position = 0;
        else
            ch = Channel{};
    }
}

int16_t clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); }

}  // namespace

int KZ_LoadSoundWav(const void* wav, size_t size) {
    if (!wav && size) return KZ_SND_EARG;
    kz_engine::WavPcm pcm;
    if (int e = kz_engine::wav_decode(static_cast<const uint8_t*>(wav), size, pcm); e != KZ_SND_OK) return e;
    return load(pcm.samples.data(), pcm.samples.size() / size_t(pcm.channels), pcm.channels, pcm.rate);
}

int KZ_LoadSoundSamples(const int16_t* samples, size_t frames, int channel_count, int rate) {
    return load(samples, frames, channel_count, rate);
}

int KZ_FreeSound(int sound) {
    if (!valid_sound(sound)) return KZ_SND_EARG;
    for (Channel& ch : channels)
        if (ch.sound == sound) ch = Channel{};
    sounds[sound].reset();
    return KZ_SND_OK;
}

void KZ_ResetSound() {
    for (auto& s : sounds) s.reset();
    for (Channel& ch : channels) ch = Channel{};
    master = 32;
    carry = 0;
    carry_rate = 0;
}

int32_t KZ_SoundLength(int sound) { return valid_sound(sound) ? sounds[sound]->frames : int32_t(KZ_SND_EARG); }

int KZ_PlaySound(int sound, int channel, int volume, int pan, int loop) {
    if (!valid_sound(sound) || !valid_level(volume, pan) || (channel != -1 && !valid_channel(channel)))
        return KZ_SND_EARG;
    if (channel == -1) {
        for (int c = 0; c < KZ_SOUND_CHANNELS && channel == -1; c++)
            if (channels[c].sound < 0) channel = c;
        if (channel == -1) return KZ_SND_EFULL;
    }
    channels[channel] = Channel{sound, 0, volume, pan, loop != 0};
    return channel;
}

int KZ_StopChannel(int channel) {
    if (!valid_channel(channel)) return KZ_SND_EARG;
    channels[channel] = Channel{};
    return KZ_SND_OK;
}

void KZ_StopAllSounds() {
    for (Channel& ch : channels) ch = Channel{};
}

int KZ_SetChannelVolume(int channel, int volume, int pan) {
    if (!valid_channel(channel) || !valid_level(volume, pan)) return KZ_SND_EARG;
    channels[channel].volume = volume;
    channels[channel].pan = pan;
    return KZ_SND_OK;
}

int KZ_ChannelPlaying(int channel) { return valid_channel(channel) ? int(channels[channel].sound >= 0) : int(KZ_SND_EARG); }

int32_t KZ_ChannelPosition(int channel) { return valid_channel(channel) ? channels[channel].position : int32_t(KZ_SND_EARG); }

int KZ_SetMasterVolume(int volume) {
    if (volume < 0 || volume > 32) return KZ_SND_EARG;
    master = volume;
    return KZ_SND_OK;
}

int KZ_GetMasterVolume() { return master; }

void KZ_MuteSound(int mute) { muted = mute != 0; }

int KZ_SoundMuted() { return muted; }

void KZ_SetSoundListener(KZ_SoundListener l) { listener = l; }

void KZ_MixFrame() {
    // The frame's share of the second; a rate of 0 ("as fast as possible")
    // counts as the usual 40.
    const uint32_t rate = kz_destFPS >= 1 ? uint32_t(kz_destFPS) : 40u;
    if (rate != carry_rate) {
        carry = 0;
        carry_rate = rate;
    }
    carry += KZ_AUDIO_RATE;
    const int count = int(carry / rate);
    carry %= rate;

    bool any = false;
    for (const Channel& ch : channels) any |= ch.sound >= 0;
    if (!any) {
        std::fill_n(out, count * 2, int16_t(0));
    } else {
        std::fill_n(mix_left, count, 0);
        std::fill_n(mix_right, count, 0);
        for (Channel& ch : channels)
            if (ch.sound >= 0) mix_channel(ch, count);
        // Sixteen channels at full gain stay within 32 bits (2^15 * 2^9 * 2^4);
        // the master's 0..32 is applied, the sum brought back to the samples'
        // scale (2^9 * 2^5, rounding down) and held at the ends.
        if (master == 32) {
            for (int k = 0; k < count; k++) {
                out[2 * k] = int16_t(std::clamp(mix_left[k] >> 9, -32768, 32767));
                out[2 * k + 1] = int16_t(std::clamp(mix_right[k] >> 9, -32768, 32767));
            }
        } else {
            for (int k = 0; k < count; k++) {
                out[2 * k] = clamp16((int64_t(mix_left[k]) * master) >> 14);
                out[2 * k + 1] = clamp16((int64_t(mix_right[k]) * master) >> 14);
            }
        }
    }
    if (listener) listener(out, count, muted);
}

void kz_soundtail() {
    // Looping sounds have no end to wait for.
    for (Channel& ch : channels)
        if (ch.loop) ch = Channel{};
    for (int n = 0; n < 20; n++) {
        bool any = false;
        for (const Channel& ch : channels) any |= ch.sound >= 0;
        if (!any) return;
        KZ_MixFrame();
    }
}
