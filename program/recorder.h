// Recording the shown pictures as an animated GIF, streamed to the file as the
// frames come: memory stays the same however long the run. The recorder, and
// the program's one recording (--record, F9) of what the display shows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "program/output_file.h"

struct GifFileType;

namespace zp {

class GifRecorder {
public:
    GifRecorder();
    ~GifRecorder();
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    // Creates the file (under a temporary name until close() has written it
    // whole). False, with the reason in error(), when it cannot.
    bool open(const std::string& path);
    bool is_open() const { return gif_ != nullptr; }

    // A 240 x 320 RGB565 picture shown from `ms` on (the engine's clock). A
    // frame is written once the next one arrives, as only then is its length
    // known. False once writing has failed (the recording is then closed and
    // its temporary file removed).
    bool frame(const uint16_t* pixels, uint32_t ms);

    // Writes the last frame, lasting as long as the one before it, ends the
    // file and renames it into place. False when anything could not be
    // written; nothing is then left under either name.
    bool close();

    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }
    unsigned frames_written() const { return written_; }
    // Frames that had more than 256 colours and were reduced to 256.
    unsigned frames_quantised() const { return quantised_; }

private:
    bool write_pending(uint32_t end_ms);
    bool put_frame(unsigned delay_cs);
    bool failed(const char* what);

    GifFileType* gif_ = nullptr;
    OutputFile file_;
    std::string path_, error_;
    std::vector<uint16_t> pending_, shown_;
    bool have_pending_ = false, have_shown_ = false;
    uint32_t start_ms_ = 0, pending_ms_ = 0, last_length_ms_ = 0;
    unsigned written_ = 0, quantised_ = 0;
    // Colour to palette index for the frame being written, and which colours
    // are in use (one bit per RGB565 value).
    std::vector<uint8_t> index_;
    std::vector<uint64_t> used_;
    std::vector<uint16_t> colours_;
    std::vector<uint8_t> line_, red_, green_, blue_;
};

// The program's recording of every picture the display shows, from now
// until stopped. False, with the reason in `error`, when the file cannot be
// created (start) or written (stop). A write that fails during the run stops
// the recording at once: `failed` is told the reason (one line, for the
// user), recording() is false from then on and stop_recording and
// recording_failed() give the reason.
bool start_recording(const std::string& path, std::string& error,
                     std::function<void(const std::string& error)> failed = nullptr);
bool stop_recording(std::string& error);
bool recording();
// The recording's file, frames written and frames reduced to 256 colours.
struct RecordingSummary {
    std::string path;
    unsigned frames = 0, quantised = 0;
};
RecordingSummary recording_summary();
// Why the last recording stopped during the run ("" when it did not).
const std::string& recording_failed();

}  // namespace zp
