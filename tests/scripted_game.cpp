// The game the engine's tests run: the body the test gives to run_game.
#include "support/harness.h"

namespace game {
int main() { return scripted_game_body ? scripted_game_body() : 0; }
}  // namespace game
