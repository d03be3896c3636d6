// Pausing while the player cannot see or reach the game, or asked for it (P,
// the Pause key, Space): the clock the engine reads stops, so that on return
// every deadline and timer is where it was, as if no time had passed. Shared
// by every display: each one reports what happens to its window and asks the
// clock for the engine's time.
#pragma once

#include <cstdint>

namespace zp {

class PauseClock {
public:
    // Asked: the player's own pause, which --no-pause leaves alone.
    enum Reason : unsigned { Minimised = 1, Hidden = 2, Unfocused = 4, Asked = 8 };

    // The engine's time for the display's own time `raw`: the time spent
    // paused left out, standing still while paused.
    uint32_t now(uint32_t raw) const { return (paused_ ? since_ : raw) - stopped_; }
    bool paused() const { return paused_; }
    bool has(Reason reason) const { return (reasons_ & reason) != 0; }

    // A reason to pause starts (on) or ends (off) at `raw`.
    void set(Reason reason, bool on, uint32_t raw) {
        reasons_ = on ? reasons_ | reason : reasons_ & ~unsigned(reason);
        update(raw);
    }
    // --no-pause: the window's reasons are still followed but never stop the
    // clock; the player's own pause still does.
    void enable(bool on, uint32_t raw) {
        enabled_ = on;
        update(raw);
    }
    void reset() { *this = PauseClock(); }

private:
    void update(uint32_t raw) {
        const bool want = (enabled_ && (reasons_ & ~unsigned(Asked)) != 0) || has(Asked);
        if (want == paused_) return;
        if (want)
            since_ = raw;
        else
            stopped_ += raw - since_;
        paused_ = want;
    }
    bool enabled_ = true;
    bool paused_ = false;
    unsigned reasons_ = 0;
    uint32_t since_ = 0, stopped_ = 0;
};

}  // namespace zp
