// Stands in for the WAV reader until it lands: every file is refused.
#include "kz_wav.h"

#include "kz_sound.h"

int kz_engine::wav_decode(const uint8_t*, size_t, WavPcm& out) {
    out = {};
    return KZ_SND_EFORMAT;
}
