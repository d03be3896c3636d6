// The display in use, for the program above it and for the displays
// themselves: which one is installed, what every display shares (the clock
// that stops while paused, the stylus filter, the title and icon) and the
// frame limit. Each display is one file that implements Backend
// (device/backend.h) and installs itself; display_template.cpp shows a porter
// what a new one takes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/backend.h"
#include "display/pause.h"
#include "display/stylus.h"

namespace zp {

// Makes `display` the one in use, on a fresh device desktop with no frame
// limit and no picture yet. `headless`: it is the headless display.
void install_backend(std::unique_ptr<Backend> display, bool headless);
// Whether the display in use is the headless one.
bool headless();
// Hands the display in use over to the caller (null: none is installed), to
// be wrapped and installed again (a replay's window does).
std::unique_ptr<Backend> take_backend();
// Shuts the display down (closes its window). Safe to call more than once.
void shutdown();

// What every display shares: the clock that stops while paused, and the
// stylus between the pointer and the program.
PauseClock& pause_clock();
StylusFilter& stylus_filter();

// Pause while the window is minimised, hidden or without the focus (on by
// default). Off: the game runs on.
void set_pause_enabled(bool on);

// The note after the window's title (" - best 4040"; empty for none), and the
// window's icon (null when none; its size in `size`): set by the program
// (kz_main.h), shown by the display.
void set_title_note(const std::string& note);
const std::string& title_note();
// The note as a window's title shows it: the program's, then " - paused"
// while the pause clock stands.
std::string shown_note();
void set_window_icon(const uint32_t* pixels, int size);
const uint32_t* window_icon(int& size);

// The strip outside the picture: a few lines the program shows beside the
// game (its best score, a hint), never drawn into the picture, so that
// screenshots, recordings and hashes are the same with it and without it.
// The program paints it, in picture pixels, for the room a display offers:
// `width` x `height` (below the picture: the picture's width and the height
// given here; in a full screen's letterbox maybe a narrow, tall column). It
// may use less; an empty one is none. The display scales it as the picture.
struct StripPicture {
    int w = 0, h = 0;
    std::vector<uint16_t> pixels;  // RGB565, w * h
};
using StripPainter = std::function<StripPicture(int width, int height)>;
// Set before the display opens; `height`: the strip's height below the
// picture, in picture pixels (the window grows by it). Null: no strip.
void set_strip(StripPainter painter, int height);
// The strip's height below the picture, 0 for none; and its painting.
int strip_height();
StripPicture paint_strip(int width, int height);
// What the strip or the title shows has changed (the program's notes, the
// pause): the display shows them anew.
void notes_changed();
// The pause clock has stopped or started again (events.cpp).
void pause_changed();

// Every picture that reaches the window, with the engine's time it was shown
// at; null: none. The program records through it.
void set_picture_observer(std::function<void(const uint16_t* pixels, uint32_t ms)> observer);

// Leave cleanly after this many frames (a close request is posted once the
// frame loop has asked for this many repaints). 0: no limit.
void set_frame_limit(unsigned frames);


}  // namespace zp
