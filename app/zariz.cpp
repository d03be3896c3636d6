// The game's program: the shared process entry, with the game's own option.
#include "kz_main.h"
#include "game.h"

namespace {

const zp::ProgramOptions game_options = {
    {"--demo", nullptr, "the game plays by itself",
     [](const char*) {
         game::demo = true;
         return std::string();
     }},
};

}  // namespace
