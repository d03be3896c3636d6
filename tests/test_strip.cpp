// The strip's painting: every note whole in the room it is given, below the
// picture in one row over the hint, in a narrow column one note under another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/strip.h"

namespace {

using zp::StripNotes;
using zp::StripPicture;

const std::vector<std::string> HINT = {"hold the button and drag", "lead balls into squares", "red button quits"};

int ink(const StripPicture& p) {
    int n = 0;
    for (uint16_t c : p.pixels) n += c != 0;
    return n;
}

// The columns and rows that hold ink: [left, right) x [top, bottom).
struct Box {
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
};
Box box(const StripPicture& p) {
    Box b;
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++)
            if (p.pixels[size_t(y * p.w + x)]) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x + 1);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

StripNotes notes(int64_t best, int64_t last, bool paused, bool hint) {
    StripNotes n;
    n.best = best;
    n.last = last;
    n.paused = paused;
    if (hint) n.hint = HINT;
    return n;
}

TEST(Strip, NothingToSayPaintsNothing) {
    EXPECT_EQ(zp::paint_strip_notes(notes(-1, -1, false, false), 240, zp::STRIP_HEIGHT).w, 0);
    EXPECT_EQ(zp::paint_strip_notes(notes(40, -1, false, false), 8, zp::STRIP_HEIGHT).w, 0) << "no room";
}

// Below the picture the notes keep their places whatever else shows: the
// best on the left, "paused" in the middle, the last round on the right, the
// hint under them; the strip's height holds all of it, scores of many digits
// too, and nothing overlaps (the ink of the whole is the ink of its parts).
TEST(Strip, BelowThePictureEveryNoteHasItsPlace) {
    const int W = 240, H = zp::STRIP_HEIGHT;
    for (int64_t score : {int64_t(0), int64_t(4040), int64_t(9999999)}) {
        SCOPED_TRACE(score);
        const StripPicture best = zp::paint_strip_notes(notes(score, -1, false, false), W, H);
        const StripPicture last = zp::paint_strip_notes(notes(-1, score, false, false), W, H);
        const StripPicture paused = zp::paint_strip_notes(notes(-1, -1, true, false), W, H);
        const StripPicture hint = zp::paint_strip_notes(notes(-1, -1, false, true), W, 200);
        const StripPicture all = zp::paint_strip_notes(notes(score, score, true, true), W, H);
        ASSERT_EQ(all.w, W);
        EXPECT_LE(all.h, H);
        EXPECT_LT(box(best).right, W / 2);
        EXPECT_GT(box(last).left, W / 2);
        EXPECT_NEAR((box(paused).left + box(paused).right) / 2.0, W / 2.0, 1.0);
        EXPECT_NEAR((box(hint).left + box(hint).right) / 2.0, W / 2.0, 1.0);
        EXPECT_LE(hint.h, H) << "the hint fits the strip";
        EXPECT_EQ(ink(all), ink(best) + ink(last) + ink(paused) + ink(hint));
        EXPECT_GE(box(all).left, 2);
        EXPECT_LE(box(all).right, W - 2);
        // The notes' row is the same with or without the hint under it.
        for (int y = 0; y < box(best).bottom; y++)
            for (int x = 0; x < W; x++) {
                const size_t at = size_t(y * W + x);
                const uint16_t alone = best.pixels[at] | last.pixels[at] | paused.pixels[at];
                ASSERT_EQ(all.pixels[at], alone) << x << ", " << y;
            }
    }
}

// In a full screen's letterbox the room is a narrow column: each note on its
// own lines, the hint's phrases wrapped at words, nothing cut at the edge.
TEST(Strip, InANarrowColumnNothingIsCut) {
    for (int width : {72, 100, 150}) {
        SCOPED_TRACE(width);
        const StripNotes n = notes(123456, 789, true, true);
        const StripPicture p = zp::paint_strip_notes(n, width, 320);
        ASSERT_EQ(p.w, width);
        const Box b = box(p);
        EXPECT_LE(b.right, width - 2);
        int parts = 0;
        for (const StripNotes& one : {notes(123456, -1, false, false), notes(-1, 789, false, false),
                                      notes(-1, -1, true, false), notes(-1, -1, false, true)})
            parts += ink(zp::paint_strip_notes(one, width, 320));
        EXPECT_EQ(ink(p), parts) << "every letter of every note is there";
        EXPECT_GT(p.h, 4 * 9) << "one note under another";
    }
}

}  // namespace
