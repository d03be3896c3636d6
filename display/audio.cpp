// The mixed sound's fan-out: fingerprint, program, speakers.
#include "display/audio.h"

#include <vector>

#include "kz_sound.h"

namespace zp {
namespace {

// The 64-bit FNV-1a offset basis and prime; audio_reset puts g_hash back to the offset, so a fresh
// run's fingerprint starts from the same value.
constexpr uint64_t FNV_OFFSET = 0xcbf29ce484222325ull, FNV_PRIME = 0x100000001b3ull;

std::unique_ptr<AudioOutput> g_output;
std::function<void(const int16_t*, int)> g_observer;
std::function<void(const std::string&)> g_complaint;
bool g_complained = false;
uint64_t g_hash = FNV_OFFSET;
uint64_t g_frames = 0;
std::vector<int16_t> g_silence;

// The engine's sound listener, installed by audio_reset. Every sample goes into the fingerprint
// before muting is looked at, low byte then high, so a sample of -2 (0xFFFE) folds in 0xFE, then
// 0xFF. The fingerprint and the observer therefore see the same sound muted or not. Only the
// speakers get zeros.
void listen(const int16_t* stereo, int frames, int muted) {
    uint64_t h = g_hash;
    for (int i = 0; i < frames * 2; i++) {
        const auto v = uint16_t(stereo[i]);
        h = (h ^ (v & 0xFFu)) * FNV_PRIME;
        h = (h ^ (v >> 8)) * FNV_PRIME;
    }
    g_hash = h;
    g_frames += uint64_t(frames);
    if (g_observer) g_observer(stereo, frames);
    if (g_output) {
        if (muted) {
            // resize only ever adds zeros and the buffer is never written, so it stays silent as
            // it grows.
            if (g_silence.size() < size_t(frames) * 2) g_silence.resize(size_t(frames) * 2);
            stereo = g_silence.data();
        }
        g_output->play(stereo, frames);
    }
}

}  // namespace

void set_audio_output(std::unique_ptr<AudioOutput> output) { g_output = std::move(output); }

AudioOutput* audio_output() { return g_output.get(); }

std::unique_ptr<AudioOutput> take_audio_output() { return std::move(g_output); }

void audio_reset() {
    g_hash = FNV_OFFSET;
    g_frames = 0;
    g_complained = false;
    KZ_SetSoundListener(listen);
}

void set_audio_observer(std::function<void(const int16_t*, int)> observer) { g_observer = std::move(observer); }

uint64_t audio_hash() { return g_hash; }
uint64_t audio_frames() { return g_frames; }

void set_audio_complaint(std::function<void(const std::string&)> complaint) { g_complaint = std::move(complaint); }

// Only the first complaint reaches the callback until audio_reset clears the flag.
void complain_about_audio(const std::string& why) {
    if (g_complained) return;
    g_complained = true;
    if (g_complaint) g_complaint(why);
}

}  // namespace zp
