// Any bytes given to the WAV reader. It refuses them with one of its codes and
// an empty result, or reads samples the bytes can hold, within the limits of
// a sound. The input cut shorter reads no more: it is refused, or gives the
// same kind of sound with the first of the same samples. The cuts are copied
// to blocks of their own length, so the sanitizers catch a read past them.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kz_sound.h"
#include "kz_wav.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

int decode(const uint8_t* data, size_t size, kz_engine::WavPcm& out) {
    const int r = kz_engine::wav_decode(data, size, out);
    if (r != KZ_SND_OK) {
        check(r == KZ_SND_EFORMAT || r == KZ_SND_ECORRUPT || r == KZ_SND_ETOOBIG);
        check(out.channels == 0 && out.rate == 0 && out.samples.empty());
        return r;
    }
    check(out.channels == 1 || out.channels == 2);
    check(out.rate >= 8000 && out.rate <= 192000);
    const size_t frames = out.samples.size() / size_t(out.channels);
    check(frames * size_t(out.channels) == out.samples.size());
    check(uint64_t(frames) * KZ_AUDIO_RATE / uint64_t(out.rate) <= uint64_t(KZ_SOUND_MAXFRAMES));
    // Each sample takes at least a byte, past a header of at least 44.
    check(out.samples.size() + 44 <= size);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kz_engine::WavPcm whole;
    if (decode(data, size, whole) != KZ_SND_OK) return 0;
    for (const size_t n : {size - 1, size / 2}) {
        const std::vector<uint8_t> cut(data, data + n);
        kz_engine::WavPcm part;
        if (decode(cut.data(), cut.size(), part) != KZ_SND_OK) continue;
        check(part.channels == whole.channels && part.rate == whole.rate);
        check(part.samples.size() <= whole.samples.size());
        for (size_t i = 0; i < part.samples.size(); ++i) check(part.samples[i] == whole.samples[i]);
    }
    return 0;
}
