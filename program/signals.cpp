#include "program/signals.h"

#include <csignal>
#ifdef _WIN32
#include <stdlib.h>
#else
#include <unistd.h>
#endif
#include <initializer_list>

#include "device/backend.h"

namespace zp {
namespace {

// The first signal asks for the stop and names it in the exit status; any
// later one ends the process at once, still naming the first (_exit is safe
// in a handler).
extern "C" void on_stop_signal(int signal) {
    if (const int first = stop_signal()) _exit(128 + first);
    request_stop(signal);
}

}  // namespace

void catch_stop_signals() {
#ifdef _WIN32
    // Windows' C library puts the default back as it calls the handler: the
    // next one is not caught. It has no hang-up signal.
    for (int signal : {SIGINT, SIGTERM}) std::signal(signal, on_stop_signal);
#else
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
#endif
}

void ignore_broken_pipes() {
#ifndef _WIN32
    // A reader that went away (stdout into a closed pipe) is a failed write,
    // seen and reported where it happens, not a death.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

}  // namespace zp
