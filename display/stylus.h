// Between a display's pointer and the program's window: what a mouse can do
// and a stylus cannot is smoothed here, for every display alike.
//  - While the button is down the stylus stays on the screen: positions off
//    it are clamped to its edge, so a drag that leaves the picture and comes
//    back stays held (the frame loop lifts a stylus that is off the screen).
//  - Every press and release is seen by at least one frame: a release (or a
//    new press) waits until a frame has read the change before it, so a tap
//    shorter than a frame is not lost. Events keep their order.
#pragma once

#include <deque>

#include "device/wince.h"

namespace zp {

class StylusFilter {
public:
    // Screen coordinates, anything a display gives (off the screen too).
    // A press off the screen is not a press.
    void down(int x, int y);
    void move(int x, int y);
    void up(int x, int y);
    // Posts to `window` what may go now.
    void flush(HWND window);
    // A frame has read the stylus (the frame loop asked for its repaint).
    void frame_seen() { change_unseen_ = false; }
    // The button is down as far as the display knows.
    bool held() const { return held_; }
    void reset();

private:
    struct Event {
        UINT message;
        int x, y;
    };
    void queue(UINT message, int x, int y);
    std::deque<Event> queue_;
    bool held_ = false;
    bool change_unseen_ = false;
};

}  // namespace zp
