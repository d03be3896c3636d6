#include "program/strip.h"

#include <algorithm>

#include "ZAriz.h"

namespace zp {
namespace {

constexpr int SCORE_FONT = 2;  // 9 pixels, bold
constexpr int HINT_FONT = 1;   // 8 pixels
constexpr int MARGIN = 4;      // left and right of the text
constexpr uint16_t BEST_INK = 0xFFFF;
constexpr uint16_t LAST_INK = 0xBDF7;
constexpr uint16_t PAUSED_INK = 0xFFE0;
constexpr uint16_t HINT_INK = 0x9D7F;
// Between two phrases of the hint on one line: a dot with room either side.
const std::string DOT = "\x01";

const KZ_Font& font_of(int font) { return *kz_deffonts[std::clamp(font, 0, KZ_DEFFONTS - 1)]; }

// A space as wide as a third of the font's height: the fonts' own space is a
// pixel or two, made for the handheld's tight lines.
int advance(unsigned char c, int font) {
    const KZ_Font& f = font_of(font);
    if (c == ' ') return std::max<int>(f.LetterWidth[uint8_t(' ')], f.height / 3) + 1;
    if (c == 0x01) return 5;
    return f.LetterWidth[c] ? f.LetterWidth[c] + 1 : 0;
}

class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), pixels_(size_t(w) * size_t(h), 0) {}

    // Writes `text` with its top-left corner at (x, y). The built-in fonts'
    // bits are read as compiled: glyph c is LetterWidth[c] x height bits, row
    // by row, from bit LetterStart[c] / 2 (the start counts bytes of the
    // unpacked 16-bit form).
    void write(const std::string& text, int font, int x, int y, uint16_t ink) {
        const KZ_Font& f = font_of(font);
        const auto* bits = reinterpret_cast<const uint8_t*>(f.Font);
        for (unsigned char c : text) {
            if (c == 0x01) {
                dot(x + 2, y + f.height / 2 - 1, ink);
            } else {
                const int gw = f.LetterWidth[c];
                const uint32_t start = f.LetterStart[c] / 2;
                for (int r = 0; r < f.height; r++)
                    for (int k = 0; k < gw; k++) {
                        const uint32_t bit = start + uint32_t(r * gw + k);
                        if ((bits[bit >> 3] >> (bit & 7)) & 1) put(x + k, y + r, ink);
                    }
            }
            x += advance(c, font);
        }
    }

    StripPicture take(int height) {
        StripPicture p;
        p.w = w_;
        p.h = std::min(height, h_);
        p.pixels.assign(pixels_.begin(), pixels_.begin() + ptrdiff_t(p.w) * p.h);
        return p;
    }

private:
    void put(int x, int y, uint16_t ink) {
        if (x >= 0 && x < w_ && y >= 0 && y < h_) pixels_[size_t(y) * size_t(w_) + size_t(x)] = ink;
    }
    void dot(int x, int y, uint16_t ink) {
        put(x, y, ink);
        put(x + 1, y, ink);
        put(x, y + 1, ink);
        put(x + 1, y + 1, ink);
    }
    int w_, h_;
    std::vector<uint16_t> pixels_;
};

// Words of `text` on lines no wider than `width`; a word wider than that on a
// line of its own, cut where the room ends.
std::vector<std::string> wrap(const std::string& text, int font, int width) {
    std::vector<std::string> lines;
    std::string line, word;
    const auto flush_word = [&] {
        if (word.empty()) return;
        const std::string joined = line.empty() ? word : line + " " + word;
        if (line.empty() || strip_text_width(joined, font) <= width) {
            line = joined;
        } else {
            lines.push_back(line);
            line = word;
        }
        word.clear();
    };
    for (char c : text + " ") {
        if (c == ' ')
            flush_word();
        else
            word += c;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The hint's phrases on lines no wider than `width`: whole phrases, a dot
// between two, as many to a line as fit.
std::vector<std::string> hint_lines(const std::vector<std::string>& phrases, int width) {
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& phrase : phrases) {
        const std::string joined = line.empty() ? phrase : line + " " + DOT + " " + phrase;
        if (strip_text_width(joined, HINT_FONT) <= width) {
            line = joined;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        std::vector<std::string> parts = wrap(phrase, HINT_FONT, width);
        for (size_t i = 0; i + 1 < parts.size(); i++) lines.push_back(parts[i]);
        if (!parts.empty()) line = parts.back();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string with_number(const char* what, int64_t n) { return std::string(what) + " " + std::to_string(n); }

}  // namespace

int strip_text_width(const std::string& text, int font) {
    int w = 0;
    for (unsigned char c : text) w += advance(c, font);
    return w > 0 ? w - 1 : 0;  // no gap after the last letter
}

StripPicture paint_strip_notes(const StripNotes& notes, int width, int height) {
    const std::string best = notes.best >= 0 ? with_number("best", notes.best) : std::string();
    const std::string last = notes.last >= 0 ? with_number("last", notes.last) : std::string();
    const std::string paused = notes.paused ? "paused" : "";
    if ((best.empty() && last.empty() && paused.empty() && notes.hint.empty()) || width <= 2 * MARGIN) return {};
    const int room = width - 2 * MARGIN;
    const int score_h = font_of(SCORE_FONT).height, hint_h = font_of(HINT_FONT).height;
    Canvas canvas(width, height);
    int y = 3;
    const int bw = strip_text_width(best, SCORE_FONT), lw = strip_text_width(last, SCORE_FONT),
              pw = strip_text_width(paused, SCORE_FONT);
    // One row when the three fit with room between them: the best on the
    // left, the last round on the right, "paused" in the middle.
    const int middle = (width - pw) / 2;
    const bool one_row = pw ? MARGIN + bw + 6 <= middle && middle + pw + 6 <= width - MARGIN - lw
                            : MARGIN + bw + 12 <= width - MARGIN - lw;
    if (one_row) {
        if (!best.empty() || !last.empty() || !paused.empty()) {
            canvas.write(best, SCORE_FONT, MARGIN, y, BEST_INK);
            canvas.write(paused, SCORE_FONT, middle, y, PAUSED_INK);
            canvas.write(last, SCORE_FONT, width - MARGIN - lw, y, LAST_INK);
            y += score_h + 3;
        }
    } else {
        // A column: each note on lines of its own.
        for (const auto& [text, ink] : {std::pair{best, BEST_INK}, {last, LAST_INK}, {paused, PAUSED_INK}})
            for (const std::string& line : wrap(text, SCORE_FONT, room)) {
                if (y + score_h > height) break;
                canvas.write(line, SCORE_FONT, MARGIN, y, ink);
                y += score_h + 2;
            }
        if (y > 3) y += 3;
    }
    for (const std::string& line : hint_lines(notes.hint, room)) {
        if (y + hint_h > height) break;
        // Below the picture the hint is centred under the scores; in a column
        // it starts at the margin like the notes above it.
        const int x = one_row ? (width - strip_text_width(line, HINT_FONT)) / 2 : MARGIN;
        canvas.write(line, HINT_FONT, x, y, HINT_INK);
        y += hint_h + 1;
    }
    if (y <= 3) return {};
    return canvas.take(std::min(height, y + 1));
}

}  // namespace zp
