// Reading WAV files held in memory (engine-internal; KZ_LoadSoundWav is the
// public call).
#ifndef KZ_WAV_H
#define KZ_WAV_H

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace kz_engine {

// A WAV file's samples as they are in the file, before any conversion of rate.
struct WavPcm {
    int channels = 0;             // 1 or 2
    int rate = 0;                 // frames a second, 8,000 .. 192,000
    std::vector<int16_t> samples; // interleaved; 8-bit u maps to (u - 128) << 8
};

// Reads `size` bytes at `data`. Returns KZ_SND_OK and fills `out`, or a
// negative KZ_SND_E* code and leaves `out` empty. Never reads outside the
// buffer; allocates no more than the data the file holds.
int wav_decode(const uint8_t* data, size_t size, WavPcm& out);

// Runs `allocate`; false when memory ran out. Built without C++ exceptions
// (the web page), running out ends the program instead.
template <class F>
bool allocates(F&& allocate) {
#ifdef __cpp_exceptions
    try {
        allocate();
    } catch (const std::bad_alloc&) {
        return false;
    }
#else
    allocate();
#endif
    return true;
}

} // namespace kz_engine

#endif
