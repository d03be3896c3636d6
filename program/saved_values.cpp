/*
 * Finds the user's data folder for a game and builds a SaveBackend whose three callbacks read,
 * replace and set aside the file "saved" in it. Each callback works out the path again at every
 * call, from the fixed folder when one was given, else from the game's name. A store writes a
 * mkstemp temporary beside the target, syncs and closes it, then renames it over the target.
 */
#include "program/saved_values.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "program/file_io.h"
#include "program/output_file.h"

namespace zp {
namespace {

#ifndef O_BINARY
#define O_BINARY 0
#endif

// A fixed folder wins over the game's own. With fixed empty, game "zariz" and HOME=/h, this gives
// "/h/.local/share/zariz/saved"; with no folder it gives "", which every callback reads as
// "nothing to do".
std::string file_in(const std::string& fixed, const std::string& game) {
    const std::string dir = fixed.empty() ? game_data_dir(game) : fixed;
    return dir.empty() ? std::string() : dir + "/saved";
}

}  // namespace

#ifdef _WIN32
std::string known_folder(KnownFolder which) {
    PWSTR wide = nullptr;
    std::string out;
    const KNOWNFOLDERID& id = which == KnownFolder::Pictures ? FOLDERID_Pictures : FOLDERID_RoamingAppData;
    if (SHGetKnownFolderPath(id, 0, nullptr, &wide) == S_OK) {
        // With no output buffer and a length of -1, the call returns the size needed including the
        // terminator, so a value of 1 or less means an empty or failed conversion.
        const int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
        if (n > 1) {
            out.resize(size_t(n));
            WideCharToMultiByte(CP_ACP, 0, wide, -1, out.data(), n, nullptr, nullptr);
            // This drops the terminator the conversion wrote: a 10-character folder gives n = 11
            // and a final size of 10.
            out.resize(size_t(n - 1));
        }
    }
    // The buffer is freed whichever way the call went.
    CoTaskMemFree(wide);
    return out;
}
#endif

std::string game_data_dir(const std::string& game) {
#ifdef _WIN32
    // The roaming application-data folder: the user's own, carried along
    // with the profile; HOME means nothing there.
    std::string appdata = known_folder(KnownFolder::RoamingAppData);
    if (appdata.empty())
        if (const char* env = getenv("APPDATA")) appdata = env;
    return appdata.empty() ? std::string() : appdata + "\\" + game;
#endif
    // XDG's base-directory rules say a relative path is to be ignored.
    const char* data = getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME falls through to HOME, which must also be absolute.
    if (data && data[0] == '/') return std::string(data) + "/" + game;
    const char* home = getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/" + game;
    return "";
}

SaveBackend file_save_backend(const std::string& dir) {
    SaveBackend b;
    b.load = [dir](const std::string& game, std::string& bytes) {
        const std::string path = file_in(dir, game);
        if (path.empty()) return 0;
        const int fd = open(path.c_str(), O_RDONLY | O_BINARY);
        // The result is 0 for no file yet, -1 for any other failure to open, and 1 once the bytes
        // have been read.
        if (fd < 0) return errno == ENOENT ? 0 : -1;
        bytes.clear();
        char chunk[4096];
        for (;;) {
            const auto k = read(fd, chunk, sizeof chunk);
            // An interrupted read is retried.
            if (k < 0 && errno == EINTR) continue;
            if (k < 0) {
                close(fd);
                return -1;
            }
            if (k == 0) break;
            bytes.append(chunk, size_t(k));
            // Larger than any store: corrupt (the parse says so).
            if (bytes.size() > SAVED_MAX_FILE) break;
        }
        close(fd);
        return 1;
    };
    b.store = [dir](const std::string& game, const std::string& bytes) {
        const std::string path = file_in(dir, game);
        if (path.empty()) return false;
        std::string temp = path + ".XXXXXX";
        int fd = -1;
        // Dropping the last 6 characters ("saved") leaves the folder: "/d/zariz/saved" gives
        // "/d/zariz/", which is created before the temporary.
        bool ok = make_dirs(path.substr(0, path.size() - 6)) && (fd = mkstemp(temp.data())) >= 0;
        if (ok) {
            ok = write_all(fd, bytes.data(), bytes.size()) && sync_file(fd) == 0;
            // close comes first in the expression so that it runs even after a failed write.
            ok = close(fd) == 0 && ok;
            ok = ok && replace_file(temp.c_str(), path.c_str()) == 0;
            // On any failure after creation, the temporary is removed and the old file stays as it
            // was.
            if (!ok) unlink(temp.c_str());
        }
        if (!ok)
            fprintf(stderr, "%s: could not keep the saved values in '%s': %s\n", game.c_str(),
                    printable(path).c_str(), strerror(errno));
        return ok;
    };
    b.set_aside = [dir](const std::string& game) {
        const std::string path = file_in(dir, game);
        if (!path.empty()) replace_file(path.c_str(), (path + ".corrupt").c_str());
    };
    return b;
}

}  // namespace zp
