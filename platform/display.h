// The display behind the platform layer: an SDL2 window (a web page's canvas in
// a browser), or a headless one for tests and unattended runs. One is chosen
// at start, before WinMain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runtime.h"

namespace zp {

// ---- choosing the display --------------------------------------------------

struct SdlOptions {
    int scale = 0;          // 0: the largest integer scale that fits ~85 % of the display height
    bool fullscreen = false;
};
// What the SDL display tells the user it did (a reduced scale, a file written
// on a key); stdout for files, stderr for the rest.
extern const char* display_program_name;

// The program's display: headless when asked for, else the platform's window.
// False (with nothing opened) when no window can be had.
bool open_display(bool headless, const SdlOptions& options);

// Opens SDL's video subsystem. Returns false (and SDL is shut again) when no
// window can be had, for example without a display.
bool use_sdl(const SdlOptions& options);
// In a web browser (built with emscripten): the page's canvas.
bool use_browser();
// The same, saying why not in `why`.
bool use_sdl(const SdlOptions& options, std::string& why);
void use_headless();
bool headless();

// The last picture shown in the window (KZ_SCREEN_W x KZ_SCREEN_H RGB565), or
// null before the first paint.
const uint16_t* last_picture();

// 64-bit FNV-1a of bytes, and of a 240 x 320 picture taken as its 153,600
// bytes, little-endian RGB565 row by row: the fingerprint --hash prints, the
// same on every platform.
uint64_t fnv1a64(const void* data, size_t n);
uint64_t picture_hash(const uint16_t* pixels);

// Writes the last picture as PNG (name ending in .png) or BMP. False on failure.
bool save_picture(const char* path);

// The note after the window's title (set_title_note in kz_main.h).
const std::string& title_note();

// A new file name in the user's pictures directory ($XDG_PICTURES_DIR, else
// the current directory) made of the program's name and the local time:
// zariz-20261212-143012.png, with -2, -3 ... when taken.
std::string timestamped_file(const char* extension);

// Pause while the window is minimised, hidden or without the focus (on by
// default). Off: the game runs on.
void set_pause_enabled(bool on);
bool paused();

// Recording the shown pictures into an animated GIF, from now until stopped.
// False, with the reason in `error`, when the file cannot be created (start)
// or written (stop).
bool start_recording(const std::string& path, std::string& error);
bool stop_recording(std::string& error);
bool recording();
// The recording's file, frames written and frames reduced to 256 colours.
struct RecordingSummary {
    std::string path;
    unsigned frames = 0, quantised = 0;
};
RecordingSummary recording_summary();

// Shuts the display down (closes SDL). Safe to call more than once.
void shutdown();

// SIGINT, SIGTERM and SIGHUP end the program as closing its window does: the
// frame in progress finishes, the game returns and the engine shuts down.
// A second signal ends the process at once.
void catch_stop_signals();
// The stop signal caught so far, or 0. The process exits with 128 plus it.
int stop_signal();

// ---- the headless display: a virtual clock and scripted events -------------

// Focus and minimise events pause the program (unless pausing is off).
enum class Ev { StylusDown, StylusMove, StylusUp, KeyDown, KeyUp, Close, FocusLost, FocusGained, Minimise, Restore };

// Back to a fresh machine: no windows, empty queue, the simulated desktop as at
// power-on, clock at `start_ms`, no script, no frame limit, paint counter 0.
void headless_reset(uint32_t start_ms = 0);
uint32_t headless_time();
// Time passing outside the waits (a frame whose work takes long).
void headless_advance(uint32_t ms);
// Delivers the event to the window once the virtual clock reaches `at_ms`.
// Stylus events take screen x, y; key events take the virtual-key code in a.
void headless_script(uint32_t at_ms, Ev ev, int a = 0, int b = 0);
// Number of paints that reached the window so far.
unsigned headless_paints();

}  // namespace zp
