// The process entry: reads the desktop options, chooses the display and runs
// the program through WinMain. Options live in one table, which --help, the
// manual page and the README show; a program adds its own through
// ProgramOptions.
#include "kz_main.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "ZAriz.h"
#include "display/audio.h"
#include "display/browser.h"
#include "display/display.h"
#include "display/headless.h"
#include "display/picture.h"
#include "display/sdl.h"
#include "kz_internal.h"
#include "program/audio_file.h"
#include "program/capture.h"
#include "program/keys.h"
#include "program/output_file.h"
#include "program/recorder.h"
#include "program/replay.h"
#include "program/saved_values.h"
#include "program/replay_window.h"
#include "program/signals.h"

namespace zp {
namespace {

// What the options set.
struct Settings {
    SdlOptions sdl;
    bool scale_given = false;
    bool headless = false;
    long long frames = 0;
    long long seed = -1;
    const char* screenshot = nullptr;
    const char* record = nullptr;
    const char* audio_out = nullptr;
    bool mute = false;
    bool no_pause = false;
    bool hash = false;
    const char* record_input = nullptr;
    const char* replay = nullptr;
    const char* verify = nullptr;
    bool timedemo = false;
    bool help = false;
    bool version = false;
};
Settings settings;

std::vector<ProgramHooks>& program_hooks() {
    static std::vector<ProgramHooks> hooks;
    return hooks;
}

bool ends_with(const char* name, const char* ending) {
    size_t n = strlen(name), k = strlen(ending);
    return n >= k && strcasecmp(name + n - k, ending) == 0;
}

#ifndef O_CLOEXEC
#define O_CLOEXEC 0  // Windows: a file is not handed to a child unasked
#endif

// Why a file cannot be written at `path`, or "" when it can. A file that is
// not there yet is made and removed again: only trying tells for sure. What
// is there must be a regular file (it is replaced by one, renamed over it): a
// FIFO or a device is refused. A symbolic link is followed; one to nothing is
// refused, as writing would replace the link rather than make what it names.
// `try_it`: also make the file if it is not there (a program's own file may
// be in a folder it makes itself: only what is there is checked).
std::string unwritable(const char* path, bool try_it) {
    struct stat st {};
#ifndef _WIN32
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode) && stat(path, &st) != 0)
        return "a symbolic link to a file that does not exist";
#endif
    if (stat(path, &st) == 0) {
        if (S_ISDIR(st.st_mode)) return strerror(EISDIR);
        if (!S_ISREG(st.st_mode)) return "not a regular file";
        return access(path, W_OK) == 0 ? std::string() : strerror(errno);
    }
    if (!try_it) return std::string();
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return strerror(errno);
    close(fd);
    unlink(path);
    return std::string();
}

