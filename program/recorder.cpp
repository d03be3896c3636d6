/*
 * Streams the display's pictures into an animated GIF through giflib and an OutputFile. Each
 * picture waits as pending_ until the next arrives, because only then is its delay known.
 * write_pending turns the two times into centiseconds. put_frame then writes only the rectangle
 * that differs from shown_, the picture a viewer already has, with an exact palette for 256
 * colours or fewer and a median-cut one above that. Every failure goes through failed, which
 * closes giflib and removes the temporary file. Below it, one global recorder is fed by the
 * picture observer between start_recording and stop_recording.
 */
#include "program/recorder.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "display/display.h"
#include "display/picture.h"

namespace zp {
namespace {

constexpr int W = KZ_SCREEN_W;
constexpr int H = KZ_SCREEN_H;


}  // namespace

// index_ has one entry per RGB565 value and used_ one bit per value, 64 to a word. Both are sized
// once here, so frames allocate nothing.
GifRecorder::GifRecorder()
    : pending_(W * H), shown_(W * H), index_(65536), used_(65536 / 64), line_(W) {}

GifRecorder::~GifRecorder() { close(); }

bool GifRecorder::failed(const char* what) {
    // errno is cleared before each group of giflib calls that can fail, so a non-zero value
    // belongs to that write; otherwise a generic reason is used.
    error_ = std::string(what) + ": " + (errno ? strerror(errno) : "write error");
    if (gif_) {
        int err = 0;
        EGifCloseFile(gif_, &err);
        gif_ = nullptr;
    }
    // Removes the temporary file, so a failed recording leaves nothing under either name.
    file_.discard();
    return false;
}

bool GifRecorder::open(const std::string& path) {
    close();
    path_ = path;
    error_.clear();
    have_pending_ = have_shown_ = false;
    written_ = quantised_ = 0;
    if (!file_.open(path, error_)) return false;
    // giflib closes the descriptor it is given: it gets a copy, and the file
    // keeps its own for the sync before the rename.
    int fd = dup(file_.fd());
    if (fd < 0) {
        error_ = strerror(errno);
        file_.discard();
        return false;
    }
    int err = 0;
    gif_ = EGifOpenFileHandle(fd, &err);
    if (!gif_) {
        ::close(fd);
        file_.discard();
        error_ = GifErrorString(err);
        return false;
    }
    // Asks giflib for the GIF89 form, which the extension blocks written next belong to.
    EGifSetGifVersion(gif_, true);
    errno = 0;
    // No global colour map is written; every frame carries its own local palette.
    if (EGifPutScreenDesc(gif_, W, H, 8, 0, nullptr) == GIF_ERROR) return failed("writing the header");
    // Loop for ever, as viewers expect of a recording.
    static const uint8_t app[11] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const uint8_t loop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof app, app) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof loop, loop) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR)
        return failed("writing the header");
    return true;
}

bool GifRecorder::frame(const uint16_t* pixels, uint32_t ms) {
    if (!gif_) return false;
    if (!have_pending_) {
        // The first frame of a recording fixes its zero time, and every later delay is measured
        // from it.
        if (!have_shown_) start_ms_ = ms;
    } else if (!write_pending(ms)) {
        return false;
    }
    // The picture is copied because the caller's buffer may change before the next frame arrives.
    memcpy(pending_.data(), pixels, sizeof(uint16_t) * W * H);
    pending_ms_ = ms;
    have_pending_ = true;
    return true;
}

// Delays are whole centiseconds: each frame lasts from its start to the next
// one's, both rounded down on the recording's own clock, so the delays add up
// to the run's length (25 ms frames alternate 2 and 3).
bool GifRecorder::write_pending(uint32_t end_ms) {
    // Times are taken from start_ms_ before rounding down. With start 1000, a frame at 1016 and
    // the next at 1033: from is 1 and to is 3, giving 2 centiseconds.
    uint32_t from = (pending_ms_ - start_ms_) / 10, to = (end_ms - start_ms_) / 10;
    // Kept for close(), which gives the last frame this same length.
    last_length_ms_ = end_ms - pending_ms_;
    have_pending_ = false;
    // Shown for less than a centisecond: the next frame takes its place.
    if (to == from) return true;
    // GIF delays are 16-bit, so a longer pause is capped at 65535 centiseconds.
    return put_frame(std::min<uint32_t>(to - from, 65535));
}

