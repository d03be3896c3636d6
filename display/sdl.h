// The desktop window (SDL2), target ZAriz::sdl: the only file that sees SDL.
#pragma once

#include <string>

namespace zp {

struct SdlOptions {
    int scale = 0;          // 0: the largest integer scale that fits ~85 % of the display height
    bool fullscreen = false;
};

// Opens the window and makes it the display in use. False, with the reason in
// `why` (and nothing left open), when no window can be had, for example
// without a display. `note`: what the user should be told of what was made of
// the options (a scale too large for the screen), or empty.
bool use_sdl(const SdlOptions& options, std::string& why, std::string& note);

}  // namespace zp
