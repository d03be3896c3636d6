// What the engine needs of the machine it runs on, and nothing more: the
// device's calls (device/wince.h, the floor below: window, messages, painting,
// the tick) and the seed its random numbers start from, which the device
// keeps (device/wince.cpp). The engine's sources include this and never a
// display's header.
#pragma once

#include "device/wince.h"

namespace zp {

// The seed KZ_Init gives the random generator: the time, unless the program
// fixed one.
unsigned random_seed();

}  // namespace zp
