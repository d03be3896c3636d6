// The screen the engine draws for. The engine's public declarations use only
// fixed-width types; the device OS's types and calls are not a game's business.
#pragma once

#include <cstdint>

// The device's screen, in pixels.
constexpr int KZ_SCREEN_W = 240;
constexpr int KZ_SCREEN_H = 320;
