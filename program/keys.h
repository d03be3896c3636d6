// The program's own keys on a window: F12 writes the picture as a PNG, F9
// starts and stops a recording; files go where timestamped_file puts them and
// each is reported on stdout (failures on stderr) under the program's name.
// M mutes the sound and brings it back.
#pragma once

#include <functional>

namespace zp {

void use_window_keys(const char* program);
// One of those keys pressed: true when it was one of them (taken).
bool window_key(const char* program, int key);
// Told when M has changed the mute (the program remembers it); null: nobody.
void set_mute_listener(std::function<void(bool muted)> listener);

}  // namespace zp
