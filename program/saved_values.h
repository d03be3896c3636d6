// Where a game's saved values (kz_game.h) live on the desktop: the file
// "saved" in the game's folder of the user's data ($XDG_DATA_HOME/GAME, else
// ~/.local/share/GAME; %APPDATA%\GAME on Windows), read whole and replaced
// atomically (written under a temporary name, synced, renamed over it). A
// corrupt file is set aside as saved.corrupt before it is replaced.
#pragma once

#include <string>

#include "kz_gamehost.h"

namespace zp {

// The user's data folder for `game` ("" when there is none: no home).
std::string game_data_dir(const std::string& game);

#ifdef _WIN32
// One of the user's known folders, in the narrow code page the file calls
// take ("" when Windows knows none).
enum class KnownFolder { RoamingAppData, Pictures };
std::string known_folder(KnownFolder which);
#endif
// A backend keeping the values in `dir`/saved (a fixed folder: tests); with
// `dir` empty, in game_data_dir of the game's name at each call.
SaveBackend file_save_backend(const std::string& dir = "");
// The most bytes a store may take on disk (well above what its limits allow).
constexpr size_t SAVED_MAX_FILE = 64 * 1024;

}  // namespace zp
