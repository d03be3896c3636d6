// What the engine asks of the process it runs in, beyond the device calls:
// the random seed, and when to stop. The clock is the device's (GetTickCount).
// Engine sources include this and never a display header.
#pragma once

namespace zp {

// The seed KZ_Init gives the random generator: the time, unless fixed here.
void set_seed(unsigned seed);
unsigned random_seed();

// Leave cleanly after this many frames (a close request is posted once the
// frame loop has asked for this many repaints). 0: no limit.
void set_frame_limit(unsigned frames);

}  // namespace zp
