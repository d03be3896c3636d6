// Sound: an integer mixer that makes each frame's samples as the frame is made.
//
// The handheld was silent; this is an addition. Everything is integer
// arithmetic, so a run's sound, like its picture, depends only on its input
// and is the same on every machine.
//
// Output: 44,100 frames a second of signed 16-bit stereo (the rate of every
// common sound device and of the browser's audio context, so no device has
// to convert). A game frame at rate r (KZ_SetFrameRate; 0 counts as 40)
// gets the samples up to the next multiple of 44,100 / r: at 40 frames a
// second 1,102 and 1,103 in turn. A sound started while a frame is being made (between two calls of
// KZ_Refresh) begins at the first sample of that frame.
//
// Sounds are kept at the output rate. A sound loaded at another rate is
// converted once, at load, by linear interpolation in integers: output frame
// i takes source position p = i * rate / 44100 (quotient q, remainder f) and
// the value (s[q] * (44100 - f) + s[q + 1] * f) / 44100, rounded half away
// from zero; past the last source frame s[q + 1] is s[q].
//
// Mixing: each side of the output is
//   floor(sum over channels of sample * volume * share * master / 2^14),
// held within -32768..32767 (never wrapped), where volume and master are
// 0..32 and share is min(16, 16 - pan) on the left, min(16, 16 + pan) on the
// right. A mono sound gives both sides the same sample.
//
// New calls, unlike the original's tables, check their arguments: each returns
// a negative KZ_SND_E* code for what it refuses, and changes nothing then.
#ifndef KZ_SOUND_H
#define KZ_SOUND_H

#include <stddef.h>
#include <stdint.h>

#define KZ_AUDIO_RATE 44100
#define KZ_AUDIO_CHANNELS 2  // the output is stereo, interleaved left, right
#define KZ_SOUND_CHANNELS 16 // sounds playing at once
#define KZ_MAXSOUNDS 256     // sounds loaded at once
#define KZ_SOUND_MAXFRAMES (KZ_AUDIO_RATE * 60) // a sound is at most a minute long

enum {
    KZ_SND_OK = 0,
    KZ_SND_EARG = -1,     // a number, channel, volume or pan out of its range
    KZ_SND_EFORMAT = -2,  // a well-formed file in a format not supported (float, 24-bit, compressed, ...)
    KZ_SND_ECORRUPT = -3, // truncated, or sizes that do not add up
    KZ_SND_ETOOBIG = -4,  // longer than KZ_SOUND_MAXFRAMES, or no memory for it
    KZ_SND_EFULL = -5,    // no free sound number or channel
};

// Loads a WAV file held in memory: PCM, 8-bit unsigned or 16-bit signed, mono
// or stereo, 8,000 to 192,000 Hz (the PCM kind of WAVE_FORMAT_EXTENSIBLE
// too). Returns the sound's number (0 .. KZ_MAXSOUNDS - 1) or a KZ_SND_E* code.
int KZ_LoadSoundWav(const void* wav, size_t size);
// A sound from samples made in code: `frames` frames of `channels` (1 or 2)
// interleaved signed 16-bit samples at `rate` Hz (8,000 to 192,000). The
// samples are copied. Returns the sound's number or a KZ_SND_E* code.
int KZ_LoadSoundSamples(const int16_t* samples, size_t frames, int channels, int rate);
// Frees a sound; channels playing it stop. KZ_SND_OK or KZ_SND_EARG.
int KZ_FreeSound(int sound);
// Frees every sound and stops every channel (KZ_Init and the shut-down do it).
void KZ_ResetSound();
// Frames (at 44,100 Hz) in a sound, or KZ_SND_EARG.
int32_t KZ_SoundLength(int sound);

// Plays `sound` on `channel` (0 .. KZ_SOUND_CHANNELS - 1, replacing what it
// played; -1: the lowest free channel) at `volume` 0..32 (the engine's opacity
// scale: 32 is the sound as it is) and `pan` -16 (left only) .. 0 (both
// sides at full level) .. 16 (right only); `loop` nonzero repeats it until
// stopped. Returns the channel or a KZ_SND_E* code (KZ_SND_EFULL: no channel free).
int KZ_PlaySound(int sound, int channel, int volume, int pan, int loop);
// Stops one channel (KZ_SND_OK or KZ_SND_EARG), or every channel.
int KZ_StopChannel(int channel);
void KZ_StopAllSounds();
// Changes a playing channel's volume and pan (ranges as for KZ_PlaySound).
int KZ_SetChannelVolume(int channel, int volume, int pan);
// 1 while the channel plays, 0 when it is free, or KZ_SND_EARG.
int KZ_ChannelPlaying(int channel);
// The channel's position in its sound, in frames, or KZ_SND_EARG (0 when free).
int32_t KZ_ChannelPosition(int channel);
// The volume every channel is scaled by at the end, 0..32 (32 at start).
int KZ_SetMasterVolume(int volume);
int KZ_GetMasterVolume();
// Mute: the mixer runs on (channels advance, the run's sound is the same),
// but what goes to the speakers is silence. A player's setting, kept by the
// program; a game may set it too.
void KZ_MuteSound(int mute);
int KZ_SoundMuted();

// The listener of the mixed sound: called once a frame, right after the frame
// is composed, with the frame's `frames` stereo frames and whether the sound
// is muted. The program and the displays listen here (the speakers, a WAV
// file, the run's hash); one listener at a time, nullptr for none.
typedef void (*KZ_SoundListener)(const int16_t* stereo, int frames, int muted);
void KZ_SetSoundListener(KZ_SoundListener listener);
// Mixes the next frame's samples and hands them to the listener (KZ_Refresh
// calls it once a frame; a program that runs its own frame loop may too).
void KZ_MixFrame();

#endif
