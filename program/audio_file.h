// The run's sound as a WAV file (--audio-out): 16-bit stereo PCM at 44,100 Hz,
// streamed to the file frame by frame (memory stays the same however long the
// run), its sizes filled in at the end. Written under a temporary name and
// renamed into place when whole, as every file the program writes.
#pragma once

#include <cstdint>
#include <string>

#include "program/output_file.h"

namespace zp {

class WavWriter {
public:
    // False, with the reason in `error`, when the file cannot be made.
    bool open(const std::string& path, std::string& error);
    bool is_open() const { return file_.fd() >= 0; }
    // Appends `frames` stereo frames. False once writing has failed (the
    // file is then removed; error() says why).
    bool write(const int16_t* stereo, int frames);
    // Fills in the sizes and renames the file into place. False, with the
    // reason in `error`, when anything could not be written. A pipe or a
    // device gets the sizes of a stream of unknown length.
    bool close(std::string& error);
    // Removes the file.
    void discard() { file_.discard(); }
    const std::string& error() const { return error_; }
    uint64_t frames() const { return data_bytes_ / 4; }

private:
    bool fail(const std::string& why);
    OutputFile file_;
    uint64_t data_bytes_ = 0;
    std::string error_;
};

// The sound of the run is written to `path` from now on (the program's audio
// observer). False, with the reason in `error`, when it cannot be made.
bool start_audio_file(const std::string& path, std::string& error);
// Ends it: true when the file is whole (the frames written in `frames`), else
// false with the reason in `error`. Nothing to end is true with 0 frames.
bool stop_audio_file(uint64_t& frames, std::string& error);
// Ends it and removes the file (the run did not start after all).
void discard_audio_file();

}  // namespace zp
