// Run-length codes for the benchmarks' own pictures, in the engine's format.
#pragma once

#include <cstdint>
#include <vector>

// One count; counts above 255 go on after a 255 and zero counts of the other
// kinds of the row's cycle (kinds: 2 for skip/run, 3 for skip/blend/solid).
inline void push_count(std::vector<uint8_t>& codes, int n, int kinds) {
    while (n > 255) {
        codes.push_back(255);
        codes.insert(codes.end(), size_t(kinds - 1), 0);
        n -= 255;
    }
    codes.push_back(uint8_t(n));
}

// Skip/run pairs from a picture's transparency, the four closing FF included.
template <typename Opaque>
void encode_pairs(int w, int h, Opaque opaque, std::vector<uint8_t>& codes, std::vector<uint16_t>& list) {
    for (int r = 0; r < h; ++r) {
        list.push_back(uint16_t(codes.size()));
        for (int c = 0; c < w;) {
            int s = c;
            while (c < w && !opaque(r * w + c)) ++c;
            push_count(codes, c - s, 2);
            if (c == w) break;
            s = c;
            while (c < w && opaque(r * w + c)) ++c;
            push_count(codes, c - s, 2);
        }
    }
    codes.insert(codes.end(), 4, 0xFF);
}
