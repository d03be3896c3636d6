/*
 * Handles the program's own keys on a window and describes every key a player has. use_window_keys
 * installs a handler that passes each key to window_key. F12 saves the picture as a PNG through
 * save_picture. F9 starts or stops the GIF recording through the recorder. M flips the sound's
 * mute and tells the listener given to set_mute_listener. Any other key returns false. Files are
 * named by file_for after the game's own name, else the program's. key_table holds the grouped
 * keys that keys_usage lays out in two columns for --help.
 */
#include "program/keys.h"

#include <cstdio>
#include <string>

#include "display/events.h"
#include "kz_gamehost.h"
#include "kz_sound.h"
#include "program/capture.h"
#include "program/output_file.h"
#include "program/recorder.h"

namespace zp {
namespace {

// Pictures and recordings are named after the game (the one it names
// itself, else the program's file).
std::string file_for(const char* program, const char* extension) {
    // Only a reference is kept; when the game gives no name of its own, the program name the
    // caller passed is used instead.
    const std::string& game = effective_game_name();
    return timestamped_file(game.empty() ? program : game.c_str(), extension);
}

void screenshot(const char* program) {
    // why stays empty unless save_picture fails, and is then printed after the name.
    std::string name = file_for(program, ".png"), why;
    if (save_picture(name.c_str(), &why))
        printf("%s: picture saved to %s\n", program, printable(name).c_str());
    else
        fprintf(stderr, "%s: could not write the picture to '%s': %s\n", program, printable(name).c_str(),
                why.c_str());
    // Flushed so the message reaches a piped or redirected stdout at once rather than when the
    // buffer fills or the program ends.
    fflush(stdout);
}

void toggle_recording(const char* program) {
    std::string error;
    if (recording()) {
        // The path is taken before stopping because stop_recording destroys the recorder. The
        // frame count is asked again afterwards, when recording_summary answers from the summary
        // stop_recording kept.
        RecordingSummary r = recording_summary();
        if (stop_recording(error))
            printf("%s: recording saved to %s (%u frames)\n", program, printable(r.path).c_str(),
                   recording_summary().frames);
        else
            fprintf(stderr, "%s: recording to '%s' failed: %s\n", program, printable(r.path).c_str(), error.c_str());
    } else {
        std::string name = file_for(program, ".gif");
        // Captured by value because start_recording keeps this callback in the picture observer
        // and may call it long after this function returns; program is only a pointer, so its text
        // must outlive the recording.
        const auto failed = [program, name](const std::string& why) {
            fprintf(stderr, "%s: recording to '%s' stopped: %s (the file is removed)\n", program,
                    printable(name).c_str(), why.c_str());
        };
        if (start_recording(name, error, failed))
            printf("%s: recording to %s (F9 stops)\n", program, printable(name).c_str());
        else
            fprintf(stderr, "%s: cannot record to '%s': %s\n", program, printable(name).c_str(), error.c_str());
    }
    fflush(stdout);
}

// Called after each mute toggle with the new state; empty until set_mute_listener gives one, and
// then M only toggles.
std::function<void(bool)> g_mute_listener;

}  // namespace

// Built on the first call and kept for the program's life, so the returned reference stays valid.
const std::vector<KeyGroup>& key_table() {
    static const std::vector<KeyGroup> table = {
        {"In the window",
         {
             {{"left mouse button", "a finger on a touch screen"}, "the stylus: press, drag, lift"},
             {{"arrow keys", "Return"}, "the device's keys (the game itself uses only the stylus)"},
             {{"F11", "Alt+Return"}, "toggle full screen",
              "toggle desktop full screen (the picture integer-scaled, letterboxed)"},
             {{"F12"}, "save the picture as a PNG into the pictures folder",
              "save the picture as a 240 x 320 PNG (the frame exactly as composed, unscaled) into the pictures "
              "folder, named `zariz-YYYYMMDD-HHMMSS.png`; the name is printed. The pictures folder is "
              "`$XDG_PICTURES_DIR`, else the one ~/.config/user-dirs.dirs names, else ~/Pictures, else the home "
              "folder; on Windows the Pictures folder"},
             {{"F9"}, "start or stop recording an animated GIF into the same folder",
              "start or stop recording an animated GIF into the same folder (`zariz-YYYYMMDD-HHMMSS.gif`)"},
             {{"M"}, "mute the sound, and bring it back (kept beside the best score)"},
             // Our game never asks for P or Space (KZ_KeyState): they stay pause
             // keys. A game that asks takes the key; Pause always pauses.
             {{"P", "Pause", "Space"}, "pause the game, and go on",
              "pause the game, and go on (also with `--no-pause`); \"paused\" shows below the picture and in the "
              "title"},
             {{"Escape", "Ctrl+Q"}, "end the program, as closing the window does (exit code 0)"},
         }},
        {"Playing a replay (`--replay`) in the window",
         {
             {{"Space"}, "pause, and go on"},
             {{"Right", "Left"}, "seek 10 seconds forward or back (to the exact frame)"},
             {{"+", "-"}, "play faster or slower, from 1/4x to 8x"},
             {{"F12", "F9", "M", "Escape"}, "as in the game"},
         }},
    };
    return table;
}

std::string keys_usage(const std::vector<KeyGroup>& groups) {
    std::string text;
    for (const KeyGroup& group : groups) {
        text += "\n";
        // Backquotes in a title mark something to type; --help prints the title without them.
        for (const char* c = group.title; *c; c++)
            if (*c != '`') text += *c;
        text += ":\n";
        for (const KeyHelp& k : group.keys) {
            std::string left = "  ";
            // The keys are joined after a two-space indent. For example, "  F11, Alt+Return" is 17
            // characters, so 4 spaces pad it to HELP_COLUMN. "  left mouse button, a finger on a
            // touch screen" is longer, so its help goes on the next line, indented 21 spaces.
            for (size_t i = 0; i < k.keys.size(); i++) left += std::string(i ? ", " : "") + k.keys[i];
            // A long list of keys has its help on a line of its own.
            left += left.size() < HELP_COLUMN ? std::string(HELP_COLUMN - left.size(), ' ')
                                              : "\n" + std::string(HELP_COLUMN, ' ');
            text += left + k.help + "\n";
        }
    }
    return text;
}

void set_mute_listener(std::function<void(bool)> listener) { g_mute_listener = std::move(listener); }

bool window_key(const char* program, int key) {
    if (key == KEY_F12) screenshot(program);
    else if (key == KEY_F9) toggle_recording(program);
    else if (key == KEY_M) {
        // The new state is derived from the current one, then read back for the listener, so the
        // listener always sees what the sound now is.
        KZ_MuteSound(!KZ_SoundMuted());
        if (g_mute_listener) g_mute_listener(KZ_SoundMuted());
    }
    else return false;
    // Only F12, F9 and M reach here; true tells the key handler the key was taken.
    return true;
}

void use_window_keys(const char* program) {
    // program is captured as a pointer, so the string it names must stay valid for as long as this
    // handler is installed.
    set_key_handler([program](int key) { return window_key(program, key); });
}

}  // namespace zp
