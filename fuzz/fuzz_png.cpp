// Any bytes given to the image loader (PNG, and GIF through the same door).
// It refuses them with one of its codes and no image, or makes an image
// within the size caps whose run-length data the sprite blitters walk: the
// image is drawn at a corner and clipped, and then freed. The bytes are
// libFuzzer's own block of their length, so the sanitizers catch a read
// past them.
#include <cstdint>
#include <cstdlib>

#include "kz_gfx.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        KZ_SetWindowLimits(0, 0, 0, KZ_SCREEN_W - 1, KZ_SCREEN_H - 1);
        return true;
    }();
    (void)ready;
    // The last byte picks the depth, so every depth's record is made.
    const int depth = size ? 1 + data[size - 1] % 3 : 2;
    KZ_Image* image = nullptr;
    const int r = KZ_LoadImage(&image, data, size, depth);
    if (r != KZ_GFX_OK) {
        check(r == KZ_GFX_EFORMAT || r == KZ_GFX_ECORRUPT || r == KZ_GFX_ETOOBIG || r == KZ_GFX_ECOLORS);
        check(image == nullptr);
        return 0;
    }
    check(image && image->depth == depth && image->width >= 1 && image->height >= 1);
    check(image->width <= KZ_IMAGE_MAXSIDE && image->height <= KZ_IMAGE_MAXSIDE);
    check(int64_t(image->width) * image->height <= KZ_IMAGE_MAXPIXELS);
    check(image->full ? image->rle == nullptr : image->rle != nullptr && image->rlelist != nullptr);
    const uint16_t w = uint16_t(image->width > 512 ? 512 : image->width);
    const uint16_t h = uint16_t(image->height > 512 ? 512 : image->height);
    KZ_CreateSprite(0, image, w, h, int16_t(w / 3), int16_t(h / 2 + 7));
    KZ_ShowSprite(0);
    KZ_InitSprites();
    check(KZ_FreeImage(image) == KZ_GFX_OK);
    return 0;
}
