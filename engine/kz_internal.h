// The engine's own business, for its sources, the floors above it and the
// tests (not installed: a game's code never needs it; only the game's demo
// pilot, which plays as the window procedure does, reads the raw stylus here): the window and its procedure, the device's
// full-screen state, start-up and shut-down helpers, and the test hooks.
#pragma once

#include "ZAriz.h"
#include "kz_host.h"
#include "kz_sound.h"

static_assert(KZ_SCREEN_W == DEVICE_SCREEN_W && KZ_SCREEN_H == DEVICE_SCREEN_H,
              "the engine draws for the device's screen");

// ---- the engine's working tables ---------------------------------------------------

// In a namespace of their own, so that a game's own globals of these names
// (a palette called pal, say) do not meet them at link time.
namespace kz_engine {

// Compositor: the sprites and layers chained at each of the 1024 priorities.
extern int16_t prio_nsprite[1024];
extern int16_t prio_nextsprite[KZ_MAXSPRITES];
extern int8_t prio_nbg[1024];
extern int8_t prio_nextbg[16];
// The raw stylus, as the window procedure last reported it; KZ_Refresh clamps
// it and KZ_UpdateInput turns it into Stylus.
extern int16_t stylusx, stylusy;
extern uint8_t stylusheld;
// The debug overlay's palette and size in cells.
extern uint16_t pal[256];
extern uint16_t debug_width, debug_height;
// The GIF decoder's state: bits per pixel of the current image, one line of
// indices, the interlaced passes' first rows and steps.
extern uint8_t GifBits;
extern uint8_t LineBuf[2048];
extern const int16_t InterlacedOffset[4];
extern const int16_t InterlacedJumps[4];
// Converts count palette indices to RGB565 through kz_gif_pal.
void CopyLine2(uint16_t* destination, const uint8_t* source, int count);

}  // namespace kz_engine
using kz_engine::prio_nsprite;
using kz_engine::prio_nextsprite;
using kz_engine::prio_nbg;
using kz_engine::prio_nextbg;
using kz_engine::stylusx;
using kz_engine::stylusy;
using kz_engine::stylusheld;
using kz_engine::pal;
using kz_engine::debug_width;
using kz_engine::debug_height;
using kz_engine::GifBits;
using kz_engine::LineBuf;
using kz_engine::InterlacedOffset;
using kz_engine::InterlacedJumps;
using kz_engine::CopyLine2;

// ---- sound ----------------------------------------------------------------------

// The game has ended by itself: the sounds it started last (a quit's) are
// mixed to their end, at most half a second, with looping ones stopped.
void kz_soundtail();

// ---- the entry -------------------------------------------------------------------

// Starts the engine, runs the game's game::main, shuts the engine down;
// returns what game::main returned (program/kz_winmain.cpp).
int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR cmdline, int show);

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

// WinMain's work with the game given: start, run the game, shut down. Returns
// what the game returned: 0 when its window was closed under it, 1 when the
// window could not be made (the game never ran).
int kz_run(HINSTANCE instance, int (*gamemain)());
void kz_getcurrentpath();
void kz_clean();
LRESULT MainProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void drawBuffer(HWND window);
void kz_dotransp();

// ---- images made by the author's calls (kz_image) ---------------------------------

// Frees every image KZ_MakeImage and the loaders made and nobody freed.
void kz_cleanimages();

// ---- the run-length blitters' row index (kz_buffer) -------------------------------

// Kept beside the images, never in them. kz_rlecompose(true) opens a composed
// frame, within which codes are compared with the index once per row, and
// (false) closes it; kz_rlechanged marks that caller code has run meanwhile;
// kz_rleforget drops the index of one RLE data block (null: of all), before the
// engine frees the block.
void kz_rlecompose(bool on);
void kz_rlechanged();
void kz_rleforget(const uint8_t* rle);

// ---- image records the engine makes (kz_gif, kz_image) ------------------------------

// Frees a record made with calloc and every block it holds (malloc'd, or null),
// its row index first.
void kz_freeimage(KZ_Image* image);
struct KZ_ImageFree {
    void operator()(KZ_Image* image) const { kz_freeimage(image); }
};

// The count stream of `h` rows of `w` pixels, which the blitters read as a
// cycle of `cycle` spans: skip, run (depths 1 and 2) or skip, blend, solid
// (depth 3), a pixel's span being kind_of(pixel) (0 to cycle - 1). A span
// above 255 goes on after a full cycle of 0s but its own, so that it draws
// the same. With out null it only measures. Returns the length without the
// four closing bytes, or 0 when a row would begin beyond what a 16-bit list
// entry can address.
template <class KindOf>
size_t kz_rlestream(const uint8_t* pixels, int w, int h, int cycle, KindOf kind_of, uint16_t* list, uint8_t* out) {
    size_t pos = 0;
    auto put = [&](uint8_t count) {
        if (out) out[pos] = count;
        ++pos;
    };
    for (int y = 0; y < h; ++y) {
        if (pos > 0xFFFF) return 0;
        if (list) list[y] = uint16_t(pos);
        const uint8_t* row = pixels + size_t(y) * size_t(w);
        int x = 0;
        for (int kind = 0; x < w; kind = kind + 1 == cycle ? 0 : kind + 1) {
            int n = 0;
            while (x + n < w && int(kind_of(row[x + n])) == kind) ++n;
            x += n;
            for (; n > 255; n -= 255) {
                put(255);
                for (int k = 1; k < cycle; ++k) put(0);
            }
            put(uint8_t(n));
        }
    }
    return pos;
}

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
