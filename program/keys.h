// The program's own keys on a window: F12 writes the picture as a PNG, F9
// starts and stops a recording; files go where timestamped_file puts them and
// each is reported on stdout (failures on stderr) under the program's name.
#pragma once

namespace zp {

void use_capture_keys(const char* program);

}  // namespace zp
