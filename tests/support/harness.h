// Running the real engine in tests: a fresh headless display, the real WinMain
// and frame loop, and a game body given by the test.
#pragma once

#include <cstdint>
#include <functional>

#include "ZAriz.h"
#include "kz_internal.h"
#include "display/display.h"
#include "display/headless.h"
#include "display/picture.h"

// The engine at its start values (kz_reset, which frees what the previous
// test left behind), with clip window 0 over the whole screen as KZ_Init sets it.
void engine_reset();

// Runs `body` as the game: engine_reset, a fresh headless display with its
// clock at `start_ms`, then the real WinMain, which calls the body where the
// game's main would run. Returns WinMain's result.
int run_game(std::function<int()> body, uint32_t start_ms = 0);
// The body run_game gives: the scripted game's game::main (tests/scripted_game.cpp)
// runs it. A test may also set it and call WinMain itself.
extern std::function<int()> scripted_game_body;

// The instance handle the tests pass to WinMain.
HINSTANCE test_instance();
