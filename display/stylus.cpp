/*
 * Turns stylus presses, moves and releases into the window's mouse messages: down, move and up
 * queue them, with one press held at a time, and flush posts them at the end of a display's turn.
 * Consecutive moves merge into one, and flush stops before another press or release while
 * change_unseen_ is set.
 */
#include "display/stylus.h"

#include <algorithm>

#include "kz_types.h"

namespace zp {
namespace {

constexpr int W = KZ_SCREEN_W;
constexpr int H = KZ_SCREEN_H;
// Far more than a frame's worth; moves in a row are merged anyway.
constexpr size_t kMaxQueued = 256;

bool on_screen(int x, int y) { return x >= 0 && x < W && y >= 0 && y < H; }

}  // namespace

void StylusFilter::reset() {
    queue_.clear();
    held_ = false;
    change_unseen_ = false;
}

void StylusFilter::queue(UINT message, int x, int y) {
    // Three moves in a row post as one, at the last position.
    if (message == WM_MOUSEMOVE && !queue_.empty() && queue_.back().message == WM_MOUSEMOVE) {
        queue_.back() = {message, x, y};
        return;
    }
    if (queue_.size() >= kMaxQueued) {
        // A flood of taps while frames are not read: the oldest go.
        queue_.pop_front();
    }
    queue_.push_back({message, x, y});
}

void StylusFilter::down(int x, int y) {
    // A second down while held counts as a move, so no second press goes out before a release.
    if (held_) {
        move(x, y);
        return;
    }
    // An off-picture press is dropped, and so is its later up, since held_ stays false.
    if (!on_screen(x, y)) return;
    held_ = true;
    queue(WM_LBUTTONDOWN, x, y);
}

void StylusFilter::move(int x, int y) {
    if (held_) {
        // While held, x = 300 becomes 239; a move with no press passes unclamped.
        x = std::clamp(x, 0, W - 1);
        y = std::clamp(y, 0, H - 1);
    }
    queue(WM_MOUSEMOVE, x, y);
}

void StylusFilter::up(int x, int y) {
    if (!held_) return;
    held_ = false;
    queue(WM_LBUTTONUP, std::clamp(x, 0, W - 1), std::clamp(y, 0, H - 1));
}

void StylusFilter::flush(HWND window) {
    while (!queue_.empty()) {
        const Event e = queue_.front();
        const bool change = e.message != WM_MOUSEMOVE;
        // This press or release and everything behind it stay queued for a later flush.
        if (change && change_unseen_) return;
        queue_.pop_front();
        // With no window the queue still drains, and nothing is posted.
        if (!window) continue;
        // wParam 1 marks the left button as held; a release carries 0.
        PostMessageW(window, e.message, e.message == WM_LBUTTONUP ? 0 : 1,
                     MAKELPARAM(std::clamp(e.x, -32768, 32767), std::clamp(e.y, -32768, 32767)));
        if (change) change_unseen_ = true;
    }
}

}  // namespace zp
