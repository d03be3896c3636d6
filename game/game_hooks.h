// Hooks into the game for its tests and tools; the game's own code needs none.
#pragma once

namespace game {

// Called before every refresh of the game's loops (after the pilot) when set:
// lets tests and tools look at the game frame by frame. `title`: the title
// screen is showing.
extern void (*observer)(bool title);

}  // namespace game