// The same file for two names? Both there and one file, or the same name once
// the folders are resolved.
bool same_file(const char* a, const char* b) {
    if (!strcmp(a, b)) return true;
    struct stat sa {}, sb {};
    if (stat(a, &sa) == 0 && stat(b, &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#ifndef _WIN32
    const auto resolved = [](const char* path) {
        const char* slash = strrchr(path, '/');
        const std::string dir = slash ? std::string(path, size_t(slash - path + (slash == path))) : ".";
        char real[PATH_MAX];
        if (!realpath(dir.c_str(), real)) return std::string(path);
        return std::string(real) + "/" + (slash ? slash + 1 : path);
    };
    return resolved(a) == resolved(b);
#else
    return false;
#endif
}

// Writes what is left in stdout's buffer. False when stdout took less than
// all of it (a full disk, a closed pipe); the reason is then on stderr,
// except for a reader that went away, which ends the program quietly.
bool flush_stdout(const char* program) {
    if (fflush(stdout) == 0 && !ferror(stdout)) return true;
    if (errno != EPIPE) fprintf(stderr, "%s: cannot write to the standard output: %s\n", program, strerror(errno));
    return false;
}

// The program's display: headless when asked for, else the platform's window.
// False (with nothing opened) when no window can be had.
bool open_display(const char* program, bool headless, const SdlOptions& options) {
    if (headless) {
        use_headless();
#ifdef __EMSCRIPTEN__
        // In a page the run shares the browser's one thread: it gives the
        // page its turn at least every 40 ms.
        set_headless_yield(browser_yield, 40);
#endif
        return true;
    }
#ifdef __EMSCRIPTEN__
    (void)program;
    (void)options;
    return use_browser();
#else
    std::string why, note;
    if (!use_sdl(options, why, note)) return false;
    if (!note.empty()) fprintf(stderr, "%s: %s\n", program, note.c_str());
    use_window_keys(program);
    return true;
#endif
}

std::vector<Option>& program_options() {
    static std::vector<Option> options;
    return options;
}

std::string number(const char* text, long long low, long long high, long long& out, const char* complaint) {
    return parse_number(text, low, high, out) ? std::string() : complaint;
}

}  // namespace

// The manual page's options and the README's are written from this table too
// (tools/options_doc.h): an option's `manual` is its longer text there.
std::vector<Option> option_table() {
    Settings& s = settings;
    std::vector<Option> options = {
        {"--scale", "N", "window scale (integer 1..16; default: the largest that fits)",
         [&](const char* v) {
             long long n = 0;
             std::string e = number(v, 1, 16, n, "--scale needs a whole number from 1 to 16");
             s.sdl.scale = int(n);
             s.scale_given = true;
             return e;
         },
         "window scale, a whole number from 1 to 16; by default the largest that fits about 85 % of the "
         "display's height. A scale larger than the screen's usable area is reduced to the largest that "
         "fits, with a line saying so"},
        {"--fullscreen", nullptr, "start in desktop full screen (F11 or Alt+Return toggles)",
         [&](const char*) {
             s.sdl.fullscreen = true;
             return std::string();
         }},
        {"--headless", nullptr, "no window; a virtual clock runs the frames as fast as possible",
         [&](const char*) {
             s.headless = true;
             return std::string();
         },
         "no window: a virtual clock runs the frames as fast as the machine allows, each lasting its 25 "
         "virtual milliseconds; with `--seed` a run is repeatable. Needs `--frames` (nothing else would end it)"},
        {"--frames", "N", "leave cleanly after N frames",
         [&](const char* v) { return number(v, 1, INT_MAX, s.frames, "--frames needs a whole number of at least 1"); }},
        {"--seed", "N", "seed the random numbers with N instead of the time",
         [&](const char* v) {
             return number(v, 0, UINT_MAX, s.seed, "--seed needs a whole number from 0 to 4294967295");
         },
         "seed the random numbers with N (0 to 4294967295) instead of the time. The generator is the "
         "engine's own: a seed gives the same game on every platform"},
        {"--screenshot", "FILE", "write the last picture to FILE (.png or .bmp) when the program ends",
         [&](const char* v) {
             if (!*v) return std::string("--screenshot needs a file name");
             if (!ends_with(v, ".png") && !ends_with(v, ".bmp"))
                 return std::string("--screenshot needs a name ending in .png or .bmp");
             s.screenshot = v;
             return std::string();
         },
         nullptr, true},
        {"--record", "FILE.gif",
         "record the whole run as an animated GIF (exact up to 256 colours a\n"
         "frame; more are reduced by median cut)",
         [&](const char* v) {
             if (!*v || !ends_with(v, ".gif")) return std::string("--record needs a name ending in .gif");
             s.record = v;
             return std::string();
         },
         "record the whole run (also headless) as an animated GIF, streamed to the file. A frame of 256 "
         "colours or fewer is recorded exactly (a colour table per frame, only the changed rectangle "
         "written); a frame with more is reduced to 256 by giflib's median cut without dithering, and the "
         "line at the end says how many were. Delays alternate 2 and 3 centiseconds at 40 frames a second "
         "and add up to the run's length",
         true},
        {"--audio-out", "FILE.wav", "write the whole run's sound to FILE.wav (44,100 Hz 16-bit stereo)",
         [&](const char* v) {
             if (!*v || !ends_with(v, ".wav")) return std::string("--audio-out needs a name ending in .wav");
             s.audio_out = v;
             return std::string();
         },
         "write the whole run's sound (also headless) to FILE.wav: 16-bit stereo PCM at 44,100 Hz, the "
         "samples the mixer made, streamed to the file. The sound is written whether or not it is muted",
         true},
        {"--mute", nullptr, "start with the sound muted (M toggles it)",
         [&](const char*) {
             s.mute = true;
             return std::string();
         },
         "start with the sound muted; M toggles it in the window. Muted, the mixer runs on: the run's sound "
         "(`--audio-out`, `--hash`) is the same"},
        {"--no-pause", nullptr, "keep running while the window is minimised or without focus",
         [&](const char*) {
             s.no_pause = true;
             return std::string();
         }},
        {"--hash", nullptr,
         "at the end, print 'hash' and the 64-bit FNV-1a (16 hex digits) of the\n"
         "last shown picture's bytes (RGB565, little-endian, row by row), then\n"
         "'audio' and the same of every sample of the run's sound",
         [&](const char*) {
             s.hash = true;
             return std::string();
         }},
        {"--record-input", "FILE", "write the whole run's input to FILE as a replay (see --replay)",
         [&](const char* v) {
             if (!*v) return std::string("--record-input needs a file name");
             s.record_input = v;
             return std::string();
         },
         "write the whole run's input to FILE as a replay: what entered each frame, the seed, the score and "
         "the fingerprints of the last picture and of the sound (docs/REPLAY.md). Every round of the game is "
         "also kept on its own in the replays folder beside the best score",
         true},
        {"--replay", "FILE",
         "play the replay FILE: in the window Space pauses, Left/Right seek\n"
         "10 s, + and - change the speed; --headless prints its score, hashes\n"
         "and frames",
         [&](const char* v) {
             if (!*v) return std::string("--replay needs a file name");
             s.replay = v;
             return std::string();
         },
         "play the replay FILE. In the window Space pauses, Right and Left seek 10 seconds forward and back, "
         "+ and - change the speed from 1/4x to 8x, and the title says the frame. With `--headless` it runs as "
         "fast as the machine allows and prints the score, the hashes of the last picture and of the sound, "
         "and the frames played; with `--record` it becomes a GIF"},
        {"--verify", "FILE",
         "play the replay FILE headless: exit 0 when it comes to the score\n"
         "and hashes it claims, 1 (with what differs) when not, 2 unreadable",
         [&](const char* v) {
             if (!*v) return std::string("--verify needs a file name");
             s.verify = v;
             return std::string();
         },
         "play the replay FILE headless and check it: exit status 0 when it comes to the score, the picture "
         "and the sound it claims, 1 with one line saying what differs when it does not, 2 when the file "
         "cannot be read (not a replay, cut short, corrupt, another format version or another program)"},
        {"--timedemo", nullptr, "with --replay: play it headless as fast as possible and print\n"
         "frames per second",
         [&](const char*) {
             s.timedemo = true;
             return std::string();
         }},
    };
    options.insert(options.end(), program_options().begin(), program_options().end());
    options.push_back({"--version", nullptr, "print the name and version", [&](const char*) {
                           s.version = true;
                           return std::string();
                       }});
    options.push_back({"--help", nullptr, "show this text",
                       [&](const char*) {
                           s.help = true;
                           return std::string();
                       },
                       "print the usage: every option with a short note, then the keys"});
    return options;
}

// The options as --help lists them under its synopsis: one a line (or more),
// the help from column HELP_COLUMN.
std::string options_help(const std::vector<Option>& options) {
    std::string text;
    for (const Option& o : options) {
        std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
        left.resize(std::max<size_t>(left.size() + 1, HELP_COLUMN), ' ');
        text += left;
        for (const char* c = o.help; *c; c++)
            text += *c == '\n' ? "\n" + std::string(HELP_COLUMN, ' ') : std::string(1, *c);
        text += "\n";
    }
    return text;
}

namespace {

std::string usage(const char* program, const std::vector<Option>& options) {
    std::string text = std::string("usage: ") + program;
    const std::string indent(text.size(), ' ');
    size_t line_start = 0;
    for (const Option& o : options) {
        std::string item = std::string(" [") + o.name + (o.value ? std::string(" ") + o.value : "") + "]";
        if (text.size() - line_start + item.size() > 80) {
            text += "\n" + indent;
            line_start = text.size() - indent.size();
        }
        text += item;
    }
    return text + "\n" + options_help(options);
}

}  // namespace

ProgramOptions::ProgramOptions(std::initializer_list<Option> options) {
    program_options().insert(program_options().end(), options.begin(), options.end());
}

ProgramHooks::ProgramHooks(std::function<void()> before, std::function<void()> starting, std::function<bool()> ending)
    : before_display(std::move(before)), start(std::move(starting)), end(std::move(ending)) {
    program_hooks().push_back(*this);
}

bool parse_number(const char* text, long long low, long long high, long long& value) {
    if (!text) return false;
    // Digits only, with a '-' before them where a negative number is allowed:
    // no spaces, no '+', nothing after.
    const char* digits = text[0] == '-' && low < 0 ? text + 1 : text;
    if (!*digits) return false;
    for (const char* c = digits; *c; c++)
        if (*c < '0' || *c > '9') return false;
    char* end = nullptr;
    errno = 0;
    long long v = strtoll(text, &end, 10);
    if (errno || *end || v < low || v > high) return false;
    value = v;
    return true;
}

}  // namespace zp

