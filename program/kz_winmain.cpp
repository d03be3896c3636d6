// WinMain, apart from the rest of the start-up: the one place that names the
// game's entry, so that a program which never calls WinMain needs no game.
#include "kz_internal.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) { return kz_run(instance, game::main); }
