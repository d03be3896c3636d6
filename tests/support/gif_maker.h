// Test pictures written with giflib's own encoder into memory.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <vector>

namespace gifmk {

struct Rgb {
    uint8_t r, g, b;
};
using Map = std::vector<Rgb>;
using Bytes = std::vector<uint8_t>;

inline const Rgb kMagenta{255, 0, 255};
inline const Rgb kGrey{128, 128, 128};

uint16_t rgb565(Rgb c);

// A colour map of `count` distinct colours (count a power of two).
Map ramp(int count);

class GifMaker {
public:
    GifMaker(int w, int h, const Map& global);
    ~GifMaker();
    GifMaker(const GifMaker&) = delete;
    GifMaker& operator=(const GifMaker&) = delete;
    // A graphics control block with this delay in hundredths of a second.
    GifMaker& control(int delay);
    // Any other extension, with one data block.
    GifMaker& extension(int code, const Bytes& data);
    // Rows of `pixels` in picture order; an interlaced image is stored in pass order.
    GifMaker& image(int left, int top, int w, int h, const Bytes& pixels, bool interlace = false,
                    const Map& local = {});
    Bytes finish();

private:
    Bytes bytes_;
    GifFileType* gif_ = nullptr;
};

// One-image GIF of the given pixels over the whole screen.
Bytes simple_gif(int w, int h, const Map& map, const Bytes& pixels, bool interlace = false);

}  // namespace gifmk
