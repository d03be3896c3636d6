#include "program/signals.h"

#include <csignal>
#include <initializer_list>

#include "device/backend.h"

namespace zp {
namespace {

extern "C" void on_stop_signal(int signal) { request_stop(signal); }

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
    action.sa_flags = SA_RESETHAND;  // the next one is not caught
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
#endif
}

}  // namespace zp
