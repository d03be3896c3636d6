// Capture: the shown picture written to a file (--screenshot, F12), and the
// names the capture keys give their files.
#pragma once

#include <string>

namespace zp {

// Writes the last picture as PNG (name ending in .png, in any case) or BMP,
// under a temporary name renamed into place when whole. False on failure, or
// before the first picture, with the reason in `why` when given.
bool save_picture(const char* path, std::string* why = nullptr);

// A new file name in the user's pictures folder (pictures_dir) made of the
// program's name (without ".exe") and the local time:
// zariz-20261212-143012.png, with -2, -3 ... when taken.
std::string timestamped_file(const char* program, const char* extension);

// The user's pictures folder, as a desktop defines it: $XDG_PICTURES_DIR when
// it names a folder; on Windows the Pictures known folder; the
// XDG_PICTURES_DIR line of user-dirs.dirs ($XDG_CONFIG_HOME, else
// ~/.config); ~/Pictures; the home folder. The current folder only when there
// is no home at all. A folder that is not there is passed over.
std::string pictures_dir();
// The pictures folder a user-dirs.dirs file names ("$HOME/..." or an absolute
// path; the last such line counts), or "" for none.
std::string user_dirs_pictures(const std::string& file, const std::string& home);

}  // namespace zp
