// The sprite table and the drawing of one sprite.
#include "kz_internal.h"

// Each entry stays null until KZ_CreateSprite first makes a record for it; KZ_InitSprites deletes
// every record and sets the entry back to null.
KZ_Sprite* kz_sprites[KZ_MAXSPRITES];
// KZ_CreateSprite only ever widens this range of used numbers (down here, up in kz_maxsprite);
// nothing in this file narrows it again.
int32_t kz_minsprite = KZ_START_MINSPRITE;
int32_t kz_maxsprite = KZ_START_MAXSPRITE;

// The sprite takes the image's pointers, not copies of its pixels, so the image's data must
// outlive every sprite showing it.
static void kz_copyimage(KZ_Sprite& s, const KZ_Image* image) {
    s.depth = uint8_t(image->depth);
    s.full = uint8_t(image->full);
    s.palette = image->palette;
    s.pixels = image->pixels;
    s.alphaplane = image->alpha;
    s.rlelist = image->rlelist;
    s.rle = image->rle;
}

void KZ_CreateSprite(int n, const KZ_Image* image, uint16_t w, uint16_t h, int16_t x, int16_t y) {
    // Records are zeroed when first made, so the animation fields read as
    // off even before an animation is ever started.
    if (!kz_sprites[n]) kz_sprites[n] = new KZ_Sprite{};
    KZ_Sprite& s = *kz_sprites[n];

    const int16_t number = int16_t(n);
    if (number < kz_minsprite) kz_minsprite = number;
    if (number > kz_maxsprite) kz_maxsprite = number;

    s.active = 1;
    s.x = x;
    s.y = y;
    // A frame is the sprite's full size, and frames lie one after another in the pixel data, each
    // framew * frameh pixels long.
    s.framew = s.w = int16_t(w);
    s.frameh = s.h = int16_t(h);
    kz_copyimage(s, image);
    s.prio = 0;
    s.frame = 0;
    s.animon = 0;
    s.alpha = 32;
    s.flipx = s.flipy = 0;
    s.zoom = 1024;
    s.angle = 0;
    s.window = 0;
    // The limits start as the whole sprite: a 32 x 16 sprite gets 0, 0 .. 31, 15.
    KZ_SetSpriteLimits(n, 0, 0, int16_t(w - 1), int16_t(h - 1));
}

void KZ_SetSpriteLimits(int n, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    KZ_Sprite& s = *kz_sprites[n];
    s.limitx1 = x1;
    s.limity1 = y1;
    s.limitx2 = x2;
    s.limity2 = y2;
}

void KZ_SetSpriteImage(int n, const KZ_Image* image) { kz_copyimage(*kz_sprites[n], image); }

void KZ_InitSprites() {
    for (KZ_Sprite*& s : kz_sprites) {
        delete s;
        s = nullptr;
    }
}

void KZ_ShowSprite(int16_t n) {
    kz_cursprite = n;
    const KZ_Sprite& s = *kz_sprites[n];
    if (s.animon) KZ_UpdateSpriteAnim(n);  // most sprites stand still
    kz_curwindow = s.window;

    // The position is the sprite's centre: with w = 31 and x = 100, left is 100 - 15 = 85.
    const int left = s.x - (s.w >> 1);
    const int top = s.y - (s.h >> 1);
    // A depth outside 1..3 draws nothing, though the animation has already stepped and
    // kz_cursprite and kz_curwindow are set.
    if (s.depth < 1 || s.depth > 3) return;

    // The offset counts pixels, not bytes: frame 2 of a 16 x 16 sprite starts 512 pixels in, which
    // is 512 bytes at depth 1 and 512 16-bit values at depths 2 and 3.
    const ptrdiff_t f = ptrdiff_t(s.frame) * s.framew * s.frameh;
    const void* P = s.depth == 1 ? static_cast<const void*>(static_cast<const uint8_t*>(s.pixels) + f)
                                 : static_cast<const void*>(static_cast<const uint16_t*>(s.pixels) + f);
    // The alpha plane is taken at the same pixel offset as the colours; alphalayer is set only for
    // depth 3 and left as it was otherwise.
    if (s.depth == 3) alphalayer = s.alphaplane ? s.alphaplane + f : nullptr;

    // Any non-zero full flag means "no transparency", as on the unrotated
    // paths; folding it to 1 keeps the index inside the depth's four entries.
    const int full = s.full != 0;

    // Only the low nine bits of the angle count here. Entries go four to a depth: for example,
    // depth 2, full, alpha 16 gives 4 + 1 + 2 = 7.
    if (s.zoom != 1024 || (s.angle & 511) != 0) {
        const int index = 4 * (s.depth - 1) + full + (s.alpha != 32 ? 2 : 0);
        KZ_CopyRot[index](P, s.depth == 1 ? s.palette : nullptr, s.w, s.h, left, top, s.alpha, s.angle, s.zoom);
        return;
    }

    const auto* p8 = static_cast<const uint8_t*>(P);
    const auto* p16 = static_cast<const uint16_t*>(P);
    // Flipped sprites take these paths whatever their full flag, so their RLE lists are not used.
    if (s.flipx || s.flipy) {
        const auto fx = int8_t(s.flipx), fy = int8_t(s.flipy);
        switch (s.depth) {
        case 1: KZ_Copy8bitToScreen(p8, s.palette, s.w, s.h, left, top, s.alpha, fx, fy); break;
        case 2: KZ_Copy16bitToScreen(p16, s.w, s.h, left, top, s.alpha, fx, fy); break;
        default: KZ_Copy24bitToScreenFlip(p16, s.w, s.h, left, top, s.alpha, fx, fy); break;
        }
    } else if (full) {
        switch (s.depth) {
        case 1: KZ_Copy8bitFastCopy(p8, s.palette, s.w, s.h, left, top, s.alpha); break;
        case 2: KZ_Copy16bitFastCopy(p16, s.w, s.h, left, top, s.alpha); break;
        default: KZ_Copy24bitToScreen(p16, s.w, s.h, left, top, s.alpha); break;
        }
    } else {
        // The RLE list holds h entries per frame: frame 3 of a 16-row sprite starts at entry 48.
        const uint16_t* R = s.rlelist + ptrdiff_t(s.frame) * s.h;
        switch (s.depth) {
        case 1: KZ_Copy8bitRLE(p8, s.palette, s.rle, R, s.w, s.h, left, top, s.alpha); break;
        case 2: KZ_Copy16bitRLE(p16, s.rle, R, s.w, s.h, left, top, s.alpha); break;
        default: KZ_Copy24bitRLE(p16, s.rle, R, s.w, s.h, left, top, s.alpha); break;
        }
    }
}
