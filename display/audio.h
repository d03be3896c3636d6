// Where each frame's mixed sound goes: the run's fingerprint (always), the
// program's listener (a WAV file), and the display's speakers, which get
// silence while the sound is muted. The engine mixes (kz_sound.h); the
// display installed plays.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zp {

// A display's speakers. play() gets every frame's samples (44,100 Hz, 16-bit
// stereo, interleaved), as the frame is made; silence while muted.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void play(const int16_t* stereo, int frames) = 0;
    // Times the speakers ran dry and played silence of their own.
    virtual uint64_t underruns() const { return 0; }
};

// The speakers of the display in use; null: none (headless). install_backend
// drops them with the display they belong to.
void set_audio_output(std::unique_ptr<AudioOutput> output);
AudioOutput* audio_output();
// Hands the speakers over to the caller (to be wrapped and set again).
std::unique_ptr<AudioOutput> take_audio_output();
// Starts the run's sound afresh (install_backend does): a new fingerprint,
// the engine's listener pointed here.
void audio_reset();

// The program's listener: the mixed sound, muted or not.
void set_audio_observer(std::function<void(const int16_t* stereo, int frames)> observer);

// 64-bit FNV-1a of every sample the mixer has made since audio_reset, each
// taken low byte first, left then right: the same on every machine. And how
// many stereo frames that is.
uint64_t audio_hash();
uint64_t audio_frames();

// Said once when sound cannot be played (no audio device): the program
// prints it and the run goes on silent.
void set_audio_complaint(std::function<void(const std::string&)> complaint);
void complain_about_audio(const std::string& why);

}  // namespace zp
