// The program a test starts as a child, as a command. In a cross build the
// child goes through the emulator that runs the test itself (qemu-user): the
// build gives its words as ZARIZ_EMULATOR, separated by spaces, and "" for a
// program this machine runs by itself.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#ifndef ZARIZ_EMULATOR
#define ZARIZ_EMULATOR ""
#endif

// The words of the command that runs `program`, for execvp.
inline std::vector<std::string> child_command(const std::string& program) {
    std::vector<std::string> words;
    std::istringstream emulator(ZARIZ_EMULATOR);
    for (std::string word; emulator >> word;) words.push_back(word);
    words.push_back(program);
    return words;
}

// The same as the start of a shell command line, each word in single quotes.
inline std::string child_shell_command(const std::string& program) {
    std::string line;
    for (const std::string& word : child_command(program)) line += (line.empty() ? "'" : " '") + word + "'";
    return line;
}