// Built with ZARIZ_NO_MAIN, for the options' documentation, the file gives
// its option table alone.
#ifndef ZARIZ_NO_MAIN
int main(int argc, char** argv) {
#ifdef _WIN32
    const char* separators = "/\\";
#else
    const char* separators = "/";
#endif
    zp::ignore_broken_pipes();
    const char* program = "zariz";
    if (argc > 0) {
        program = argv[0];
        for (const char* c = argv[0]; *c; c++)
            if (strchr(separators, *c)) program = c + 1;
    }
    const std::vector<zp::Option> options = zp::option_table();
    const auto fail = [&](const std::string& message) {
        // One line: what is wrong, and where the options are listed.
        fprintf(stderr, "%s: %s (%s --help lists the options)\n", program, message.c_str(), program);
        return 2;
    };

    const auto find = [&](const char* name) -> const zp::Option* {
        if (!strcmp(name, "-h")) name = "--help";
        for (const zp::Option& o : options)
            if (!strcmp(o.name, name)) return &o;
        return nullptr;
    };
    // The files the run will write, with the option that names each.
    std::vector<std::pair<const char*, const char*>> outputs;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        // --name=value as well as --name value.
        std::string name = arg;
        const char* given = nullptr;
        if (const char* eq = strchr(arg, '='); eq && !strncmp(arg, "--", 2)) {
            name.assign(arg, size_t(eq - arg));
            given = eq + 1;
        }
        const zp::Option* option = find(name.c_str());
        if (!option) return fail("unknown option '" + zp::printable(name) + "'");
        if (given && !option->value) return fail(name + " takes no value");
        const char* value = given;
        if (option->value && !given) {
            // A missing value is refused as an empty one; so is the next
            // option's name (`--best-file --hash` makes no file "--hash").
            value = i + 1 < argc ? argv[++i] : "";
            if (find(value))
                return fail(std::string(option->name) + " needs a value before the next option '" + value + "'");
        }
        std::string refused = option->apply(value);
        if (!refused.empty()) return fail(refused);
        if (option->output && value) outputs.push_back({option->name, value});
        if (zp::settings.help) {
            // The keys after the options.
            fputs((zp::usage(program, options) + zp::keys_usage()).c_str(), stdout);
            return zp::flush_stdout(program) ? 0 : 1;
        }
        if (zp::settings.version) {
            // A game that names itself (kz_game.h) gives its own name and version.
            if (!zp::game_name().empty())
                printf("%s %s\n", zp::game_name().c_str(), zp::game_version().c_str());
            else
                printf("%s %s\n", program, ZARIZ_VERSION);
            return zp::flush_stdout(program) ? 0 : 1;
        }
    }

    zp::Settings& s = zp::settings;
    // A replay brings its own frames, seed and input.
    const char* replay_file = s.replay ? s.replay : s.verify;
    if (s.replay && s.verify) return fail("--replay and --verify each play a replay: give one");
    if (s.timedemo && !s.replay) return fail("--timedemo needs --replay FILE");
    if (replay_file && (s.frames || s.seed >= 0 || s.record_input))
        return fail(std::string(s.frames ? "--frames" : s.seed >= 0 ? "--seed" : "--record-input") +
                    " does not go with a replay: it brings its own frames, seed and input");
    if (s.verify || s.timedemo) s.headless = true;
    if (s.replay && s.headless && !s.timedemo) s.hash = true;
    // A headless run has no window to close: only the frame limit ends it.
    if (s.headless && s.frames == 0 && !replay_file)
        return fail("--headless needs --frames N (nothing else would end the run)");
    // Nor a window to scale or fill the screen with.
    if (s.headless && (s.scale_given || s.sdl.fullscreen))
        return fail(std::string(s.scale_given ? "--scale" : "--fullscreen") + " needs a window; --headless has none");
    // Files asked for are checked now, not after a whole run: each can be
    // written, and no two options name the same one.
    for (size_t k = 0; k < outputs.size(); k++) {
        const auto [name, file] = outputs[k];
        for (size_t j = 0; j < k; j++)
            if (zp::same_file(outputs[j].second, file)) {
                fprintf(stderr, "%s: %s and %s name the same file '%s'\n", program, outputs[j].first, name,
                        zp::printable(file).c_str());
                return 2;
            }
        // The entry's own files are tried; a program's own (the best score)
        // may lie in a folder it makes itself.
        std::string why = zp::unwritable(
            file, file == s.screenshot || file == s.record || file == s.audio_out || file == s.record_input);
        if (!why.empty()) {
            fprintf(stderr, "%s: cannot write '%s': %s\n", program, zp::printable(file).c_str(), why.c_str());
            return 2;
        }
    }
    {
        // A replay names the program that made it: the game's name, else the
        // executable's (which also names the folder of its saved values).
        std::string name = program;
        if (zp::ends_with(program, ".exe")) name.resize(name.size() - 4);
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        zp::set_default_game_name(name);
        if (!zp::game_name().empty()) name = zp::game_name();
        zp::set_replay_hooks(name.c_str(), nullptr, nullptr);
        // A game's saved values are the player's: a headless run or a
        // replay's keeps its own for the run only.
        zp::set_save_backend(s.headless || replay_file ? zp::SaveBackend{} : zp::file_save_backend());
    }
    for (const zp::ProgramHooks& h : zp::program_hooks())
        if (h.before_display) h.before_display();
    zp::Replay replay;
    if (replay_file) {
        std::string why;
        if (!zp::read_replay_file(replay_file, replay, why)) {
            fprintf(stderr, "%s: cannot play '%s': %s\n", program, zp::printable(replay_file).c_str(), why.c_str());
            return 2;
        }
        if (replay.head.program != zp::replay_program().name) {
            fprintf(stderr, "%s: cannot play '%s': a replay of %s, not of %s\n", program,
                    zp::printable(replay_file).c_str(), replay.head.program.c_str(),
                    zp::replay_program().name.c_str());
            return 2;
        }
    }
    zp::catch_stop_signals();
    if (!zp::open_display(program, s.headless, s.sdl)) {
        fprintf(stderr, "%s: cannot open a window (no display?); try --headless\n", program);
        return 1;
    }
    if (s.frames > 0) zp::set_frame_limit(unsigned(s.frames));
    // The seed is fixed before the run, so that its replay can name it.
    if (replay_file) {
        zp::set_seed(replay.head.seed);
        zp::start_playback(replay);
    } else {
        const unsigned seed = s.seed >= 0 ? unsigned(s.seed) : unsigned(time(nullptr));
        zp::set_seed(seed);
        zp::start_input_recording(seed);
    }
    zp::set_pause_enabled(!s.no_pause);
    zp::set_audio_complaint([program](const std::string& why) {
        fprintf(stderr, "%s: %s\n", program, why.c_str());
    });
    if (s.mute) KZ_MuteSound(1);
    std::string error;
    const auto recording_stopped = [program](const std::string& why) {
        fprintf(stderr, "%s: recording to '%s' stopped: %s (the file is removed; the run goes on)\n", program,
                zp::printable(zp::recording_summary().path).c_str(), why.c_str());
    };
    if (s.audio_out && !zp::start_audio_file(s.audio_out, error)) {
        fprintf(stderr, "%s: cannot write '%s': %s\n", program, zp::printable(s.audio_out).c_str(), error.c_str());
        zp::shutdown();
        return 2;
    }
    if (s.record && !zp::start_recording(s.record, error, recording_stopped)) {
        fprintf(stderr, "%s: cannot write '%s': %s\n", program, zp::printable(s.record).c_str(), error.c_str());
        zp::discard_audio_file();
        zp::shutdown();
        return 2;
    }
    for (const zp::ProgramHooks& h : zp::program_hooks())
        if (h.start) h.start();

    static int instance;
    const auto began = std::chrono::steady_clock::now();
    const auto run = [] { return WinMain(reinterpret_cast<HINSTANCE>(&instance), nullptr, nullptr, 0); };
    int result = replay_file && !s.headless ? zp::play_replay_window(program, replay, run) : run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    // The one way out, whatever ended the run: what was asked for is written.
    if (zp::recording()) {
        zp::RecordingSummary r = zp::recording_summary();
        if (zp::stop_recording(error)) {
            r = zp::recording_summary();
            printf("%s: recorded %u frames to %s", program, r.frames, zp::printable(r.path).c_str());
            if (r.quantised) printf(" (%u with more than 256 colours, reduced by median cut)", r.quantised);
            printf("\n");
        } else {
            fprintf(stderr, "%s: could not write the recording '%s': %s\n", program,
                    zp::printable(r.path).c_str(), error.c_str());
            result = 1;
        }
    } else if (!zp::recording_failed().empty()) {
        result = 1;  // said when it stopped
    }
    if (s.audio_out) {
        uint64_t frames = 0;
        if (zp::stop_audio_file(frames, error)) {
            printf("%s: wrote %.2f s of sound to %s\n", program, double(frames) / KZ_AUDIO_RATE,
                   zp::printable(s.audio_out).c_str());
        } else {
            fprintf(stderr, "%s: could not write the sound to '%s': %s\n", program,
                    zp::printable(s.audio_out).c_str(), error.c_str());
            result = 1;
        }
    }
    if (s.screenshot && !zp::save_picture(s.screenshot, &error)) {
        fprintf(stderr, "%s: could not write the picture to '%s': %s\n", program,
                zp::printable(s.screenshot).c_str(), error.c_str());
        result = 1;
    }
    for (const zp::ProgramHooks& h : zp::program_hooks())
        if (h.end && !h.end()) result = 1;
    if (s.record_input) {
        zp::Replay made;
        std::vector<uint8_t> bytes;
        if (!zp::recorded_replay(made, true)) {
            fprintf(stderr, "%s: no replay to write to '%s' (no frame was recorded)\n", program,
                    zp::printable(s.record_input).c_str());
            result = 1;
        } else if (!zp::write_replay(made, bytes, error) ||
                   !zp::write_output_file(s.record_input, bytes.data(), bytes.size(), error)) {
            fprintf(stderr, "%s: could not write the replay '%s': %s\n", program,
                    zp::printable(s.record_input).c_str(), error.c_str());
            result = 1;
        } else {
            printf("%s: replay of %u frames written to %s (%zu bytes)\n", program, made.head.frames,
                   zp::printable(s.record_input).c_str(), bytes.size());
        }
    }
    if (replay_file) {
        static const uint16_t black[KZ_SCREEN_W * KZ_SCREEN_H] = {};
        const uint16_t* shown = zp::last_picture();
        const zp::ReplayOutcome got{zp::picture_hash(shown ? shown : black), zp::audio_hash()};
        const zp::ReplayProgram& me = zp::replay_program();
        const bool has_score = me.score != nullptr;
        const int64_t score = has_score ? me.score() : 0;
        const uint32_t frames = zp::playback_played();
        const std::string differs = zp::replay_difference(replay, has_score, score, got, frames);
        if (s.timedemo) {
            printf("timedemo: %u frames in %.3f s, %.0f frames per second\n", frames, seconds,
                   seconds > 0 ? frames / seconds : 0.0);
        } else if (s.verify) {
            if (differs.empty()) {
                printf("verified: %u frames", frames);
                if (has_score) printf(", score %lld", static_cast<long long>(score));
                printf("\n");
            } else {
                fprintf(stderr, "%s: '%s' does not verify: %s\n", program, zp::printable(s.verify).c_str(),
                        differs.c_str());
                if (result == 0) result = 1;
            }
        } else if (s.headless) {
            if (has_score) printf("score %lld\n", static_cast<long long>(score));
            printf("frames %u\n", frames);
            if (!differs.empty()) printf("differs: %s\n", differs.c_str());
        }
        zp::stop_playback();
    }
    if (s.hash) {
        // Before the first paint the window is black.
        static const uint16_t black[KZ_SCREEN_W * KZ_SCREEN_H] = {};
        const uint16_t* shown = zp::last_picture();
        printf("hash %016llx\n", static_cast<unsigned long long>(zp::picture_hash(shown ? shown : black)));
        printf("audio %016llx\n", static_cast<unsigned long long>(zp::audio_hash()));
    }
    if (!zp::flush_stdout(program) && result == 0) result = 1;
    zp::shutdown();
    // Stopped by a signal: say so in the exit status, as the shell does.
    if (const int signal = zp::stop_signal()) result = 128 + signal;
    return result;
}
#endif
