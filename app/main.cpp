// The process entry: reads the desktop options, chooses the display and runs
// the program through WinMain.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ZAriz.h"
#include "game.h"
#include "platform/display.h"

namespace {

// Printed on stdout by --help, and on stderr after every message from usage_error.
const char* const USAGE =
    "usage: zariz [--scale N] [--fullscreen] [--headless] [--frames N] [--seed N]\n"
    "             [--screenshot FILE] [--hash] [--demo] [--help]\n"
    "  --scale N          window scale (integer 1..16; default: the largest that fits)\n"
    "  --fullscreen       start in desktop full screen (F11 or Alt+Return toggles)\n"
    "  --headless         no window; a virtual clock runs the frames as fast as possible\n"
    "  --frames N         leave cleanly after N frames\n"
    "  --seed N           seed the random numbers with N instead of the time\n"
    "  --screenshot FILE  write the last shown picture as PNG (.png) or BMP when the program ends\n"
    "  --hash             at the end, print 'hash' and the 64-bit FNV-1a (16 hex digits) of the\n"
    "                     last shown picture's bytes (RGB565, little-endian, row by row)\n"
    "  --demo             the game plays by itself\n"
    "  --help             show this text\n";

// Exit status 2 marks a bad command line, apart from 1, which main uses when the window cannot be
// opened or the picture cannot be written.
int usage_error(const std::string& message) {
    fprintf(stderr, "zariz: %s\n%s", message.c_str(), USAGE);
    return 2;
}

// Takes a whole decimal number from low to high. It refuses a null or empty text, trailing
// characters ("12x" leaves *end on 'x'), overflow (ERANGE) and values out of range; value is left
// unchanged on failure. As with strtol, leading blanks and a sign are allowed.
bool parse_number(const char* text, long low, long high, long& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtol sets errno only on failure, so a leftover value from earlier would refuse a good
    // number.
    errno = 0;
    long v = strtol(text, &end, 10);
    if (errno || *end || v < low || v > high) return false;
    value = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    zp::SdlOptions sdl;
    bool headless = false;
    // A frames value of 0 means no limit and a seed of -1 means none was given; the checks below
    // rely on both.
    long frames = 0, seed = -1;
    const char* screenshot = nullptr;
    bool hash = false;

    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        // Reads the option's value from the next argument and moves i past it, so the loop goes on
        // after the value; it returns false if no argument follows.
        auto value = [&](long low, long high, long& out) {
            if (i + 1 >= argc) return false;
            return parse_number(argv[++i], low, high, out);
        };
        if (arg == "--help" || arg == "-h") {
            fputs(USAGE, stdout);
            return 0;
        } else if (arg == "--scale") {
            long s;
            if (!value(1, 16, s)) return usage_error("--scale needs a whole number from 1 to 16");
            sdl.scale = int(s);
        } else if (arg == "--fullscreen") {
            sdl.fullscreen = true;
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--frames") {
            if (!value(1, INT_MAX, frames)) return usage_error("--frames needs a whole number of at least 1");
        } else if (arg == "--seed") {
            // The range keeps the later unsigned(seed) exact.
            if (!value(0, UINT_MAX, seed)) return usage_error("--seed needs a whole number from 0 to 4294967295");
        } else if (arg == "--screenshot") {
            // An empty name is refused here, and the name is checked no further.
            if (i + 1 >= argc || !*argv[i + 1]) return usage_error("--screenshot needs a file name");
            screenshot = argv[++i];
        } else if (arg == "--hash") {
            hash = true;
        } else if (arg == "--demo") {
            game::demo = true;
        } else {
            return usage_error("unknown option '" + arg + "'");
        }
    }

    // The scale and full-screen settings reach only the window path.
    if (headless) {
        zp::use_headless();
    } else if (!zp::use_sdl(sdl)) {
        fprintf(stderr, "zariz: cannot open a window (no display?); try --headless\n");
        return 1;
    }
    if (frames > 0) zp::set_frame_limit(unsigned(frames));
    if (seed >= 0) zp::set_seed(unsigned(seed));

    // The address of a static int serves as the instance handle; the other arguments are null and
    // zero.
    static int instance;
    int result = WinMain(reinterpret_cast<HINSTANCE>(&instance), nullptr, nullptr, 0);

    // This runs after WinMain returns, so the last shown picture is saved. A failed write sets the
    // status to 1 whatever the game returned.
    if (screenshot && !zp::save_picture(screenshot)) {
        fprintf(stderr, "zariz: could not write the picture to '%s'\n", screenshot);
        result = 1;
    }
    if (hash) {
        // Before the first paint the window is black.
        static const uint16_t black[240 * 320] = {};
        // With no picture shown, the zeroed 240 x 320 buffer is hashed, so a hash line is always
        // printed.
        const uint16_t* shown = zp::last_picture();
        printf("hash %016llx\n", static_cast<unsigned long long>(zp::picture_hash(shown ? shown : black)));
    }
    // This comes after the save and the hash, since both read the last picture.
    zp::shutdown();
    return result;
}
