// The size a text takes in a font, measured with the text slots' own layout (kz_gfx.h).
#include <algorithm>
#include <cstring>
#include <memory>

#include "kz_gfx.h"
#include "kz_internal.h"

namespace {

// The font, unpacked as a text slot would unpack it; null for a number out of
// range or a picture font not made.
const KZ_Font* font_of(uint8_t font) {
    if (font >= 16) return nullptr;
    if (!kz_fonts[font] && font < KZ_DEFFONTS) kz_textdecompress(font);
    return kz_fonts[font];
}

}  // namespace

int KZ_FontHeight(uint8_t font) {
    const KZ_Font* f = font_of(font);
    return f ? int(f->height) : int(KZ_GFX_EARG);
}

int KZ_TextSize(uint8_t font, const char* text, int16_t boxwidth, int8_t spacing, int8_t linespacing,
                int16_t* width, int16_t* height) {
    const KZ_Font* f = font_of(font);
    if (!f || !text || !width || !height || boxwidth < 0) return KZ_GFX_EARG;
    const size_t length = std::strlen(text);
    if (length > size_t(KZ_MAXLETTERS)) return KZ_GFX_EARG;
    const int h = f->height;
    // The layout stops at the box's bottom: keep every line inside it (and
    // inside 16 bits) for any line spacing, or refuse.
    const int64_t line = int64_t(h) + std::max(int(linespacing), 0);
    if (int64_t(length) * line + 2 * h > 32767) return KZ_GFX_EARG;
    *width = 0;
    *height = 0;
    if (length == 0) return KZ_GFX_OK;

    // The layout works in KZ_LetterPos, which a game may be reading: keep it.
    auto kept = std::make_unique<KZ_LetterArea>(KZ_LetterPos);
    const int16_t x2 = boxwidth == 0 ? int16_t(32767) : int16_t(boxwidth - 1);
    KZ_DoLetterPos(0, 0, x2, 32767, text, font, 32, spacing, linespacing, 0, int32_t(length));
    const KZ_LetterArea& area = KZ_LetterPos;
    int right = 0, top = 0, bottom = area.letter[area.count].y + h;
    for (int32_t k = 0; k < area.count; ++k) {
        const KZ_Letter& l = area.letter[k];
        top = std::min(top, int(l.y));
        bottom = std::max(bottom, l.y + h);
        if (l.ch != '\n' && l.ch != ' ') right = std::max(right, l.x + f->LetterWidth[l.ch]);
    }
    KZ_LetterPos = *kept;
    *width = int16_t(std::min(right, 32767));
    *height = int16_t(std::min(bottom - top, 32767));
    return KZ_GFX_OK;
}
