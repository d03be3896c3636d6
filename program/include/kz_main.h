// The process entry shared by the game and the examples (library ZAriz::main,
// whose main() a program links instead of writing its own):
// main() reads the desktop options, opens the display, runs WinMain and writes
// the screenshot. A program adds options of its own with a ProgramOptions
// object at namespace scope in one of its sources.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

namespace zp {

struct Option {
    const char* name;    // "--frames"
    const char* value;   // what follows it in the usage ("N", "FILE"); null: a flag
    const char* help;    // for the usage; a further line after each \n
    // Takes the value (null for a flag); returns why it is refused, or "".
    std::function<std::string(const char* value)> apply;
    // For the manual page and the README, when they say more than the usage
    // (null: `help`); `--frames` in backquotes is something to type.
    const char* manual = nullptr;
    // The value names a file the run writes: checked before the run (it can
    // be written, it is no FIFO or device, no other option names it).
    bool output = false;
};

// Adds options to the entry's table; they are listed after the desktop
// options, before --help.
struct ProgramOptions {
    ProgramOptions(std::initializer_list<Option> options);
};

// What a program does around the run, beside the entry's own steps. Each is
// optional. `before_display`: the options are read. `start`: the display is
// open, WinMain comes next. `end`: WinMain has returned, however the run
// ended (the window closed, the program's own end, the frame limit, a
// signal); returns false when something asked for could not be written.
struct ProgramHooks {
    std::function<void()> before_display;
    std::function<void()> start;
    std::function<bool()> end;
    ProgramHooks(std::function<void()> before_display, std::function<void()> start, std::function<bool()> end);
};

// For a program's hooks: a note shown after the window's title (" - best
// 4040"; empty for none); the window's icon, `size` x `size` pixels with red
// in bits 0..7, green 8..15, blue 16..23 and alpha 24..31, kept by pointer and
// set before the display opens; and whether the run is headless.
void set_title_note(const std::string& note);
void set_window_icon(const uint32_t* pixels, int size);
bool headless();

// Replays (docs/REPLAY.md): the program's name, written in each replay (one
// of another program is refused; by default the executable's name); how to
// read its score, kept in each replay and compared when one is verified
// (null: it has none); and how to put its own state back as it was before
// its first frame, for a run again from the start (a replay's window seeks
// so; null: no seeking). Set before the display opens.
void set_replay_hooks(const char* name, std::function<int64_t()> score, std::function<void()> reset);

// A whole number from `low` to `high` written in full; false otherwise. (long
// long: a long has 32 bits on some targets, too few for a seed.)
bool parse_number(const char* text, long long low, long long high, long long& value);

}  // namespace zp
