// The frame loop's tap: everything that enters a frame from outside the game,
// once per frame, where a recorder can write it down and a player can put it
// back. What a frame computes depends on nothing else: the seed KZ_Init takes,
// the stylus and keys KZ_UpdateInput turns into Stylus and Pad, and the step
// of the clock that the frame-rate meter (kz_FPS) and the timers (KZ_Timer)
// add up. Pacing (when the frame ends) and presentation (what reaches the
// window) do not change the game's state.
//
// For the program floor (replays); a game never needs it.
#pragma once

#include <cstdint>

// What one frame reads, as KZ_UpdateInput is about to see it: the raw stylus
// after the frame loop's clamp to the screen, the keys as reported, and the
// clock's step since the previous frame's reading.
//
// Beside them, what a game of its own may read (kz_game.h): the whole
// keyboard, the pointer while no button is held, and the gamepads. Nothing
// here is read by the original's calls, except that a gamepad's d-pad, left
// stick and first button also drive Pad.
constexpr int KZ_TAP_KEYBYTES = 32;  // one bit for each key code 0..255
constexpr int KZ_TAP_PADS = 4;
constexpr int KZ_TAP_AXES = 6;
constexpr int KZ_TAP_BUTTONS = 15;

struct KZ_TapPad {
    uint8_t connected = 0;  // 0 or 1; a pad not connected has no buttons and no axes
    uint16_t buttons = 0;   // bit b: button b held (b < KZ_TAP_BUTTONS)
    int16_t axes[KZ_TAP_AXES] = {};
    bool operator==(const KZ_TapPad&) const = default;
};

struct KZ_FrameInput {
    int16_t x = 0, y = 0;  // 0..KZ_SCREEN_W-1, 0..KZ_SCREEN_H-1
    uint8_t held = 0;      // 0 or 1
    uint8_t keys = 0;      // KZ_TAPKEY_* bits
    uint32_t step = 0;     // milliseconds
    // Key k was down during the frame (held, or pressed and let go within it).
    uint8_t keymap[KZ_TAP_KEYBYTES] = {};
    // The pointer over the screen with no button held: where (on the screen),
    // and whether it is over it (0 or 1; 0: hx, hy are where it last was).
    int16_t hx = 0, hy = 0;
    uint8_t hover = 0;
    KZ_TapPad pads[KZ_TAP_PADS];
};

// Whether a frame's input holds anything beyond the original's stylus, keys
// and step.
bool kz_tapextended(const KZ_FrameInput& in);

constexpr uint8_t KZ_TAPKEY_UP = 1, KZ_TAPKEY_DOWN = 2, KZ_TAPKEY_LEFT = 4, KZ_TAPKEY_RIGHT = 8,
                  KZ_TAPKEY_ACTION = 16;
constexpr uint8_t KZ_TAPKEY_ALL = 31;

// How the window went away in the frame it closed: before or after the frame's
// picture reached it (a close seen first leaves the picture unshown).
enum class KZ_CloseKind : uint8_t { BeforePaint, AfterPaint };

class KZ_FrameTap {
public:
    virtual ~KZ_FrameTap() = default;
    // What the frame loop does with frame `n` (1 for the first KZ_Refresh of
    // the run), asked as the frame starts, before its picture is composed.
    enum class Start {
        Go,               // as usual
        Stop,             // leave now: the game's loop is left as if the window had closed
        CloseBeforePaint, // this frame's window closes before its picture is shown
        CloseAfterPaint,  // ... once its picture is shown, at the frame's deadline
    };
    virtual Start start(uint32_t n) { (void)n; return Start::Go; }
    // The frame's input, before KZ_UpdateInput reads it: a recorder copies
    // it, a player overwrites it.
    virtual void input(uint32_t n, KZ_FrameInput& in) = 0;
    // The window closed during frame `n` (the run ends after its input).
    virtual void closed(uint32_t n, KZ_CloseKind kind) { (void)n; (void)kind; }
};

// The tap in use (null: none); kept until changed, across runs.
void kz_settap(KZ_FrameTap* tap);
KZ_FrameTap* kz_gettap();
// Frames the frame loop has started since it was last reset (kz_resetframeloop).
uint32_t kz_framecount();
