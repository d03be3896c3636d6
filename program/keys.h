// The program's own keys on a window: F12 writes the picture as a PNG, F9
// starts and stops a recording; files go where timestamped_file puts them and
// each is reported on stdout (failures on stderr) under the program's name.
// M mutes the sound and brings it back.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zp {

void use_window_keys(const char* program);
// One of those keys pressed: true when it was one of them (taken).
bool window_key(const char* program, int key);
// Told when M has changed the mute (the program remembers it); null: nobody.
void set_mute_listener(std::function<void(bool muted)> listener);

// The keys a player has, in groups: --help lists them after the options, and
// the README's and the manual page's tables of keys are written from them
// (tools/options_doc.h), so that the three say the same.
struct KeyHelp {
    std::vector<const char*> keys;  // "P", "Pause", "Space": any one does it
    const char* help;               // for --help
    const char* manual = nullptr;   // for the README and the manual page (null: help)
};
struct KeyGroup {
    const char* title;  // `--replay` in backquotes is something to type
    std::vector<KeyHelp> keys;
};
const std::vector<KeyGroup>& key_table();
// Where --help's text starts, after an option's or a key's name.
inline constexpr size_t HELP_COLUMN = 21;
// The table as --help shows it after the options.
std::string keys_usage(const std::vector<KeyGroup>& groups = key_table());

}  // namespace zp