bool GifRecorder::put_frame(unsigned delay_cs) {
    const uint16_t* p = pending_.data();
    // Only the rectangle that changed is written; the rest stays from before.
    int x0 = 0, y0 = 0, x1 = W, y1 = H;
    if (have_shown_) {
        // Starts as an inverted, empty box that each differing row widens.
        x0 = W, y0 = H, x1 = 0, y1 = 0;
        for (int y = 0; y < H; y++) {
            const uint16_t* a = p + y * W;
            const uint16_t* b = shown_.data() + y * W;
            if (!memcmp(a, b, sizeof(uint16_t) * W)) continue;
            // The row is known to differ, so both scans stop inside it: l at the first differing
            // pixel and r one past the last.
            int l = 0, r = W;
            while (a[l] == b[l]) l++;
            while (a[r - 1] == b[r - 1]) r--;
            x0 = std::min(x0, l);
            x1 = std::max(x1, r);
            y0 = std::min(y0, y);
            // Rows are visited downwards, so the last differing row sets the bottom edge.
            y1 = y + 1;
        }
        if (x0 >= x1) x0 = 0, y0 = 0, x1 = 1, y1 = 1;  // nothing changed: one pixel keeps the frame
    }
    const int w = x1 - x0, h = y1 - y0;

    colours_.clear();
    // Counting stops at 257 distinct colours: one more than a palette holds is enough to decide on
    // quantising.
    for (int y = y0; y < y1 && colours_.size() <= 256; y++)
        for (int x = x0; x < x1; x++) {
            uint16_t c = p[y * W + x];
            uint64_t bit = uint64_t(1) << (c & 63);
            if (used_[c >> 6] & bit) continue;
            used_[c >> 6] |= bit;
            colours_.push_back(c);
            if (colours_.size() > 256) break;
        }
    // Only the bits just set are cleared. This leaves used_ all zero for the next frame at a cost
    // set by the colours found, not by the table's size.
    for (uint16_t c : colours_) used_[c >> 6] = 0;

    GifColorType palette[256];
    int count;
    std::vector<uint8_t> quantised;
    if (colours_.size() <= 256) {
        count = int(colours_.size());
        for (int i = 0; i < count; i++) {
            uint16_t c = colours_[size_t(i)];
            // Entries of index_ for colours outside this frame hold earlier values, but only this
            // frame's colours are looked up.
            index_[c] = uint8_t(i);
            const Rgb888 rgb = rgb888(c);
            palette[i] = {rgb.r, rgb.g, rgb.b};
        }
    } else {
        // More than 256 colours: giflib's median cut, without dithering.
        red_.resize(size_t(w) * size_t(h));
        green_.resize(red_.size());
        blue_.resize(red_.size());
        quantised.resize(red_.size());
        size_t k = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++, k++) {
                const Rgb888 rgb = rgb888(p[y * W + x]);
                red_[k] = rgb.r;
                green_[k] = rgb.g;
                blue_[k] = rgb.b;
            }
        count = 256;
        if (GifQuantizeBuffer(unsigned(w), unsigned(h), &count, red_.data(), green_.data(), blue_.data(),
                              quantised.data(), palette) == GIF_ERROR) {
            // giflib's failure leaves no errno, so one is set for the message failed builds.
            errno = ENOMEM;
            return failed("reducing the colours");
        }
        quantised_++;
    }
    // A GIF colour map must have a power-of-two size. For example, 5 colours give bits 3 and a map
    // of 8 with the last 3 black; since bits starts at 1, a single colour gets a map of 2.
    int bits = 1;
    while ((1 << bits) < count) bits++;
    for (int i = count; i < (1 << bits); i++) palette[i] = {0, 0, 0};
    ColorMapObject* map = GifMakeMapObject(1 << bits, palette);
    if (!map) {
        errno = ENOMEM;
        return failed("writing a frame");
    }

    GraphicsControlBlock gcb{};
    // With no disposal, each frame's pixels stay on screen, so the next frame's rectangle is drawn
    // over the whole earlier picture.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.DelayTime = int(delay_cs);
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    errno = 0;
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, ext) != GIF_ERROR &&
              EGifPutImageDesc(gif_, x0, y0, w, h, false, map) != GIF_ERROR;
    GifFreeMapObject(map);
    for (int y = y0; ok && y < y1; y++) {
        GifPixelType* row;
        if (!quantised.empty()) {
            // Quantised pixels are already palette indices, laid out row by row within the
            // rectangle.
            row = quantised.data() + size_t(y - y0) * size_t(w);
        } else {
            for (int x = x0; x < x1; x++) line_[size_t(x - x0)] = index_[p[y * W + x]];
            row = line_.data();
        }
        ok = EGifPutLine(gif_, row, w) != GIF_ERROR;
    }
    if (!ok) return failed("writing a frame");
    // What the viewer now shows.
    for (int y = y0; y < y1; y++) memcpy(&shown_[size_t(y * W + x0)], p + y * W + x0, sizeof(uint16_t) * size_t(w));
    have_shown_ = true;
    written_++;
    return true;
}

