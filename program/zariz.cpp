// The game's program: the shared process entry, with the game's own options,
// its icon, its best score kept between runs, and the strip below the picture
// (the best score, the last round's, "paused", and a hint until a first round
// has been played on this machine).
#include <cstdio>
#include <memory>
#include <string>

#include "display/display.h"
#include "program/best_score.h"
#include "kz_main.h"
#include "kz_sound.h"
#include "program/keys.h"
#include "program/replay.h"
#include "program/strip.h"
#include "game.h"
#include "game_hooks.h"

extern const int zariz_icon_size;
extern const uint32_t zariz_icon[];

namespace {

const char* best_file = nullptr;
std::unique_ptr<app::BestScore> best;
bool on_title = true;
bool strip = true;
zp::StripNotes notes;
std::string played_file;

const std::vector<std::string> HINT = {"hold the button and drag", "lead balls into squares", "red button quits"};

void show_best() {
    notes.best = best ? best->best() : -1;
    zp::set_title_note(best && best->best() >= 0 ? " - best " + std::to_string(best->best()) : std::string());
}

// The rounds' replays: the best round's and the last few, beside the best score.
constexpr unsigned KEPT_ROUNDS = 20;
std::string replays_dir;
bool round_best = false;

// A round is over: its replay (the run from its start up to here) is kept.
void keep_round() {
    zp::Replay replay;
    std::string why;
    if (replays_dir.empty() || !zp::recorded_replay(replay, false)) return;
    if (!zp::keep_round_replay(replays_dir, replay, round_best, KEPT_ROUNDS, why))
        fprintf(stderr, "zariz: could not keep the round's replay in '%s': %s\n", replays_dir.c_str(), why.c_str());
    round_best = false;
}

// Once a frame: a score better than the best shows at once, and is kept on
// disk as soon as its round is over, with the round's replay; the round's
// score then shows in the strip, and the first round a player (not the demo)
// ends takes the hint away for good.
void follow_score(bool title) {
    if (best->offer(game::score)) {
        show_best();
        round_best = true;
    }
    if (title && !on_title) {
        best->save();
        keep_round();
        notes.last = game::score;
        if (!notes.hint.empty() && !game::demo) {
            notes.hint.clear();
            app::mark_played(played_file);
        }
        zp::notes_changed();
    }
    on_title = title;
}

zp::StripPicture paint_strip(int width, int height) {
    notes.paused = zp::paused();
    return zp::paint_strip_notes(notes, width, height);
}

const zp::ProgramOptions game_options = {
    {"--demo", nullptr, "the game plays by itself",
     [](const char*) {
         game::demo = true;
         return std::string();
     },
     "the game plays by itself (a simple pilot steers the stylus)"},
    {"--best-file", "FILE",
     "keep the best score in FILE (default: the game's saved\n"
     "values in $XDG_DATA_HOME/zariz/saved, on Windows\n"
     "%APPDATA%\\zariz\\saved; headless runs keep none\n"
     "unless given this)",
     [](const char* v) {
         if (!*v) return std::string("--best-file needs a file name");
         best_file = v;
         return std::string();
     },
     nullptr, true},
    {"--no-strip", nullptr, "no strip below the picture (the window is the picture alone)",
     [](const char*) {
         strip = false;
         return std::string();
     },
     "no strip below the picture: the window is the picture alone (the best score stays in the title). The "
     "strip shows the best score, the last round's score, 'paused', and a short hint until a first round "
     "has been played; in full screen it goes in the letterbox when there is room. It is never part of "
     "the picture: screenshots, recordings and `--hash` are the same with it or without it"},
};

const zp::ProgramHooks game_hooks = {
    [] {
        zp::set_window_icon(zariz_icon, zariz_icon_size);
        zp::set_replay_hooks("zariz", [] { return int64_t(game::score); }, [] { game::reset(); });
        if (strip) zp::set_strip(paint_strip, zp::STRIP_HEIGHT);
    },
    [] {
        // A replay's score is not the player's: no best score is kept or shown.
        if (zp::replaying()) return;
        std::string path = best_file ? best_file : zp::headless() ? "" : app::default_best_file();
        // M's choice is kept beside the best score; --mute mutes this run
        // whatever was kept.
        const std::string sound = app::sound_file_beside(path);
        if (app::read_muted(sound)) KZ_MuteSound(1);
        zp::set_mute_listener([sound](bool muted) {
            if (!sound.empty()) app::write_muted(sound, muted);
        });
        if (path.empty()) return;
        played_file = app::played_file_beside(path);
        if (!app::read_played(played_file)) notes.hint = HINT;
        replays_dir = app::replays_beside(path);
        best = std::make_unique<app::BestScore>(path);
        // The player's best moves into the game's saved values; a file named
        // on the command line keeps it as before.
        if (!best_file) best->keep_in_store("best-score");
        best->load();
        show_best();
        game::on_refresh = follow_score;
    },
    [] {
        if (!best) return true;
        best->offer(game::score);
        bool saved = best->save();
        if (best->best() >= 0) printf("best score %lld\n", static_cast<long long>(best->best()));
        // Only a file named on the command line makes a failure the run's.
        return saved || !best_file;
    },
};

}  // namespace
