// The process entry shared by the game and the examples (library ZAriz::main,
// whose main() a program links instead of writing its own):
// main() reads the desktop options, opens the display, runs WinMain and writes
// the screenshot. A program adds options of its own with a ProgramOptions
// object at namespace scope in one of its sources.
#pragma once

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
};

// Adds options to the entry's table; they are listed after the desktop
// options, before --help.
struct ProgramOptions {
    ProgramOptions(std::initializer_list<Option> options);
};

// A whole number from `low` to `high` written in full; false otherwise. (long
// long: a long has 32 bits on some targets, too few for a seed.)
bool parse_number(const char* text, long long low, long long high, long long& value);

}  // namespace zp