bool GifRecorder::close() {
    // Nothing is open: the result is true unless an earlier failure left its reason in error_.
    if (!gif_) return error_.empty();
    bool ok = true;
    if (have_pending_) {
        // The last frame lasts as long as the one before it (one frame period).
        uint32_t length = last_length_ms_ ? last_length_ms_ : 25;
        ok = write_pending(pending_ms_ + length);
    }
    // write_pending may have failed through failed(), which has already closed giflib and
    // discarded the file.
    if (!gif_) return false;  // failed() removed the file
    int err = 0;
    errno = 0;
    // A close error is recorded only when nothing failed before, so the first reason is the one
    // kept.
    if (EGifCloseFile(gif_, &err) == GIF_ERROR && ok) {
        error_ = std::string("finishing the file: ") + (errno ? strerror(errno) : GifErrorString(err));
        ok = false;
    }
    gif_ = nullptr;
    std::string why;
    if (!ok) {
        file_.discard();
    } else if (!file_.commit(why)) {
        error_ = "finishing the file: " + why;
        ok = false;
    }
    return ok;
}

namespace {

// At most one program recording exists; it is owned here and dropped when stopped or when a write
// fails.
std::unique_ptr<GifRecorder> g_recorder;
RecordingSummary g_last_recording;
// Why the last recording ended during the run; cleared only when a new recording starts.
std::string g_failed;

RecordingSummary summary_of(const GifRecorder& r) { return {r.path(), r.frames_written(), r.frames_quantised()}; }

}  // namespace

bool start_recording(const std::string& path, std::string& error,
                     std::function<void(const std::string& error)> failed) {
    auto rec = std::make_unique<GifRecorder>();
    if (!rec->open(path)) {
        error = rec->error();
        return false;
    }
    // The new file is opened before the running recording is stopped, so a recording that cannot
    // start leaves the running one untouched.
    std::string ignored;
    stop_recording(ignored);
    g_failed.clear();
    g_recorder = std::move(rec);
    // The observer receives every shown picture; a false result from frame() means the recorder
    // has already removed its file.
    set_picture_observer([failed](const uint16_t* pixels, uint32_t ms) {
        if (!g_recorder || g_recorder->frame(pixels, ms)) return;
        // The file is gone already; the run goes on without a recording.
        g_failed = g_recorder->error();
        // The summary is saved before the recorder is destroyed, so recording_summary can still
        // give its path and frame counts.
        g_last_recording = summary_of(*g_recorder);
        g_recorder.reset();
        if (failed) failed(g_failed);
    });
    return true;
}

const std::string& recording_failed() { return g_failed; }

bool stop_recording(std::string& error) {
    set_picture_observer(nullptr);
    // With no recorder, the result tells whether the last recording ended by a failure during the
    // run; the reason stays until a new recording starts.
    if (!g_recorder) {
        if (g_failed.empty()) return true;
        error = g_failed;
        return false;
    }
    bool ok = g_recorder->close();
    if (!ok) error = g_recorder->error();
    g_last_recording = summary_of(*g_recorder);
    g_recorder.reset();
    return ok;
}

bool recording() { return g_recorder != nullptr; }

RecordingSummary recording_summary() {
    if (g_recorder) return summary_of(*g_recorder);
    return g_last_recording;
}

}  // namespace zp
