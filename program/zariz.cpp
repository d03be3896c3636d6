// The game's program: the shared process entry, with the game's own options,
// its icon and its best score kept between runs.
#include <cstdio>
#include <memory>
#include <string>

#include "program/best_score.h"
#include "kz_main.h"
#include "kz_sound.h"
#include "program/keys.h"
#include "game.h"

extern const int zariz_icon_size;
extern const uint32_t zariz_icon[];

namespace {

const char* best_file = nullptr;
std::unique_ptr<app::BestScore> best;
bool on_title = true;

void show_best() {
    zp::set_title_note(best && best->best() >= 0 ? " - best " + std::to_string(best->best()) : std::string());
}

// Once a frame: a score better than the best shows at once, and is kept on
// disk as soon as its round is over.
void follow_score(bool title) {
    if (best->offer(game::score)) show_best();
    if (title && !on_title) best->save();
    on_title = title;
}

const zp::ProgramOptions game_options = {
    {"--demo", nullptr, "the game plays by itself",
     [](const char*) {
         game::demo = true;
         return std::string();
     },
     "the game plays by itself (a simple pilot steers the stylus)"},
    {"--best-file", "FILE",
     "keep the best score in FILE (default: $XDG_DATA_HOME/zariz/best-score;\n"
     "headless runs keep none unless given this)",
     [](const char* v) {
         if (!*v) return std::string("--best-file needs a file name");
         best_file = v;
         return std::string();
     },
     nullptr, true},
};

const zp::ProgramHooks game_hooks = {
    [] { zp::set_window_icon(zariz_icon, zariz_icon_size); },
    [] {
        std::string path = best_file ? best_file : zp::headless() ? "" : app::default_best_file();
        // M's choice is kept beside the best score; --mute mutes this run
        // whatever was kept.
        const std::string sound = app::sound_file_beside(path);
        if (app::read_muted(sound)) KZ_MuteSound(1);
        zp::set_mute_listener([sound](bool muted) {
            if (!sound.empty()) app::write_muted(sound, muted);
        });
        if (path.empty()) return;
        best = std::make_unique<app::BestScore>(path);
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
