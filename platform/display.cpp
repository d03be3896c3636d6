// The display in use and the state of the process around it: the frame limit,
// the seed, the last picture. Which display: headless when asked for, else the
// desktop window; each display is a file of its own (display_*.cpp).
#include "platform/display.h"

#include <csignal>
#include <ctime>
#include <vector>

#include "platform/backend.h"

namespace zp {
namespace {

std::unique_ptr<Backend> g_backend;
bool g_headless = true;
unsigned g_frame_limit = 0;
unsigned g_repaints = 0;
bool g_seed_fixed = false;
unsigned g_seed = 0;
std::vector<uint16_t> g_picture;
unsigned g_paints = 0;
volatile sig_atomic_t g_stop_signal = 0;

extern "C" void on_stop_signal(int signal) { g_stop_signal = signal; }

}  // namespace

void catch_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;  // the next one is not caught
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int stop_signal() { return g_stop_signal; }

Backend* backend() {
    if (!g_backend) {
        // First use with no display chosen: headless, keeping what was set.
        g_backend = make_headless_backend(0);
        g_headless = true;
        platform_reset();
    }
    return g_backend.get();
}

void install_backend(std::unique_ptr<Backend> display, bool headless) {
    g_backend = std::move(display);
    g_headless = headless;
    g_frame_limit = 0;
    g_repaints = 0;
    g_paints = 0;
    g_picture.clear();
    platform_reset();
}

bool open_display(bool headless, const SdlOptions& options) {
    if (headless) {
        use_headless();
        return true;
    }
#ifdef __EMSCRIPTEN__
    (void)options;
    return use_browser();
#else
    return use_sdl(options);
#endif
}

bool headless() { return g_headless; }

void shutdown() {
    g_backend.reset();
    g_headless = true;
}

void note_repaint_request(HWND) {
    g_repaints++;
    if (g_frame_limit && g_repaints == g_frame_limit) post_to_program(WM_CLOSE, 0, 0);
}

void note_presented(const uint16_t* pixels) {
    g_picture.assign(pixels, pixels + KZ_SCREEN_W * KZ_SCREEN_H);
    g_paints++;
}

const uint16_t* last_picture() { return g_picture.empty() ? nullptr : g_picture.data(); }

unsigned headless_paints() { return g_paints; }

void set_frame_limit(unsigned frames) {
    g_frame_limit = frames;
    g_repaints = 0;
}

void set_seed(unsigned seed) {
    g_seed_fixed = true;
    g_seed = seed;
}

void forget_seed() { g_seed_fixed = false; }

unsigned random_seed() { return g_seed_fixed ? g_seed : unsigned(time(nullptr)); }

}  // namespace zp
