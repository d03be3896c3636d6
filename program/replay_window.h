// A replay played in the window: Space pauses, Right and Left seek 10 s
// forward and back, + and - change the speed (1/4x to 8x); the title says
// "replay" and the frame. A seek runs the replay again from its start without
// showing or sounding anything up to the frame sought, then goes on as usual.
#pragma once

#include <functional>

#include "program/replay.h"

namespace zp {

// Plays `replay` in the window of the display open now; `run` runs the
// program once (WinMain), again for each seek back. Returns what the last
// run returned.
int play_replay_window(const char* program, const Replay& replay, const std::function<int()>& run);

}  // namespace zp
