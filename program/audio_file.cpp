/*
 * Streams the mixer's samples into a 16-bit little-endian PCM WAV file while the run goes on.
 * start_audio_file opens a WavWriter, which first writes a header claiming the largest sizes, and
 * only then hooks the writer into the audio observer. Each mixed block is appended by write, which
 * counts the bytes. stop_audio_file unhooks the observer before closing, and close seeks back to
 * rewrite the header with the real sizes. A failed write removes the file and keeps its reason for
 * stop_audio_file to report.
 */
#include "program/audio_file.h"

#include <unistd.h>

#include <cerrno>
#include <array>
#include <cstring>
#include <memory>

#include "display/audio.h"
#include "kz_sound.h"

namespace zp {
namespace {

// The 44 bytes before the samples: RIFF, fmt (PCM, 2 channels, 44,100 Hz,
// 16 bits) and the data chunk's head; sizes little-endian whatever the machine.
std::array<uint8_t, 44> header(uint32_t data_bytes) {
    std::array<uint8_t, 44> h{};
    size_t at = 0;
    const auto text = [&](const char* s) {
        for (int i = 0; i < 4; i++) h[at++] = uint8_t(s[i]);
    };
    const auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; i++) h[at++] = uint8_t(v >> (8 * i));
    };
    text("RIFF");
    // The RIFF size is the data plus the 36 header bytes after this field; the unknown-length
    // header passes 0xFFFFFFFF, which is held at that value rather than wrapping.
    put(data_bytes > 0xFFFFFFFFu - 36 ? 0xFFFFFFFFu : data_bytes + 36, 4);
    text("WAVE");
    text("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(KZ_AUDIO_CHANNELS, 2);
    put(KZ_AUDIO_RATE, 4);
    // Bytes a second, then bytes a frame: at 44,100 Hz and 2 channels these are 176,400 and 4.
    put(KZ_AUDIO_RATE * KZ_AUDIO_CHANNELS * 2, 4);
    put(KZ_AUDIO_CHANNELS * 2, 2);
    put(16, 2);
    text("data");
    put(data_bytes, 4);
    return h;
}

// The most samples one WAV file can say it holds.
constexpr uint64_t MAX_DATA = 0xFFFFFFFFu - 36 - 3;

std::unique_ptr<WavWriter> g_file;

}  // namespace

bool WavWriter::fail(const std::string& why) {
    error_ = why;
    file_.discard();
    return false;
}

bool WavWriter::open(const std::string& path, std::string& error) {
    data_bytes_ = 0;
    error_.clear();
    if (!file_.open(path, error)) return false;
    // Sizes of a stream of unknown length until the end fills them in.
    const std::array<uint8_t, 44> h = header(0xFFFFFFFFu);
    if (!write_all(file_.fd(), h.data(), h.size())) {
        error = strerror(errno);
        file_.discard();
        return false;
    }
    return true;
}

bool WavWriter::write(const int16_t* stereo, int frames) {
    if (!is_open()) return false;
    const size_t n = size_t(frames) * KZ_AUDIO_CHANNELS;
    // The check comes before any byte is written, so data_bytes_ counts only blocks that went out
    // whole.
    if (data_bytes_ + n * 2 > MAX_DATA) return fail("longer than a WAV file can hold (about 6 hours)");
    uint8_t bytes[4096];
    for (size_t i = 0; i < n;) {
        size_t k = 0;
        for (; i < n && k < sizeof bytes; i++, k += 2) {
            bytes[k] = uint8_t(uint16_t(stereo[i]));
            bytes[k + 1] = uint8_t(uint16_t(stereo[i]) >> 8);
        }
        if (!write_all(file_.fd(), bytes, k)) return fail(strerror(errno));
    }
    data_bytes_ += n * 2;
    return true;
}

bool WavWriter::close(std::string& error) {
    if (!is_open()) {
        error = error_.empty() ? "not open" : error_;
        return false;
    }
    const std::array<uint8_t, 44> h = header(uint32_t(data_bytes_));
    // A pipe fails the seek with ESPIPE and keeps the unknown-length header from open; any other
    // seek error loses the file.
    if (lseek(file_.fd(), 0, SEEK_SET) == 0) {
        if (!write_all(file_.fd(), h.data(), h.size())) {
            error = strerror(errno);
            file_.discard();
            return false;
        }
    } else if (errno != ESPIPE) {
        error = strerror(errno);
        file_.discard();
        return false;
    }
    return file_.commit(error);
}

bool start_audio_file(const std::string& path, std::string& error) {
    auto file = std::make_unique<WavWriter>();
    if (!file->open(path, error)) return false;
    g_file = std::move(file);
    // A failed write is not reported here; its reason stays in the writer's error().
    set_audio_observer([](const int16_t* stereo, int frames) {
        if (g_file && g_file->is_open()) g_file->write(stereo, frames);
    });
    return true;
}

bool stop_audio_file(uint64_t& frames, std::string& error) {
    frames = 0;
    if (!g_file) return true;
    // Unhooked first, so no block arrives while the writer is moved out and closed.
    set_audio_observer(nullptr);
    std::unique_ptr<WavWriter> file = std::move(g_file);
    frames = file->frames();
    if (!file->is_open()) {
        error = file->error();
        return false;
    }
    return file->close(error);
}

void discard_audio_file() {
    set_audio_observer(nullptr);
    if (g_file) g_file->discard();
    g_file.reset();
}

}  // namespace zp
