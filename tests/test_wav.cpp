// The WAV reader: the real files of the shared corpus, each with the outcome
// decided for it, those files cut short, and files made here for the edges
// real files do not reach (sizes near 0xFFFFFFFF, the frame limit, a failed
// allocation).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "kz_sound.h"
#include "kz_wav.h"

// The allocation functions of this executable: the next allocation fails when
// a test asks, as when memory runs out. (Not inlined: the compiler would see a
// free of what operator new returned, and warn.)
namespace {
bool fail_next_allocation = false;
}
void* operator new(size_t n) {
    if (fail_next_allocation) {
        fail_next_allocation = false;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using Bytes = std::vector<uint8_t>;
using Samples = std::vector<int16_t>;
using kz_engine::WavPcm;

// Decodes from a heap block exactly as long as the file, so that a read past
// it is caught by the sanitizer build, into a WavPcm that holds something
// beforehand: a refusal must leave it empty.
int decode(const Bytes& file, WavPcm& out) {
    const auto block = std::make_unique<uint8_t[]>(file.size());
    if (!file.empty()) std::memcpy(block.get(), file.data(), file.size());
    out = WavPcm{2, 44100, {1, 2}};
    const int r = kz_engine::wav_decode(block.get(), file.size(), out);
    if (r != KZ_SND_OK) {
        EXPECT_EQ(out.channels, 0);
        EXPECT_EQ(out.rate, 0);
        EXPECT_TRUE(out.samples.empty());
    }
    return r;
}

// ---- files made here --------------------------------------------------------------

constexpr int64_t kOwn = -1;  // a size that is what it says

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
void put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
Bytes id(const char* four) { return Bytes(four, four + 4); }

// A chunk: its id, its declared size (the body's unless given), the body, and
// after an odd body its pad byte unless left out.
Bytes chunk(const char* name, const Bytes& body, int64_t declared = kOwn, bool pad = true) {
    Bytes c = id(name);
    put32(c, declared == kOwn ? uint32_t(body.size()) : uint32_t(declared));
    c = c + body;
    if (pad && body.size() % 2) c.push_back(0);
    return c;
}

// A whole file of these chunks; its RIFF size is theirs unless given.
Bytes wave(const Bytes& chunks, int64_t riff = kOwn, const char* magic = "RIFF", const char* form = "WAVE") {
    Bytes f = id(magic);
    put32(f, riff == kOwn ? uint32_t(4 + chunks.size()) : uint32_t(riff));
    return f + id(form) + chunks;
}

struct Fmt {
    uint32_t tag = 1, channels = 1, rate = 8000, bits = 16;
    int64_t align = kOwn;  // channels * bits / 8 unless given
};

// The 16 bytes every fmt chunk starts with.
Bytes fmt(const Fmt& f) {
    const uint32_t align = f.align == kOwn ? f.channels * f.bits / 8 : uint32_t(f.align);
    Bytes b;
    put16(b, f.tag);
    put16(b, f.channels);
    put32(b, f.rate);
    put32(b, f.rate * align);
    put16(b, align);
    put16(b, f.bits);
    return b;
}

// A 40-byte EXTENSIBLE fmt whose subformat is `sub` in the usual GUID, or in
// another GUID when `usual` is false.
Bytes extensible(Fmt f, uint32_t sub, bool usual = true) {
    f.tag = 0xFFFE;
    Bytes b = fmt(f);
    put16(b, 22);
    put16(b, f.bits);
    put32(b, f.channels == 2 ? 3 : 4);
    put16(b, sub);
    const Bytes tail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    b = b + tail;
    if (!usual) b.back() ^= 1;
    return b;
}

const Bytes kPcm16 = {0x00, 0x80, 0xFF, 0x7F, 0xFF, 0xFF, 0x01, 0x00};
const Samples kSamples16 = {-32768, 32767, -1, 1};
const Bytes kPcm8 = {0, 1, 127, 128, 255};
const Samples kSamples8 = {-32768, -32512, -256, 0, 32512};

Bytes cut(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + n); }

TEST(Wav, MadeFiles) {
    const Bytes f16 = chunk("fmt ", fmt({}));
    const Bytes d16 = chunk("data", kPcm16);
    const Bytes f8 = chunk("fmt ", fmt({.bits = 8}));
    const Bytes list = chunk("LIST", Bytes(6, 'x'));
    const auto with = [](const Fmt& f) { return wave(chunk("fmt ", fmt(f)) + chunk("data", kPcm16)); };
    struct Case {
        const char* what;
        Bytes file;
        int code;
        int channels = 0;
        Samples samples = {};
    };
    const Case cases[] = {
        // Layouts read.
        {"16-bit mono", wave(f16 + d16), KZ_SND_OK, 1, kSamples16},
        {"16-bit stereo", with({.channels = 2}), KZ_SND_OK, 2, kSamples16},
        {"8-bit, odd data, its pad byte, a chunk after", wave(f8 + chunk("data", kPcm8) + list), KZ_SND_OK, 1,
         kSamples8},
        {"8-bit, odd data at the end with no pad byte", wave(f8 + chunk("data", kPcm8, kOwn, false)), KZ_SND_OK,
         1, kSamples8},
        {"fmt of 18 bytes", wave(chunk("fmt ", fmt({}) + Bytes{0, 0}) + d16), KZ_SND_OK, 1, kSamples16},
        {"fmt after data", wave(d16 + list + f16), KZ_SND_OK, 1, kSamples16},
        {"odd unknown chunks first", wave(chunk("junk", Bytes(3)) + f16 + chunk("bext", Bytes(1)) + d16),
         KZ_SND_OK, 1, kSamples16},
        {"data of 0 bytes", wave(f16 + chunk("data", {})), KZ_SND_OK, 1, {}},
        {"rate 192000", with({.rate = 192000}), KZ_SND_OK, 1, kSamples16},
        {"EXTENSIBLE PCM", wave(chunk("fmt ", extensible({.channels = 2}, 1)) + d16), KZ_SND_OK, 2, kSamples16},
        // Sizes that lie, with fmt and data whole: read as a player would.
        {"RIFF size 0xFFFFFFFF", wave(f16 + d16, 0xFFFFFFFF), KZ_SND_OK, 1, kSamples16},
        {"RIFF size that ends before a chunk after data", wave(f16 + d16 + list, 4 + 24 + 16), KZ_SND_OK, 1,
         kSamples16},
        {"a chunk after data of 0xFFFFFFFF bytes", wave(f16 + d16 + chunk("LIST", {}, 0xFFFFFFFF)), KZ_SND_OK, 1,
         kSamples16},
        // A data chunk past the end of the file: the whole frames there.
        {"data of 0xFFFFFFFF bytes, 4 frames and a byte there",
         wave(f16 + chunk("data", kPcm16 + Bytes{7}, 0xFFFFFFFF, false), 0xFFFFFFFF), KZ_SND_OK, 1, kSamples16},
        {"data of 0xFFFFFFFE bytes, a stereo frame and a half there",
         wave(chunk("fmt ", fmt({.channels = 2})) + chunk("data", cut(kPcm16, 6), 0xFFFFFFFE)), KZ_SND_OK, 2,
         {-32768, 32767}},
        {"data of 100 bytes, none there", wave(f16 + chunk("data", {}, 100)), KZ_SND_OK, 1, {}},
        // Broken.
        {"empty", {}, KZ_SND_ECORRUPT},
        {"11 bytes", cut(wave(f16 + d16), 11), KZ_SND_ECORRUPT},
        {"not RIFF", Bytes(44, 'x'), KZ_SND_ECORRUPT},
        {"no chunks", wave({}), KZ_SND_ECORRUPT},
        {"no fmt", wave(list + d16), KZ_SND_ECORRUPT},
        {"no data", wave(f16 + list), KZ_SND_ECORRUPT},
        {"data header cut short", cut(wave(f16 + d16), 12 + 24 + 6), KZ_SND_ECORRUPT},
        {"fmt cut short", cut(wave(f16 + d16), 12 + 8 + 10), KZ_SND_ECORRUPT},
        {"fmt of 14 bytes", wave(chunk("fmt ", cut(fmt({}), 14)) + d16), KZ_SND_ECORRUPT},
        {"fmt of 0xFFFFFFFF bytes", wave(chunk("fmt ", fmt({}), 0xFFFFFFFF) + d16), KZ_SND_ECORRUPT},
        {"fmt after data of 0xFFFFFFFF bytes", wave(chunk("data", kPcm16, 0xFFFFFFFF) + f16), KZ_SND_ECORRUPT},
        {"a chunk of 0xFFFFFFFF bytes before fmt", wave(chunk("junk", {}, 0xFFFFFFFF) + f16 + d16),
         KZ_SND_ECORRUPT},
        {"a chunk of 0xFFFFFFF6 bytes before fmt", wave(chunk("junk", {}, 0xFFFFFFF6) + f16 + d16),
         KZ_SND_ECORRUPT},
        {"RIFF size that ends inside fmt", wave(f16 + d16, 4 + 12), KZ_SND_ECORRUPT},
        {"0 channels", with({.channels = 0, .align = 2}), KZ_SND_ECORRUPT},
        {"block align 0", with({.align = 0}), KZ_SND_ECORRUPT},
        {"block align too small for the samples", with({.channels = 2, .align = 2}), KZ_SND_ECORRUPT},
        {"block align not a whole number of samples", with({.channels = 2, .align = 5}), KZ_SND_ECORRUPT},
        {"block align with room to spare", with({.align = 4}), KZ_SND_ECORRUPT},
        {"0 bits", with({.bits = 0, .align = 2}), KZ_SND_ECORRUPT},
        {"EXTENSIBLE in an 18-byte fmt", wave(chunk("fmt ", cut(extensible({}, 1), 18)) + d16), KZ_SND_ECORRUPT},
        // Other formats.
        {"RIFX", wave(f16 + d16, kOwn, "RIFX"), KZ_SND_EFORMAT},
        {"RF64", wave(f16 + d16, kOwn, "RF64"), KZ_SND_EFORMAT},
        {"AIFF", wave(f16 + d16, kOwn, "FORM", "AIFF"), KZ_SND_EFORMAT},
        {"a RIFF of another form", wave(f16 + d16, kOwn, "RIFF", "AVI "), KZ_SND_EFORMAT},
        {"rate 0", with({.rate = 0}), KZ_SND_EFORMAT},
        {"rate 7999", with({.rate = 7999}), KZ_SND_EFORMAT},
        {"rate 192001", with({.rate = 192001}), KZ_SND_EFORMAT},
        {"rate 0xFFFFFFFF", with({.rate = 0xFFFFFFFF}), KZ_SND_EFORMAT},
        {"3 channels", with({.channels = 3}), KZ_SND_EFORMAT},
        {"24-bit", with({.bits = 24}), KZ_SND_EFORMAT},
        {"12 bits in 16-bit containers", with({.bits = 12, .align = 2}), KZ_SND_EFORMAT},
        {"float", with({.tag = 3, .bits = 32}), KZ_SND_EFORMAT},
        {"A-law", with({.tag = 6, .bits = 8}), KZ_SND_EFORMAT},
        {"EXTENSIBLE float", wave(chunk("fmt ", extensible({.bits = 32}, 3)) + d16), KZ_SND_EFORMAT},
        {"EXTENSIBLE of another GUID", wave(chunk("fmt ", extensible({}, 1, false)) + d16), KZ_SND_EFORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WavPcm out;
        ASSERT_EQ(decode(c.file, out), c.code);
        if (c.code != KZ_SND_OK) continue;
        EXPECT_EQ(out.channels, c.channels);
        EXPECT_EQ(out.samples, c.samples);
    }
}

// A sound is at most KZ_SOUND_MAXFRAMES frames once at 44,100 Hz.
TEST(Wav, FrameLimit) {
    const struct {
        uint32_t rate, frames;
        int code;
    } cases[] = {
        {44100, KZ_SOUND_MAXFRAMES, KZ_SND_OK},
        {44100, KZ_SOUND_MAXFRAMES + 1, KZ_SND_ETOOBIG},
        {8000, 480000, KZ_SND_OK},        // 2,646,000 at 44,100 Hz
        {8000, 480001, KZ_SND_ETOOBIG},   // 2,646,005.5
        {11025, 661500, KZ_SND_OK},
        {11025, 661501, KZ_SND_ETOOBIG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames at " << c.rate);
        WavPcm out;
        const Bytes file = wave(chunk("fmt ", fmt({.rate = c.rate, .bits = 8})) + chunk("data", Bytes(c.frames, 128)));
        ASSERT_EQ(decode(file, out), c.code);
        if (c.code == KZ_SND_OK) {
            EXPECT_EQ(out.samples.size(), c.frames);
        }
    }
}

TEST(Wav, NoMemoryForTheSamples) {
    const Bytes file = wave(chunk("fmt ", fmt({})) + chunk("data", kPcm16));
    const auto block = std::make_unique<uint8_t[]>(file.size());
    std::memcpy(block.get(), file.data(), file.size());
    WavPcm out;
    fail_next_allocation = true;
    const int r = kz_engine::wav_decode(block.get(), file.size(), out);
    fail_next_allocation = false;
    EXPECT_EQ(r, KZ_SND_ETOOBIG);
    EXPECT_TRUE(out.samples.empty());
    EXPECT_EQ(out.channels, 0);
}

// ---- the corpus of real files -----------------------------------------------------

const std::string kCorpus = ZARIZ_WAV_CORPUS;

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct CorpusFile {
    std::string name;  // folder/name
    std::string folder;
    int channels, rate;  // 0 where the manifest has none
};

std::vector<CorpusFile> corpus_files() {
    std::vector<CorpusFile> files;
    std::ifstream in(kCorpus + "/MANIFEST.tsv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> col;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, '\t');) col.push_back(f);
        if (col.size() < 15) continue;
        const auto number = [](const std::string& s) { return s.empty() || s == "-" ? 0 : std::atoi(s.c_str()); };
        files.push_back({col[0] + "/" + col[1], col[0], number(col[9]), number(col[10])});
    }
    return files;
}

#define NEED_CORPUS()                                                                         \
    if (corpus_files().empty()) GTEST_SKIP() << "WAV corpus not found at " << kCorpus << " (ZARIZ_WAV_CORPUS)";

// The outcomes that differ from their folder's (valid: read, and equal to
// expected/; refused: KZ_SND_EFORMAT; malformed: KZ_SND_ECORRUPT), with the
// frames read from files that have no expected samples.
struct Decided {
    int code;
    size_t frames = 0;
};
const std::map<std::string, Decided> kDecided = {
    // Below the rates the engine plays (8,000 .. 192,000 Hz).
    {"valid/taglib--pcm_with_fact_chunk.wav", {KZ_SND_EFORMAT}},
    // fmt and data whole, or data that runs to the end of the file; only the
    // RIFF size or a chunk after the data lies. Read.
    {"malformed/hound--waveformatex-8bit-11025Hz-mono.wav", {KZ_SND_OK, 4}},
    {"malformed/taglib--infloop.wav", {KZ_SND_OK, 14083}},
    {"malformed/tinytag--test-riff-tags.wav", {KZ_SND_OK, 44100}},
    {"malformed/music-metadata--issue-819.wav", {KZ_SND_OK, 2478}},
    {"malformed/music-metadata--ffmpeg-missing-chunksize.wav", {KZ_SND_OK, 27648}},
    // Truncated, but in formats not read anyway (32-bit and 24-bit samples):
    // the format is what the reader reports.
    {"malformed/scipy--test-44100Hz-le-1ch-4bytes-early-eof.wav", {KZ_SND_EFORMAT}},
    {"malformed/music-metadata--odd-list-type.wav", {KZ_SND_EFORMAT}},
};

TEST(Wav, CorpusFilesGiveTheirDecidedOutcomes) {
    NEED_CORPUS();
    size_t decided = 0, compared = 0;
    for (const CorpusFile& f : corpus_files()) {
        SCOPED_TRACE(f.name);
        const Bytes file = read_file(kCorpus + "/" + f.name);
        Decided want{f.folder == "valid" ? KZ_SND_OK : f.folder == "refused" ? KZ_SND_EFORMAT : KZ_SND_ECORRUPT};
        if (const auto d = kDecided.find(f.name); d != kDecided.end()) {
            want = d->second;
            ++decided;
        }
        WavPcm out;
        ASSERT_EQ(decode(file, out), want.code);
        if (want.code != KZ_SND_OK) continue;
        EXPECT_EQ(out.channels, f.channels);
        EXPECT_EQ(out.rate, f.rate);
        if (f.folder != "valid") {
            EXPECT_EQ(out.samples.size(), want.frames * size_t(f.channels));
            continue;
        }
        const Bytes raw = read_file(kCorpus + "/expected/" + f.name.substr(6) + ".s16");
        Samples expected(raw.size() / 2);
        for (size_t i = 0; i < expected.size(); ++i) expected[i] = int16_t(raw[2 * i] | raw[2 * i + 1] << 8);
        ASSERT_EQ(out.samples, expected);
        ++compared;
    }
    EXPECT_EQ(decided, kDecided.size());  // every decision names a file of the corpus
    EXPECT_GE(compared, 32u);
}

// Every valid file cut at many lengths: refused as corrupt until its fmt and
// data headers are there, then read, each cut giving the whole frames it
// holds of the file's samples.
TEST(Wav, CorpusFilesCutShort) {
    NEED_CORPUS();
    for (const CorpusFile& f : corpus_files()) {
        if (f.folder != "valid" || kDecided.count(f.name)) continue;
        SCOPED_TRACE(f.name);
        const Bytes file = read_file(kCorpus + "/" + f.name);
        WavPcm whole;
        ASSERT_EQ(decode(file, whole), KZ_SND_OK);
        std::vector<size_t> cuts;
        for (size_t n = 0; n < std::min<size_t>(file.size(), 200); ++n) cuts.push_back(n);
        for (size_t n = 200; n < file.size(); n += std::max<size_t>(1, file.size() / 40)) cuts.push_back(n);
        for (size_t n = file.size() > 8 ? file.size() - 8 : 0; n < file.size(); ++n) cuts.push_back(n);
        std::sort(cuts.begin(), cuts.end());
        bool read = false;
        size_t last = 0;
        for (size_t n : cuts) {
            WavPcm out;
            const int r = decode(cut(file, n), out);
            if (r != KZ_SND_OK) {
                ASSERT_FALSE(read) << n;
                ASSERT_EQ(r, KZ_SND_ECORRUPT) << n;
                continue;
            }
            read = true;
            const size_t count = out.samples.size();
            ASSERT_GE(count, last) << n;
            ASSERT_EQ(count % size_t(whole.channels), 0u) << n;
            ASSERT_LE(count, whole.samples.size()) << n;
            ASSERT_TRUE(std::equal(out.samples.begin(), out.samples.end(), whole.samples.begin())) << n;
            last = count;
        }
    }
}

}  // namespace
