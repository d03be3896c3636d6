// WAV files held in memory: PCM, 8-bit unsigned or 16-bit signed, mono or
// stereo, in a RIFF file (the PCM kind of WAVE_FORMAT_EXTENSIBLE too).
//
// Every size in the file is untrusted. Offsets are worked out in 64 bits, so
// sizes near 0xFFFFFFFF cannot wrap, and every byte is read one at a time in
// little-endian order, whatever the machine's own order.
//
// The reader is lenient where a player would be, and only there:
// - The RIFF size bounds the chunks: a chunk header that does not end within
//   it is not read (a file's trailing bytes are often not its own), while a
//   chunk that starts within it is read as far as the file holds it. A RIFF
//   size past the end of the file (a truncated file, or 0xFFFFFFFF from a
//   writer that could not seek back) counts as the end of the file.
// - The walk ends once both fmt and data are found, so a broken chunk after
//   the samples does not cost them. fmt may come before or after data.
// - A data chunk that runs past the end of the file gives the whole frames the
//   file holds; a partial last frame, and an odd chunk's pad byte, are dropped.
// - The byte rate is not checked (it says nothing about the samples).
//
// The chunks are checked before the format: a missing or cut fmt, or no data,
// is KZ_SND_ECORRUPT whatever the format. Then fields that contradict each
// other (0 channels, a block align that is not the frame's) are
// KZ_SND_ECORRUPT, and a format that is not read KZ_SND_EFORMAT.
#include "kz_wav.h"

#include "kz_sound.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace kz_engine {

namespace {

uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }
bool is(const uint8_t* p, const char (&id)[5]) { return std::memcmp(p, id, 4) == 0; }

constexpr uint32_t kPcm = 1, kExtensible = 0xFFFE;
// The GUID of an EXTENSIBLE file's subformat, past its first two bytes (which
// carry the plain format tag).
constexpr uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Checks a fmt chunk (at least 16 bytes, all in the file) for what the reader
// takes: KZ_SND_OK, or why not.
int check_format(const uint8_t* fmt, uint32_t size) {
    uint32_t tag = le16(fmt);
    const uint32_t channels = le16(fmt + 2), rate = le32(fmt + 4);
    const uint32_t align = le16(fmt + 12), bits = le16(fmt + 14);
    if (channels == 0 || align == 0) return KZ_SND_ECORRUPT;
    if (tag == kExtensible) {
        if (size < 40) return KZ_SND_ECORRUPT;
        if (std::memcmp(fmt + 26, kGuidTail, sizeof kGuidTail) != 0) return KZ_SND_EFORMAT;
        // The valid bits are not checked: fewer than the container's are its
        // high bits, and reading the whole container gives them.
        tag = le16(fmt + 24);
    }
    if (tag != kPcm) return KZ_SND_EFORMAT;
    // A sample that does not fit its share of the frame.
    if (bits == 0 || align % channels != 0 || align / channels * 8 < bits) return KZ_SND_ECORRUPT;
    if ((bits != 8 && bits != 16) || channels > 2) return KZ_SND_EFORMAT;
    if (align != channels * bits / 8) return KZ_SND_ECORRUPT;
    if (rate < 8000 || rate > 192000) return KZ_SND_EFORMAT;
    return KZ_SND_OK;
}

}  // namespace

int wav_decode(const uint8_t* data, size_t size, WavPcm& out) {
    out = WavPcm{};
    if (!data || size < 12) return KZ_SND_ECORRUPT;
    if (!is(data, "RIFF")) {
        // Big-endian and 64-bit RIFF, and AIFF, are other formats; the rest is not sound.
        const bool other = is(data, "RIFX") || is(data, "RF64") || is(data, "BW64") || is(data, "FORM");
        return other ? KZ_SND_EFORMAT : KZ_SND_ECORRUPT;
    }
    if (!is(data + 8, "WAVE")) return KZ_SND_EFORMAT;

    const uint64_t end = std::min<uint64_t>(size, 8 + uint64_t(le32(data + 4)));
    const uint8_t* fmt = nullptr;
    uint32_t fmt_size = 0;
    const uint8_t* samples = nullptr;
    uint64_t sample_bytes = 0;
    for (uint64_t pos = 12; pos + 8 <= end && !(fmt && samples);) {
        const uint8_t* chunk = data + pos;
        const uint32_t n = le32(chunk + 4);
        const uint64_t held = std::min<uint64_t>(n, size - (pos + 8));
        if (!fmt && is(chunk, "fmt ")) {
            if (n < 16 || held < n) return KZ_SND_ECORRUPT;
            fmt = chunk + 8;
            fmt_size = n;
        } else if (!samples && is(chunk, "data")) {
            samples = chunk + 8;
            sample_bytes = held;
        }
        pos += 8 + uint64_t(n) + (n & 1);
    }
    if (!fmt || !samples) return KZ_SND_ECORRUPT;
    if (const int r = check_format(fmt, fmt_size); r != KZ_SND_OK) return r;

    const int channels = int(le16(fmt + 2)), bytes = int(le16(fmt + 14)) / 8;
    const uint32_t rate = le32(fmt + 4);
    const uint64_t frames = sample_bytes / uint64_t(channels * bytes);
    if (frames * KZ_AUDIO_RATE / rate > uint64_t(KZ_SOUND_MAXFRAMES)) return KZ_SND_ETOOBIG;
    WavPcm pcm;
    if (!allocates([&] { pcm.samples.resize(size_t(frames) * size_t(channels)); })) return KZ_SND_ETOOBIG;
    for (size_t i = 0; i < pcm.samples.size(); ++i)
        pcm.samples[i] = bytes == 1 ? int16_t((int(samples[i]) - 128) * 256)
                                    : int16_t(uint16_t(le16(samples + 2 * i)));
    pcm.channels = channels;
    pcm.rate = int(rate);
    out = std::move(pcm);
    return KZ_SND_OK;
}

}  // namespace kz_engine
