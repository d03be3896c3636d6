// The strip outside the picture: the best score, the last round's score,
// "paused", and a first-run hint, written with the engine's built-in fonts
// into a picture of its own (display.h's StripPicture), never into the frame.
// Below the picture it is one row of scores over the hint; in a narrow column
// (a full screen's letterbox beside the picture) each note takes its own
// lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/display.h"

namespace zp {

struct StripNotes {
    int64_t best = -1;  // the best score kept; -1: none yet
    int64_t last = -1;  // the last round's score; -1: no round this run
    bool paused = false;
    // Phrases of the hint, shown together, a dot between two on a line and
    // never one cut across lines unless it is wider than the room; empty: none.
    std::vector<std::string> hint;
};

// The height the strip takes below the picture, in picture pixels: the row
// of scores and two lines of hint.
constexpr int STRIP_HEIGHT = 34;

// The notes painted for a room of `width` x `height` picture pixels: the
// whole width, and the height its lines take (no more than `height`; lines
// that do not fit are left out). Nothing to show, or no room: empty.
StripPicture paint_strip_notes(const StripNotes& notes, int width, int height);

// The width in pixels of `text` in built-in font `font` (0..4) as the strip
// writes it (one pixel between letters).
int strip_text_width(const std::string& text, int font);

}  // namespace zp
