// Stop signals: SIGINT, SIGTERM and SIGHUP end the program as closing its
// window does (the frame in progress finishes, the game returns, the engine
// shuts down, what was asked for is written); a second signal ends the
// process at once. Either way the process exits with 128 plus the first
// signal (stop_signal, device/backend.h).
#pragma once

namespace zp {

void catch_stop_signals();

// SIGPIPE is ignored: a write to a closed pipe fails instead (and is reported).
void ignore_broken_pipes();

}  // namespace zp
