// ZAriz: a software 2D engine for a 240 x 320 RGB565 screen.
//
// The one header a game includes: plain functions over global tables, every
// record, global and function a game uses, at global scope under its own name.
// Records keep their fields in the documented order and widths. Only
// fixed-width types: the device OS's types and calls, the window procedure,
// the engine's working tables and the test hooks are not a game's business
// (kz_internal.h, device/), and none of them is installed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kz_types.h"

// ---------------------------------------------------------------------------
// Screen and frame buffer
// ---------------------------------------------------------------------------

extern uint16_t kz_buffer[KZ_SCREEN_W * KZ_SCREEN_H];

// ---------------------------------------------------------------------------
// Image record, clip windows, blend (kz_buffer)
// ---------------------------------------------------------------------------

struct KZ_Image {
    void* pixels;        // bytes (depth 1) or RGB565 values (depths 2, 3)
    uint8_t* alpha;      // depth 3: one opacity 0..32 per pixel
    uint16_t* rlelist;   // one offset into rle per image row; null when full
    uint8_t* rle;        // run-length counts, four FF after the last row
    uint16_t* palette;   // depth 1: 256 RGB565 entries
    int32_t depth;       // 1, 2 or 3
    int32_t full;        // 1: no transparent pixel, no run-length data
    int32_t width;
    int32_t height;      // all frames together
};

struct KZ_Window {
    int16_t x1, y1, x2, y2;  // inclusive screen corners
};

struct KZ_Limits {
    int16_t left, top, right, bottom;
    int32_t du, dv, u, v;
    int16_t boxx, boxy;
    int32_t invdu, invdv;
};

extern KZ_Window kz_window[16];
extern uint8_t kz_curwindow;
extern int16_t kz_cursprite;
extern uint8_t* alphalayer;
extern KZ_Limits kz_limits;
extern uint16_t kz_transpcolor;

extern const KZ_Image kz_quit;
extern const uint16_t kz_quit_Sprite[16 * 64];
extern const uint16_t kz_quit_RLEList[64];
extern const uint8_t kz_quit_RLE[180];

// The one blend: per channel d + floor((s - d) * a / 32), a in 0..32.
inline uint16_t kz_blend(uint16_t s, uint16_t d, uint32_t a) {
    uint32_t S = (s | (uint32_t(s) << 16)) & 0x07E0F81Fu;
    uint32_t D = (d | (uint32_t(d) << 16)) & 0x07E0F81Fu;
    uint32_t R = (D + (((S - D) * a) >> 5)) & 0x07E0F81Fu;
    return uint16_t(R | (R >> 16));
}

