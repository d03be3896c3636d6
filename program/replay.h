// Replays: a run kept as what entered its frames (the engine's frame tap,
// engine/kz_tap.h), played back exactly, checked against the outcome it
// claims. The file's layout is in docs/REPLAY.md.
//
// The file: a header (the program, the versions, the seed, the frame rate,
// the number of frames, how the run ended, the score), the frames' input
// stored as changes and compressed with zlib, and a trailer with the last
// picture's and the sound's fingerprints. Reading is strict and bounded: a
// replay is untrusted input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kz_gamehost.h"
#include "kz_tap.h"

namespace zp {

// The format's version a replay is written in: 2 when its input holds the
// keyboard, the pointer or the gamepads (kz_game.h), 1 otherwise, as before
// them; both are read.
constexpr uint16_t REPLAY_VERSION = 2;
constexpr uint16_t REPLAY_VERSION_ORIGINAL = 1;
// 3: version 2 that also carries the game's saved values as its run began
// (kz_game.h); a run that began with none is written as 1 or 2, as before.
constexpr uint16_t REPLAY_VERSION_SAVED = 3;
// The most frames a replay may hold: 58 hours at 40 frames a second. A file
// of a few bytes could otherwise ask for days of play.
constexpr uint32_t REPLAY_MAX_FRAMES = 1u << 23;
// The most bytes a replay file, and its input once unpacked, may take.
constexpr size_t REPLAY_MAX_FILE = size_t(32) << 20;
constexpr size_t REPLAY_MAX_INPUT = size_t(32) << 20;
// Names and versions in the header: 1 to 32 printable ASCII characters.
constexpr size_t REPLAY_MAX_NAME = 32;

// How the recorded run ended, after its last frame.
enum class ReplayEnd : uint8_t {
    Stopped = 0,           // it went on; the replay is cut there (a round kept mid-run)
    GameEnded = 1,         // the game returned by itself
    ClosedBeforePaint = 2, // the window closed in the last frame, before its picture was shown
    ClosedAfterPaint = 3,  // ... after its picture was shown
};

struct ReplayHeader {
    std::string program, program_version, engine_version;
    uint32_t seed = 0;
    uint16_t frame_rate = 40;
    uint32_t frames = 0;
    ReplayEnd end = ReplayEnd::Stopped;
    bool has_score = false;
    int64_t score = 0;
    uint16_t version = REPLAY_VERSION_ORIGINAL;  // as read; a write chooses its own
};

// What a run came to: the last picture shown and the run's sound (the two
// lines of --hash).
struct ReplayOutcome {
    uint64_t picture = 0, audio = 0;
    bool operator==(const ReplayOutcome&) const = default;
};

// The frames' input in the file's own form (change-only, see docs/REPLAY.md),
// unpacked: built frame by frame, read back frame by frame.
class InputStream {
public:
    // Appends one frame.
    void add(const KZ_FrameInput& in);
    // The frames so far, encoded (the last run included).
    std::vector<uint8_t> bytes() const;
    uint32_t frames() const { return frames_; }
    // The encoded size so far, for a recorder's memory bound.
    size_t size() const { return body_.size() + 16; }
    void clear() { *this = InputStream(); }

private:
    std::vector<uint8_t> body_;
    KZ_FrameInput prev_{}, last_{};  // before the last run, and the last run's
    uint32_t run_ = 0;  // frames of `last_` not written yet
    uint32_t frames_ = 0;
    bool started_ = false;
};

// Reads frames back from encoded input that read_replay has checked.
class InputCursor {
public:
    InputCursor() = default;
    explicit InputCursor(const std::vector<uint8_t>* body) : body_(body) {}
    // The next frame's input; past the end, the last frame's again.
    KZ_FrameInput next();

private:
    const std::vector<uint8_t>* body_ = nullptr;
    size_t at_ = 0;
    KZ_FrameInput now_{};
    uint32_t left_ = 0;  // further frames of now_
};

struct Replay {
    ReplayHeader head;
    SavedValues saved;           // the game's saved values as the run began
    std::vector<uint8_t> input;  // encoded, unpacked
    ReplayOutcome outcome;
};

// The file's bytes. False (with the reason) for a replay that cannot be
// written as one (a name too long, no frames, too many).
bool write_replay(const Replay& replay, std::vector<uint8_t>& out, std::string& why);
// Reads a file's bytes. False, with one line saying why, for anything but a
// whole, well-formed replay of this format's version; nothing larger than the
// file justifies is allocated.
bool read_replay(const uint8_t* data, size_t size, Replay& out, std::string& why);
// Reads the file at `path` (at most REPLAY_MAX_FILE bytes).
bool read_replay_file(const std::string& path, Replay& out, std::string& why);

// ---- the program's side ----------------------------------------------------------

// What the program running tells replays about itself: its name (a replay of
// another program is refused), its version, and its score (null: it has none).
// The game's program sets these (program/zariz.cpp); the entry's defaults are
// the executable's name and version.
struct ReplayProgram {
    std::string name, version;
    std::function<int64_t()> score;
    // Puts the program's own state back as before its first frame (for a
    // re-run from the start: seeking); null: the program cannot run again.
    std::function<void()> reset;
};
void set_replay_program(ReplayProgram program);
const ReplayProgram& replay_program();

// The run's input, recorded from the first frame (the entry starts it for
// every run that is not a replay), and the saved values as they are when it
// starts. Memory is bounded: past REPLAY_MAX_INPUT
// encoded bytes the recording stops, and says so once.
void start_input_recording(uint32_t seed);
bool input_recording();
// The replay of the run so far, cut before the coming frame (end Stopped), or
// of the whole run once it has ended (its end as it happened). False when
// there is none (nothing recorded, or the recording stopped).
bool recorded_replay(Replay& out, bool run_over);
void stop_input_recording();

// Plays `replay` back: the saved values are the ones it began with, its
// input replaces the frames' own from the next run on, and the run ends where
// the recorded one did (or stops at its last frame when it would run past it).
void start_playback(const Replay& replay);
void stop_playback();
bool replaying();
// Frame number of the run being played (0 before the first frame).
uint32_t playback_frame();
// Frames whose input the run being played has read.
uint32_t playback_played();
// Called as each played frame starts, with its number; false stops the run
// there (a window's seek runs it again). Null: none.
void set_playback_listener(std::function<bool(uint32_t frame)> listener);

// A replay's file kept for the player: the best round's as best.zrp and the
// last `keep` rounds' as round-*.zrp in `dir` (made if missing), each written
// whole or not at all. False, with the reason, when it could not be written.
bool keep_round_replay(const std::string& dir, const Replay& replay, bool best, unsigned keep, std::string& why);

// One line on how `got` differs from what `replay` claims ("" when it does
// not): the score, the picture, the sound, the frames played.
std::string replay_difference(const Replay& replay, bool has_score, int64_t score, const ReplayOutcome& got,
                              uint32_t frames);

}  // namespace zp
