// The running program's own file, asked of the host system.
#pragma once

#include <string>

namespace zp {

// The full path with the device's backslash separators (the engine looks for
// the last one); empty when the host cannot tell.
std::wstring host_program_path();

}  // namespace zp