// Sets clip window n (0..15) to the inclusive screen rectangle; keep it on the screen.
void KZ_SetWindowLimits(int n, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Clips a frame at (x, y) of w x h to the current window (and sprite's source rectangle) into kz_limits.
void KZ_AdjustCopyLimits(int x, int y, int w, int h);

// Direct blitters
void KZ_Copy8bitToScreen(const uint8_t* pixels, const uint16_t* palette, int w, int h, int x, int y,
                         int alpha, int8_t flipx, int8_t flipy);
// Draws an 8-bit frame with no transparent index (index 0 drawn too), at opacity alpha.
void KZ_Copy8bitFastCopy(const uint8_t* pixels, const uint16_t* palette, int w, int h, int x, int y,
                         int alpha);
// Draws an RGB565 frame, kz_transpcolor transparent, at opacity alpha, mirrored as asked.
void KZ_Copy16bitToScreen(const uint16_t* pixels, int w, int h, int x, int y, int alpha, int8_t flipx,
                          int8_t flipy);
// Draws an RGB565 frame with no transparent colour at opacity alpha.
void KZ_Copy16bitFastCopy(const uint16_t* pixels, int w, int h, int x, int y, int alpha);
// Draws an RGB565 frame weighted by the alpha plane at alphalayer, at opacity alpha.
void KZ_Copy24bitToScreen(const uint16_t* pixels, int w, int h, int x, int y, int alpha);
// As KZ_Copy24bitToScreen, mirrored as asked.
void KZ_Copy24bitToScreenFlip(const uint16_t* pixels, int w, int h, int x, int y, int alpha, int8_t flipx,
                              int8_t flipy);

// Run-length blitters
void KZ_Copy8bitRLE(const uint8_t* pixels, const uint16_t* palette, const uint8_t* rle, const uint16_t* rlelist,
                    int w, int h, int x, int y, int alpha);
// Draws an RGB565 frame's opaque runs from its run-length data at opacity alpha (1..32).
void KZ_Copy16bitRLE(const uint16_t* pixels, const uint8_t* rle, const uint16_t* rlelist, int w, int h, int x,
                     int y, int alpha);
// Draws an RGB565-plus-alpha frame's runs (alpha plane at alphalayer) at opacity alpha.
void KZ_Copy24bitRLE(const uint16_t* pixels, const uint8_t* rle, const uint16_t* rlelist, int w, int h, int x,
                     int y, int alpha);

// One colour blended over n frame-buffer pixels with one weight (the fade).
void kz_blendspan(uint16_t* dest, uint16_t color, int n, int alpha);

// Letter blitters
void KZ_CopyPlainLetter(const uint16_t* mask, uint16_t color, int w, int h, int x, int y, int alpha);
// Draws a picture-font glyph (colours, then its mask); the second argument is not read.
void KZ_CopyLetter(const uint16_t* glyph, int ignored, int w, int h, int x, int y, int alpha);

// ---------------------------------------------------------------------------
// Rotozoom (kz_bufferrot)
// ---------------------------------------------------------------------------

using KZ_RotBlitter = void (*)(const void* pixels, const uint16_t* palette, int w, int h, int x, int y,
                               int alpha, int angle, int zoom);

// Sets kz_limits for a frame at (x, y) turned by angle (512 a turn) and zoomed (1024 = 1:1).
void KZ_RotoZoomLimits(int x, int y, int w, int h, int angle, int zoom);
// Rotozoom blitters, one per depth and kind, called through KZ_CopyRot: an 8-bit frame, index 0 transparent.
void KZ_8bitRot(const void*, const uint16_t*, int, int, int, int, int, int, int);
// An 8-bit frame drawn whole, index 0 included.
void KZ_8bitRotFull(const void*, const uint16_t*, int, int, int, int, int, int, int);
// An 8-bit frame at partial opacity, index 0 transparent.
void KZ_8bitRotAlpha(const void*, const uint16_t*, int, int, int, int, int, int, int);
// An 8-bit frame at partial opacity, index 0 included.
void KZ_8bitRotAlphaFull(const void*, const uint16_t*, int, int, int, int, int, int, int);
// An RGB565 frame, kz_transpcolor transparent.
void KZ_16bitRot(const void*, const uint16_t*, int, int, int, int, int, int, int);
// An RGB565 frame drawn whole.
void KZ_16bitRotFull(const void*, const uint16_t*, int, int, int, int, int, int, int);
// An RGB565 frame at partial opacity, kz_transpcolor transparent.
void KZ_16bitRotAlpha(const void*, const uint16_t*, int, int, int, int, int, int, int);
// An RGB565 frame at partial opacity, drawn whole.
void KZ_16bitRotAlphaFull(const void*, const uint16_t*, int, int, int, int, int, int, int);
// An RGB565 frame weighted by its alpha plane (alphalayer).
void KZ_24bitRot(const void*, const uint16_t*, int, int, int, int, int, int, int);
extern const KZ_RotBlitter KZ_CopyRot[12];

// ---------------------------------------------------------------------------
// Sprite table (kz_sprites), animation (kz_spriteanim)
// ---------------------------------------------------------------------------

struct KZ_Sprite {
    uint8_t active;
    void* pixels;
    int16_t x, y;
    int16_t framew, frameh;
    int16_t w, h;
    uint8_t depth;
    uint8_t full;
    uint16_t* palette;
    int16_t prio;
    int16_t frame;
    int16_t animstep;
    int16_t animfirst;
    int16_t animlast;
    int16_t animloops;
    int16_t animspeed;
    uint8_t animon;
    uint8_t animcount;
    uint8_t animpingpong;
    int16_t alpha;
    uint8_t flipx;
    uint8_t flipy;
    int32_t zoom;
    int32_t angle;
    uint16_t* rlelist;
    uint8_t* rle;
    uint8_t* alphaplane;
    uint8_t window;
    int16_t limitx1, limity1, limitx2, limity2;
};

constexpr int KZ_MAXSPRITES = 4096;

extern KZ_Sprite* kz_sprites[KZ_MAXSPRITES];
extern int32_t kz_minsprite;
extern int32_t kz_maxsprite;

// Creates (or resets) sprite n (0..4095) on image, frames of w x h, centred at (x, y).
void KZ_CreateSprite(int n, const KZ_Image* image, uint16_t w, uint16_t h, int16_t x, int16_t y);
// Draws only frame columns x1..x2 and rows y1..y2 of sprite n (inclusive).
void KZ_SetSpriteLimits(int n, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Gives sprite n another image, keeping its place and settings.
void KZ_SetSpriteImage(int n, const KZ_Image* image);
// Frees every sprite record and empties the table (KZ_Init calls it).
void KZ_InitSprites();
// Draws sprite n now, whatever its state; the compositor calls it for active sprites.
void KZ_ShowSprite(int16_t n);

// Plays frames first..last of sprite n at speed frames a second, ping-pong if asked, loops times (0: forever).
void KZ_StartSpriteAnimEx(int16_t n, int16_t first, int16_t last, uint16_t speed, uint8_t pingpong,
                          int16_t loops);
// Advances sprite n's animation by one displayed frame (the compositor does this each frame).
void KZ_UpdateSpriteAnim(int16_t n);

// ---------------------------------------------------------------------------
// Compositor and fade (ZAriz)
// ---------------------------------------------------------------------------

struct KZ_Fade {
    uint8_t level;   // 32: no fade
    uint16_t color;
    uint16_t prio;
    int16_t x1, y1, x2, y2;
};

extern uint16_t kz_bgcolor;
extern KZ_Fade kz_fade;

// Starts the engine: stylus, sprite table, random seed, fade and window 0. Call it first in game::main.
void KZ_Init();

// The random numbers the game draws: one arithmetic on every platform, so that
// a seed gives the same game everywhere (the C library's rand() differs from
// one runtime to the next). KZ_Init seeds it.
extern uint32_t kz_randstate;
// Seeds kz_rand (KZ_Init seeds it from the time, or from --seed).
void kz_srand(uint32_t seed);
// The next number, 0..32767.
int kz_rand();

// Composes one frame into kz_buffer: background colour, layers and sprites by priority, the fade.
void kz_whenrefresh();
// Sets the rectangle the fade covers (inclusive, on the screen).
void KZ_SetFadeLimits(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Fades the picture in from kz_fade.color, step levels (of 32) a frame; returns when done.
void KZ_FadeIn(uint8_t step);
// Fades the picture out to kz_fade.color, step levels (of 32) a frame; returns when done.
void KZ_FadeOut(uint8_t step);

// ---------------------------------------------------------------------------
// Frame loop (kz_w32main)
// ---------------------------------------------------------------------------

extern int32_t kz_FPS;
extern int32_t kz_destFPS;
extern int32_t kz_FPSms;
extern uint8_t kz_showfps;
extern uint8_t kz_refresh;
extern uint8_t kz_nfps;
extern uint32_t kz_fpscnt[64];
extern uint8_t kz_fps_first;
extern uint8_t kz_timeron[16];
extern uint32_t KZ_Timer[16];
extern char* KZ_Path;

// Ends a frame: composes it, waits for its time, shows it and reads the input. Call once per frame.
void KZ_Refresh();
// Sets the frames per second KZ_Refresh keeps to (40 at start).
void KZ_SetFrameRate(uint16_t rate);

// Thrown by KZ_Refresh, after its frame is done, once the window has been
// closed from outside (the user closed it): WinMain catches it, leaves the
// game and shuts the engine down, so closing the window ends the program.
// A game lets it pass (a catch (...) in the game rethrows it). Built without
// C++ exceptions (the web page), KZ_Refresh jumps back to WinMain instead, and
// the game's own stack frames are not unwound.
struct kz_windowclosed {};

// ---------------------------------------------------------------------------
// Background layers (kz_bg)
// ---------------------------------------------------------------------------

// Layer types (KZ_Bg.type, and the first value of a KZ_BgLoadEx description).
constexpr uint8_t KZ_BG_BITMAP = 0;     // a bitmap whose pixels stay the caller's
constexpr uint8_t KZ_BG_TILES = 1;      // a tile map
constexpr uint8_t KZ_BG_TEXT = 2;       // text slots (KZ_LoadTextBg)
constexpr uint8_t KZ_BG_OWNBITMAP = 3;  // a bitmap whose pixels (and palette) the layer owns

struct KZ_Bg {
    uint8_t active;
    uint8_t type;    // KZ_BG_BITMAP, KZ_BG_TILES, KZ_BG_TEXT or KZ_BG_OWNBITMAP
    uint8_t depth;
    void* pixels;
    uint32_t* map;
    uint16_t* palette;
    uint16_t* palettes[16];
    int32_t width, height;
    int32_t mapw, maph;
    int32_t tilew, tileh;
    uint16_t prio;
    int32_t scrollx, scrolly;
    int16_t alpha;
    uint8_t full;
    uint8_t window;
};

extern KZ_Bg kz_bg[16];
// Called with each layer's number right after it is drawn, when set.
extern void (*kz_dovecto)(uint8_t layer);

// Makes layer a bitmap or tile map over caller-owned data, from a six-value description.
void KZ_BgLoadEx(uint8_t layer, const int32_t* description, void* data, uint32_t* map, uint16_t* palette);
// Makes layer a new w x h RGB565 bitmap it owns, cleared to kz_bgcolor unless full.
void KZ_BgLoadBitmap(uint8_t layer, int16_t w, int16_t h, uint8_t full);
// Makes layer an RGB565 bitmap on pixels it takes over (malloc), with an alpha plane after them if asked.
void KZ_BgLoadBitmapEx(uint8_t layer, uint16_t* pixels, int16_t w, int16_t h, uint8_t full, uint8_t alphaplane);
// Makes layer a new w x h 8-bit bitmap with a palette of 256, both owned by the layer.
void KZ_BgLoad8bitBitmap(uint8_t layer, int16_t w, int16_t h, uint8_t full);
// Copies width x height RGB565 values into the layer's pixels.
void KZ_BgCopyBitmap(uint8_t layer, const uint16_t* source);
// Puts the layer's top-left corner at screen (x, y).
void KZ_BgScrollXY(uint8_t layer, int32_t x, int32_t y);
// Blends color into pixel (x, y) of an RGB565 layer with weight alpha (0..32).
void KZ_BgSetPixelAlpha(uint8_t layer, int16_t x, int16_t y, uint16_t color, int alpha);
// Frees what the layer owns and makes it free.
void KZ_BgDelete(uint8_t layer);
// Deletes all 16 layers.
void KZ_ResetBg();
// Draws one layer now; the compositor calls it for active layers.
void KZ_ShowBg(uint8_t layer);
// Draws a tile-map layer (KZ_ShowBg calls it).
void KZ_ShowTileBg(uint8_t layer);

// ---------------------------------------------------------------------------
// Text slots and layout (kz_text), fonts (kz_text, kz_giftotex)
// ---------------------------------------------------------------------------

struct KZ_Letter {
    uint8_t ch;
    int16_t x, y;
};

struct KZ_Text {
    int32_t count;
    uint8_t font;
    uint16_t color;
    uint8_t drawalpha;
    int16_t x1, y1, x2, y2;
    uint16_t capacity;
    uint8_t alpha;
    int8_t spacing;
    int8_t linespacing;
    int8_t align;
    KZ_Letter* letters;
};

constexpr int KZ_MAXLETTERS = 2048;

struct KZ_LetterArea {
    int32_t count;
    KZ_Letter letter[KZ_MAXLETTERS + 1];  // the extra entry holds the pen after the last letter
};

struct KZ_TextInfo {
    int8_t linespacing;
    int8_t spacing;
    int8_t align;
    uint8_t alpha;
    uint8_t bg;
};

struct KZ_Font {
    uint16_t* Font;
    uint32_t* LetterStart;
    uint8_t* LetterWidth;
    uint8_t height;
};

extern KZ_Text* KZ_TextSlot[16];
extern KZ_LetterArea KZ_LetterPos;
extern KZ_TextInfo kz_textinfo;
extern KZ_Font* kz_fonts[16];
// Fonts 0 to KZ_DEFFONTS - 1 are built in; 5 to 15 are made from pictures.
constexpr int KZ_DEFFONTS = 5;
extern const KZ_Font* const kz_deffonts[KZ_DEFFONTS];
extern const int32_t kz_deffontsize[KZ_DEFFONTS];
// The compiled records of the built-in fonts: their Font points to the packed
// bits (kz_textN_Font, kz_deffontsize[N] bytes), to be read as bytes.
extern const KZ_Font kz_text0, kz_text1, kz_text2, kz_text3, kz_text4;
extern const uint8_t kz_text0_Font[306], kz_text1_Font[480], kz_text2_Font[738], kz_text3_Font[1289],
    kz_text4_Font[1978];
extern const uint32_t kz_text0_LetterStart[256], kz_text1_LetterStart[256], kz_text2_LetterStart[256],
    kz_text3_LetterStart[256], kz_text4_LetterStart[256];
extern const uint8_t kz_text0_LetterWidth[256], kz_text1_LetterWidth[256], kz_text2_LetterWidth[256],
    kz_text3_LetterWidth[256], kz_text4_LetterWidth[256];

// Makes layer a text layer with 256 text slots, and the current one for KZ_ClearText.
void KZ_LoadTextBg(uint8_t layer);
// Lays out text in slot of a text layer, word-wrapped into the box; returns the letters kept.
int16_t KZ_CreateTextEx(uint8_t layer, uint8_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                        const char* text, uint16_t color, uint8_t font, uint8_t alpha, int8_t spacing,
                        int8_t linespacing, int8_t align, int32_t limit);
// Lays out text into KZ_LetterPos (KZ_CreateTextEx calls it).
void KZ_DoLetterPos(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* text, uint8_t font,
                    uint8_t alpha, int8_t spacing, int8_t linespacing, int8_t align, int32_t limit);
// Aligns (or justifies) the last line of KZ_LetterPos (KZ_DoLetterPos calls it).
void KZ_DoAlign(int first, int16_t end, int16_t x2, uint8_t justify, int8_t align);
// Empties a slot of the current text layer.
void KZ_ClearText(uint8_t slot);
// Empties every slot of a text layer.
void KZ_ResetTextBg(uint8_t layer);
// Draws a text layer's letters (KZ_ShowBg calls it).
void KZ_ShowTextBg(uint8_t layer);

// Unpacks built-in font 0..4 into kz_fonts (done on its first use).
void kz_textdecompress(uint8_t font);
// Makes font 5..15 from a GIF sheet in memory.
void KZ_SetTextFontGif(uint8_t font, const uint8_t* gif, size_t size);
// Releases every font.
void kz_cleanfonts();
// Releases one font (what it owns by its kind) and empties its number.
void kz_releasefont(uint8_t font);

// ---------------------------------------------------------------------------
// Debug overlay (kz_debug)
// ---------------------------------------------------------------------------

struct KZ_DebugFont {
    const uint32_t* map;
    int32_t mapcells;
    const uint8_t* tiles;
    int32_t tilesbytes;
    const uint16_t* palette;
    const int32_t* info;
};

extern int8_t kz_debug_bg;
extern uint8_t kz_debug_color;
extern uint16_t kz_debug_colors[16];
extern uint32_t kz_debugmap[4096];
extern uint32_t* kz_debugtruemap;
extern const KZ_DebugFont kz_debug;
// The built-in debug font's parts (the record kz_debug points to them).
extern const uint32_t kz_debug_Map[288];
extern const uint8_t kz_debug_Tiles[3219];
extern const uint16_t kz_debug_Pal[2];
extern const int32_t kz_debug_Info[6];

// Makes layer the debug overlay, with the built-in debug font.
void KZ_InitDebug(uint8_t layer);
// Makes layer the debug overlay with the given debug font.
void KZ_InitCustomDebug(uint8_t layer, const KZ_DebugFont* font);
// Prints printf-style at cell (x, y) of the overlay; %cN takes colour N (0..9) for this call.
void KZ_DebugText(uint16_t x, uint16_t y, const char* format, ...);

// ---------------------------------------------------------------------------
// GIF decoding and images from GIF (kz_gif)
// ---------------------------------------------------------------------------

struct KZ_GifPlayback {
    int32_t first;
    int32_t last;
    int32_t frame;
    float speed;
    uint8_t state;  // 1 playing, 2 paused, 0 stopped
};

extern uint16_t kz_gif_pal[256];
extern KZ_GifPlayback KZ_GifInfo;
extern KZ_Image* kz_sprite_alloc[2048];
extern uint16_t kz_nsprite_alloc;

// Largest logical screen side a GIF may have: a picture for a 240 x 320 screen
// never needs more, and it keeps every buffer size and 16-bit stride in range.
constexpr int KZ_GIF_MAXSIDE = 4096;
// Most images one decode takes: an animation for this screen has a few dozen
// to a few hundred. The bound keeps the work of any one decode in proportion,
// so that a small file of many tiny images cannot hold the program.
constexpr int KZ_GIF_MAXIMAGES = 4096;
// Longest one decode's delays play, in hundredths of a second: 10 minutes
// (24,000 frames at the player's 40 a second, whatever its speed). The longest
// real animation we know of plays 100 seconds; a small file of delay-only
// extensions could otherwise hold the game for days. Past it the decode goes
// on without waiting and sets kz_gif_delaycut; the pictures are the same.
constexpr int32_t KZ_GIF_MAXDELAY = 60000;
// 1 when the last decode's delays reached KZ_GIF_MAXDELAY and the rest were
// not waited, else 0 (set by DecodeGif and every loader that calls it).
extern uint8_t kz_gif_delaycut;

// Results of DecodeGif.
constexpr int32_t KZ_GIF_OK = 0;        // decoded to the trailer, or stopped by the player
constexpr int32_t KZ_GIF_EARGS = 1;     // data null with a length, no destination, or a stride below 1
constexpr int32_t KZ_GIF_ENOTGIF = 2;   // no GIF header and logical screen descriptor
constexpr int32_t KZ_GIF_ESCREEN = 3;   // logical screen of 0 pixels or a side above KZ_GIF_MAXSIDE
constexpr int32_t KZ_GIF_EDATA = 4;     // cut short or damaged after the header
constexpr int32_t KZ_GIF_EIMAGES = 5;   // more than KZ_GIF_MAXIMAGES images
constexpr int32_t KZ_GIF_ENOMEM = 6;    // an allocation failed

// Returns KZ_GIF_OK when the whole GIF decoded, non-zero when it could not.
// The destination holds stride x (logical screen height) pixels; image
// rectangles are clipped to the logical screen and to the stride.
int32_t DecodeGif(const uint8_t* gif, size_t size, void* pixels, uint16_t* palette, uint8_t depth,
                  int16_t stride);
// Makes an 8-bit image record from a GIF in memory, for KZ_CreateSprite; null when it cannot.
KZ_Image* KZ_GifToSprite(const uint8_t* gif, size_t size);
// Makes layer an 8-bit bitmap holding the GIF in memory.
void KZ_BgLoadGif(uint8_t layer, const uint8_t* gif, size_t size);
// Makes layer an RGB565 bitmap holding the GIF in memory.
void KZ_BgLoadGif16bit(uint8_t layer, const uint8_t* gif, size_t size);
// Frees every image record KZ_GifToSprite made.
void kz_cleanspritealloc();

// ---------------------------------------------------------------------------
// Stylus and keys (kz_input)
// ---------------------------------------------------------------------------

struct KZ_StylusInfo {
    uint8_t held;
    uint8_t released;
    uint8_t pressed;
    uint8_t doubletap;
    int16_t x, y;
    int16_t heldtime;
    int16_t releasedtime;
    int16_t dx, dy;
};

struct KZ_Keys {
    uint8_t up, down, right, left, action;
};

struct KZ_PadState {
    KZ_Keys held;
    KZ_Keys released;
    KZ_Keys pressed;
};

struct KZ_Drag {
    uint8_t moving;
    uint16_t sprite;
    int16_t x, y;
    int16_t dx, dy;
    uint8_t frames;
};

extern KZ_StylusInfo Stylus;
extern KZ_PadState Pad;
extern KZ_Keys PadInfo;
extern KZ_Drag KZ_MovedSprite;

// Puts the stylus record at the screen centre, not held (KZ_Init calls it).
void KZ_InitStylus();
// Turns the raw stylus and keys into this frame's Stylus and Pad (KZ_Refresh calls it).
void KZ_UpdateInput();
// 1 when the stylus point lies in active sprite n's box.
int KZ_SpriteTouched(int n);
// Non-zero when the stylus point lies on an opaque pixel of sprite n.
int KZ_SpriteTouchedPix(int n);
// Drags sprite n with the stylus (to it, or by its motion); 1 while grabbed. Call every frame.
int KZ_MoveSpriteEx(int n, uint8_t absolute, uint8_t pixelexact);

// ---------------------------------------------------------------------------
// Angles (kz_math)
// ---------------------------------------------------------------------------

extern const int16_t KZ_SIN[512];

// One refinement step of the direction from (x1, y1) to (x2, y2): angle moved by step (512 a turn).
int KZ_AdjustAngle(uint16_t angle, uint16_t step, int x1, int y1, int x2, int y2);
// The direction from (x1, y1) to (x2, y2), 0..511: 0 right, 128 up, 256 left, 384 down.
int KZ_GetAngle(int x1, int y1, int x2, int y2);

// ---------------------------------------------------------------------------
// The entry
// ---------------------------------------------------------------------------
//
// WinMain starts the engine (window, frame buffer, full screen), runs the
// game's game::main and shuts the engine down when it returns or the window
// is closed. The engine's library itself never names game::main: WinMain is
// a file of its own (kz_winmain.cpp) that comes with the process entry
// (ZAriz::main, whose main() reads the desktop options and calls WinMain), so
//  - a program that defines game::main in its own sources and links
//    ZAriz::main links with any linker, in any order;
//  - a program that never calls WinMain (a tool, a test, a renderer of
//    pictures) links ZAriz::engine alone and needs no game::main.
// A game kept in a static library of its own is linked after ZAriz::main.

namespace game {
// The game: runs from WinMain, after the engine has started; its return ends the program.
int main();
}
