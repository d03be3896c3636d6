// The display in use and what every display shares: the clock that stops
// while paused, the stylus filter, the frame limit, the last picture.
// Which display to use is the program's choice (program/entry.cpp).
#include "display/display.h"

#include <vector>

#include "display/audio.h"
#include "display/headless.h"
#include "display/picture.h"

namespace zp {
namespace {

// The backend is created on first use when nothing was installed; g_headless starts true to match
// that.
std::unique_ptr<Backend> g_backend;
bool g_headless = true;
unsigned g_frame_limit = 0;
unsigned g_repaints = 0;
std::vector<uint16_t> g_picture;
unsigned g_paints = 0;
PauseClock g_pause;
bool g_pause_enabled = true;
StylusFilter g_stylus;
std::function<void(const uint16_t*, uint32_t)> g_observer;
std::string g_title_note;
const uint32_t* g_icon = nullptr;
int g_icon_size = 0;
StripPainter g_strip;
int g_strip_height = 0;

}  // namespace

Backend* backend() {
    if (!g_backend) {
        // First use with no display chosen: headless, keeping what was set.
        g_backend = make_headless_backend(0);
        g_headless = true;
        device_reset();
        audio_reset();
    }
    return g_backend.get();
}

// The pause clock restarts at tick 0 but keeps the enable setting from set_pause_enabled.
// device_reset then drops every window, so the old display's program window is gone before the new
// display runs.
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
    device_reset();
    // The speakers are the old display's; the new one brings its own after this.
    set_audio_output(nullptr);
    audio_reset();
}

bool headless() { return g_headless; }

// Leaves no display, so the next backend() call makes a headless one.
std::unique_ptr<Backend> take_backend() { return std::move(g_backend); }

void shutdown() {
    set_audio_output(nullptr);
    g_backend.reset();
    g_headless = true;
}

void set_title_note(const std::string& note) {
    g_title_note = note;
    notes_changed();
}

const std::string& title_note() { return g_title_note; }

// For example, a note "Level 2" shows as "Level 2 - paused" while paused.
std::string shown_note() { return g_pause.paused() ? g_title_note + " - paused" : g_title_note; }

void set_strip(StripPainter painter, int height) {
    g_strip = std::move(painter);
    g_strip_height = g_strip ? height : 0;
}

int strip_height() { return g_strip_height; }

StripPicture paint_strip(int width, int height) {
    if (!g_strip || width <= 0 || height <= 0) return {};
    StripPicture p = g_strip(width, height);
    // A picture larger than asked, or whose pixel count is not w times h, is dropped. For 240 x
    // 20, exactly 4800 pixels are accepted.
    if (p.w <= 0 || p.h <= 0 || p.w > width || p.h > height || p.pixels.size() != size_t(p.w) * size_t(p.h)) return {};
    return p;
}

void notes_changed() {
    if (g_backend) {
        g_backend->retitle();
        g_backend->restrip();
    }
}

void pause_changed() { notes_changed(); }

void set_window_icon(const uint32_t* pixels, int size) {
    g_icon = pixels;
    g_icon_size = size;
}

const uint32_t* window_icon(int& size) {
    size = g_icon_size;
    return g_icon;
}

PauseClock& pause_clock() { return g_pause; }
StylusFilter& stylus_filter() { return g_stylus; }
// Calls backend(), so reading the clock with no display installed creates the headless one.
uint32_t engine_ticks() { return g_pause.now(backend()->ticks()); }

void set_pause_enabled(bool on) {
    g_pause_enabled = on;
    const bool was = g_pause.paused();
    g_pause.enable(on, backend()->ticks());
    // Notifies the display only when the paused state actually flipped.
    if (g_pause.paused() != was) pause_changed();
}

bool paused() { return g_pause.paused(); }

void set_picture_observer(std::function<void(const uint16_t*, uint32_t)> observer) {
    g_observer = std::move(observer);
}

void note_repaint_request(HWND) {
    g_stylus.frame_seen();
    g_repaints++;
    // Uses == rather than >=, so the close is posted once. With a limit of 3, the third repaint
    // request posts WM_CLOSE, and set_frame_limit restarts the count.
    if (g_frame_limit && g_repaints == g_frame_limit) post_to_program(WM_CLOSE, 0, 0);
}

void note_presented(const uint16_t* pixels) {
    g_picture.assign(pixels, pixels + KZ_SCREEN_W * KZ_SCREEN_H);
    g_paints++;
    // The observer's time comes from the pause clock, which stands still while paused.
    if (g_observer) g_observer(pixels, engine_ticks());
}

// Null until a picture is presented after the last install_backend.
const uint16_t* last_picture() { return g_picture.empty() ? nullptr : g_picture.data(); }

unsigned headless_paints() { return g_paints; }

void set_frame_limit(unsigned frames) {
    g_frame_limit = frames;
    g_repaints = 0;
}

}  // namespace zp
