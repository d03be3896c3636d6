// The display in use and the state of the process around it: the frame limit,
// the seed, the last picture. Which display: headless when asked for, else the
// desktop window; each display is a file of its own (display_*.cpp).
#include "platform/display.h"

#include <csignal>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "kz_main.h"
#include "platform/backend.h"
#include "platform/recorder.h"

namespace zp {
namespace {

// Null until backend() or install_backend first fills it.
std::unique_ptr<Backend> g_backend;
bool g_headless = true;
// 0: no limit; otherwise the repaint request that posts WM_CLOSE.
unsigned g_frame_limit = 0;
unsigned g_repaints = 0;
bool g_seed_fixed = false;
unsigned g_seed = 0;
// A copy of the last presented frame; empty until the first one.
std::vector<uint16_t> g_picture;
unsigned g_paints = 0;
// Written only by the handler, so it is a volatile sig_atomic_t: the signal's number, 0 while none
// came.
volatile sig_atomic_t g_stop_signal = 0;

extern "C" void on_stop_signal(int signal) { g_stop_signal = signal; }
PauseClock g_pause;
// Kept across displays; install_backend applies it to the fresh pause clock.
bool g_pause_enabled = true;
StylusFilter g_stylus;
std::unique_ptr<GifRecorder> g_recorder;
RecordingSummary g_last_recording;
std::string g_title_note;
// Only the pointer is kept, so the caller's pixels must stay valid while a display reads them.
const uint32_t* g_icon = nullptr;
int g_icon_size = 0;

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

int stop_signal() { return g_stop_signal; }

// Unlike install_backend, this keeps the frame limit, the pause clock, the stylus and the picture.
Backend* backend() {
    if (!g_backend) {
        // First use with no display chosen: headless, keeping what was set.
        g_backend = make_headless_backend(0);
        g_headless = true;
        platform_reset();
    }
    return g_backend.get();
}

// Clears the frame limit with the counts, so set_frame_limit must come after the display is
// installed; the pause clock restarts at 0 with the remembered switch.
void install_backend(std::unique_ptr<Backend> display, bool headless) {
    g_backend = std::move(display);
    g_headless = headless;
    g_frame_limit = 0;
    g_repaints = 0;
    g_paints = 0;
    g_picture.clear();
    g_pause.reset();
    g_pause.enable(g_pause_enabled, 0);
    g_stylus.reset();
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

// The next backend() call installs a fresh headless display.
void shutdown() {
    g_backend.reset();
    g_headless = true;
}

const char* display_program_name = "zariz";

void set_title_note(const std::string& note) {
    g_title_note = note;
    // With no display yet, the note is only stored.
    if (g_backend) g_backend->retitle();
}

const std::string& title_note() { return g_title_note; }

void set_window_icon(const uint32_t* pixels, int size) {
    g_icon = pixels;
    g_icon_size = size;
}

const uint32_t* window_icon(int& size) {
    size = g_icon_size;
    return g_icon;
}

// The directory is XDG_PICTURES_DIR only when it names an existing directory, else the name is
// relative. A taken name gets -2, -3 and so on; the search stops at -999 and returns that name
// whatever stat says.
std::string timestamped_file(const char* extension) {
    const char* pictures = getenv("XDG_PICTURES_DIR");
    struct stat st {};
    std::string dir = pictures && *pictures && stat(pictures, &st) == 0 && S_ISDIR(st.st_mode)
                          ? std::string(pictures) + "/"
                          : std::string();
    time_t now = time(nullptr);
    struct tm local {};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = dir + display_program_name + "-" + stamp;
    std::string name = base + extension;
    for (int n = 2; stat(name.c_str(), &st) == 0 && n < 1000; n++) name = base + "-" + std::to_string(n) + extension;
    return name;
}

PauseClock& pause_clock() { return g_pause; }
StylusFilter& stylus_filter() { return g_stylus; }
// Going through backend(), this may install the headless display.
uint32_t engine_ticks() { return g_pause.now(backend()->ticks()); }

void set_pause_enabled(bool on) {
    g_pause_enabled = on;
    g_pause.enable(on, backend()->ticks());
}

bool paused() { return g_pause.paused(); }

bool start_recording(const std::string& path, std::string& error) {
    auto rec = std::make_unique<GifRecorder>();
    // The new file opens first; only then is the running recording stopped, its error dropped. A
    // failed open leaves it running.
    if (!rec->open(path)) {
        error = rec->error();
        return false;
    }
    std::string ignored;
    stop_recording(ignored);
    g_recorder = std::move(rec);
    return true;
}

bool stop_recording(std::string& error) {
    if (!g_recorder) return true;
    bool ok = g_recorder->close();
    if (!ok) error = g_recorder->error();
    // Kept even when close fails, so recording_summary still gives the path and counts.
    g_last_recording = {g_recorder->path(), g_recorder->frames_written(), g_recorder->frames_quantised()};
    g_recorder.reset();
    return ok;
}

bool recording() { return g_recorder != nullptr; }

RecordingSummary recording_summary() {
    if (g_recorder) return {g_recorder->path(), g_recorder->frames_written(), g_recorder->frames_quantised()};
    return g_last_recording;
}

void note_repaint_request(HWND) {
    g_stylus.frame_seen();
    g_repaints++;
    // With a limit of 3, the third request posts WM_CLOSE, and later requests post nothing more.
    if (g_frame_limit && g_repaints == g_frame_limit) post_to_program(WM_CLOSE, 0, 0);
}

void note_presented(const uint16_t* pixels) {
    g_picture.assign(pixels, pixels + KZ_SCREEN_W * KZ_SCREEN_H);
    g_paints++;
    // The recorder stamps each frame with the pause clock's time, not the display's own clock.
    if (g_recorder) g_recorder->frame(pixels, engine_ticks());
}

const uint16_t* last_picture() { return g_picture.empty() ? nullptr : g_picture.data(); }

unsigned headless_paints() { return g_paints; }

void set_frame_limit(unsigned frames) {
    // Counting starts again from the call.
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
