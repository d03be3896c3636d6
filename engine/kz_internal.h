// The engine's own business, for its sources, the platform layer and the
// tests (never for a game): the window and its procedure, the device's
// full-screen state, start-up and shut-down helpers, and the test hooks.
#pragma once

#include "ZAriz.h"
#include "platform/wince.h"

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
