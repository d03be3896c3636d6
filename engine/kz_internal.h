// The engine's own business, for its sources, the platform layer and the
// tests (never for a game): the window and its procedure, the device's
// full-screen state, start-up and shut-down helpers, and the test hooks.
#pragma once

#include "ZAriz.h"
#include "platform/wince.h"

// ---- start values ---------------------------------------------------------------
// What the engine's globals hold when the program starts (those that do not
// start at zero): their definitions and kz_reset both take them from here.

constexpr int32_t KZ_START_FPS = 40;      // kz_FPS and kz_destFPS
constexpr int32_t KZ_START_FPSMS = 25;    // kz_FPSms
constexpr uint8_t KZ_START_SHOWFPS = 1;   // kz_showfps
constexpr uint8_t KZ_START_REFRESH = 1;   // kz_refresh
constexpr uint16_t KZ_START_TRANSPCOLOR = 0xF81F;
constexpr int16_t KZ_START_CURSPRITE = -1;
constexpr int32_t KZ_START_MINSPRITE = KZ_MAXSPRITES;  // no sprite created yet
constexpr int32_t KZ_START_MAXSPRITE = -1;
constexpr uint32_t KZ_START_RANDSTATE = 1;
constexpr int8_t KZ_START_DEBUGBG = -1;   // no debug overlay
constexpr KZ_TextInfo KZ_START_TEXTINFO = {0, 1, 0, 32, 0};
constexpr KZ_GifPlayback KZ_START_GIFINFO = {0, 0, 0, 1.0f, 1};

// Puts every global of the engine back to its start value, freeing what it
// holds (sprites, images, layers, fonts, the program path): the state of a
// program before any of its code ran. For tests and tools that run the engine
// more than once in one process.
void kz_reset();

// ---- layers (kz_bg) ------------------------------------------------------------------

// What every layer loader does first: frees the layer, then makes it an active
// layer of `type` at its own priority, opaque and unscrolled. The loader sets
// the rest.
KZ_Bg& kz_newlayer(uint8_t layer, uint8_t type);

// ---- the window, start-up and shut-down (kz_w32main) ---------------------------

extern HWND kz_hwnd;
extern HINSTANCE kz_instance;
extern HBITMAP hbitmap;

// WinMain's work with the game given: start, run the game, shut down.
int kz_run(HINSTANCE instance, int (*gamemain)());
void kz_getcurrentpath();
void kz_clean();
LRESULT MainProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void drawBuffer(HWND window);
void kz_dotransp();

// ---- the run-length blitters' row index (kz_buffer) -------------------------------

// Kept beside the images, never in them. kz_rlecompose(true) opens a composed
// frame, within which codes are compared with the index once per row, and
// (false) closes it; kz_rlechanged marks that caller code has run meanwhile;
// kz_rleforget drops the index of one RLE data block (null: of all), before the
// engine frees the block.
void kz_rlecompose(bool on);
void kz_rlechanged();
void kz_rleforget(const uint8_t* rle);

// ---- full screen on the device (kz_w32fullscreen) --------------------------------

extern HWND hWndTaskBar, hWndSipButton, hWndInputPanel;
extern RECT rtDesktop, rtNewDesktop, rtTaskBar, rtSipButton, rtInputPanel;
void InitFullScreen();
void EnableFullScreen(HWND window);
void DisableFullScreen(HWND window);

// ---- test hooks -------------------------------------------------------------------

// Forget the frame loop's first-call state and its statics, so a test can start
// the loop again from the beginning.
void kz_resetframeloop();
