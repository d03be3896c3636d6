// Hooks into the game for its tests and tools; the game's own code needs none.
#pragma once

namespace game {

// Called before every refresh of the game's loops (after the pilot) when set:
// lets tests and tools look at the game frame by frame. `title`: the title
// screen is showing.
extern void (*observer)(bool title);

// Puts every table and value of the game back as the program starts, the
// demo pilot's included (with kz_reset, a fresh process for another run).
void reset();
// The pilot's part of reset (game/demo.cpp).
void reset_pilot();

}  // namespace game
