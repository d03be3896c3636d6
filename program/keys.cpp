#include "program/keys.h"

#include <cstdio>
#include <string>

#include "display/events.h"
#include "kz_sound.h"
#include "program/capture.h"
#include "program/output_file.h"
#include "program/recorder.h"

namespace zp {
namespace {

void screenshot(const char* program) {
    std::string name = timestamped_file(program, ".png"), why;
    if (save_picture(name.c_str(), &why))
        printf("%s: picture saved to %s\n", program, printable(name).c_str());
    else
        fprintf(stderr, "%s: could not write the picture to '%s': %s\n", program, printable(name).c_str(),
                why.c_str());
    fflush(stdout);
}

void toggle_recording(const char* program) {
    std::string error;
    if (recording()) {
        RecordingSummary r = recording_summary();
        if (stop_recording(error))
            printf("%s: recording saved to %s (%u frames)\n", program, printable(r.path).c_str(),
                   recording_summary().frames);
        else
            fprintf(stderr, "%s: recording to '%s' failed: %s\n", program, printable(r.path).c_str(), error.c_str());
    } else {
        std::string name = timestamped_file(program, ".gif");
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

std::function<void(bool)> g_mute_listener;

}  // namespace

void set_mute_listener(std::function<void(bool)> listener) { g_mute_listener = std::move(listener); }

bool window_key(const char* program, int key) {
    if (key == KEY_F12) screenshot(program);
    else if (key == KEY_F9) toggle_recording(program);
    else if (key == KEY_M) {
        KZ_MuteSound(!KZ_SoundMuted());
        if (g_mute_listener) g_mute_listener(KZ_SoundMuted());
    }
    else return false;
    return true;
}

void use_window_keys(const char* program) {
    set_key_handler([program](int key) { return window_key(program, key); });
}

}  // namespace zp
