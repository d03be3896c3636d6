// Capture: the shown picture written to a file (--screenshot, F12), and the
// names the capture keys give their files.
#pragma once

#include <string>

namespace zp {

// Writes the last picture as PNG (name ending in .png, in any case) or BMP,
// under a temporary name renamed into place when whole. False on failure, or
// before the first picture, with the reason in `why` when given.
bool save_picture(const char* path, std::string* why = nullptr);

// A new file name in the user's pictures directory ($XDG_PICTURES_DIR, else
// the current directory) made of the program's name and the local time:
// zariz-20261212-143012.png, with -2, -3 ... when taken.
std::string timestamped_file(const char* program, const char* extension);

}  // namespace zp
