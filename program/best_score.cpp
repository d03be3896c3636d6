#include "program/best_score.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kz_game.h"
#include "program/file_io.h"
#include "program/output_file.h"
#include "program/saved_values.h"

namespace app {
namespace {

using zp::replace_file;
using zp::sync_file;

#ifdef _WIN32
// The whole lock file, exclusively, until it is closed.
bool lock_file(int fd) {
    OVERLAPPED at{};
    if (LockFileEx(HANDLE(_get_osfhandle(fd)), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &at)) return true;
    errno = EACCES;
    return false;
}
#else
bool lock_file(int fd) {
    while (flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) return false;
    return true;
}
#endif

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

constexpr int64_t MAX_SCORE = 2147483647;  // the game's score is a 32-bit count

std::string directory_of(const std::string& path) {
    size_t slash = path.find_last_of(zp::PATH_SEPARATORS);
    if (slash == std::string::npos) return ".";
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// `name` in the folder `dir`.
std::string in_dir(const std::string& dir, const char* name) { return dir + zp::PATH_SEPARATOR + name; }


bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// A temporary file of a save that never finished: the file's name, a dot
// and the six letters or digits mkstemp put there.
bool is_stale_temporary(const std::string& name, const std::string& base) {
    if (name.size() != base.size() + 7 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.')
        return false;
    for (size_t i = base.size() + 1; i < name.size(); i++) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

// Removes what crashed saves left in `dir`. Only called under the lock: no
// save is writing one of these at that moment.
void remove_stale_temporaries(const std::string& dir, const std::string& base) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d))
        if (is_stale_temporary(e->d_name, base)) unlink(in_dir(dir, e->d_name).c_str());
    closedir(d);
}

// Where a corrupt file goes: the first of NAME.corrupt, NAME.corrupt.2, ...
// that is free, so that one set aside earlier is never replaced.
std::string corrupt_name(const std::string& path) {
    std::string name = path + ".corrupt";
    for (int n = 2; exists(name); n++) name = path + ".corrupt." + std::to_string(n);
    return name;
}

}  // namespace

std::string sound_file_beside(const std::string& best_path) {
    return best_path.empty() ? std::string() : in_dir(directory_of(best_path), "sound");
}

bool read_muted(const std::string& path) {
    FILE* f = path.empty() ? nullptr : fopen(path.c_str(), "rb");
    if (!f) return false;
    char text[8] = {};
    const size_t n = fread(text, 1, sizeof text - 1, f);
    fclose(f);
    return !strncmp(text, "muted", 5) && (n == 5 || (n == 6 && text[5] == '\n'));
}

namespace {

// A small setting file beside the best score, written whole under a
// temporary name and renamed into place, its folder made if need be.
bool write_setting(const std::string& path, const char* text, const char* what) {
    const std::string dir = directory_of(path);
    std::string temp = path + ".XXXXXX";
    int fd = -1;
    bool ok = zp::make_dirs(dir) && (fd = mkstemp(temp.data())) >= 0;
    if (ok) {
        ok = zp::write_all(fd, text, strlen(text)) && sync_file(fd) == 0;
        ok = close(fd) == 0 && ok;
        ok = ok && replace_file(temp.c_str(), path.c_str()) == 0;
        if (!ok) unlink(temp.c_str());
    }
    if (!ok) fprintf(stderr, "zariz: could not keep %s in '%s': %s\n", what, zp::printable(path).c_str(), strerror(errno));
    return ok;
}

}  // namespace

bool write_muted(const std::string& path, bool muted) {
    return write_setting(path, muted ? "muted\n" : "on\n", "the sound setting");
}

std::string played_file_beside(const std::string& best_path) {
    return best_path.empty() ? std::string() : in_dir(directory_of(best_path), "played");
}

bool read_played(const std::string& path) { return !path.empty() && exists(path); }

bool mark_played(const std::string& path) { return write_setting(path, "yes\n", "that a round was played"); }

std::string replays_beside(const std::string& best_path) {
    return best_path.empty() ? std::string() : in_dir(directory_of(best_path), "replays");
}

std::string default_best_file() {
    const std::string dir = zp::game_data_dir("zariz");
    return dir.empty() ? std::string() : in_dir(dir, "best-score");
}

int64_t read_best_file(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return -1;
    char text[32];
    size_t n = fread(text, 1, sizeof text, f);
    bool failed = ferror(f) != 0;
    fclose(f);
    if (failed || n == 0) return -1;
    if (n == sizeof text) return -2;
    size_t end = n;
    if (text[end - 1] == '\n') end--;
    if (end == 0 || end > 10) return -2;
    int64_t value = 0;
    for (size_t i = 0; i < end; i++) {
        if (text[i] < '0' || text[i] > '9') return -2;
        value = value * 10 + (text[i] - '0');
    }
    return value <= MAX_SCORE ? value : -2;
}

void BestScore::load() {
    best_ = -1;
    dirty_ = false;
    int64_t v = path_.empty() ? -1 : read_best_file(path_);
    if (v == -2)
        fprintf(stderr, "zariz: the best score in '%s' is unreadable; starting without one (the file is kept)\n",
                zp::printable(path_).c_str());
    else
        best_ = v;
    if (store_key_.empty()) return;
    // Kept in the saved values now; a best in the file of old counts too.
    int64_t kept = -1;
    if (KZ_SaveGetNumber(store_key_.c_str(), &kept) == KZ_OK && kept >= 0 && kept <= MAX_SCORE && kept > best_)
        best_ = kept;
    else if (best_ > 0)
        dirty_ = true;
}

bool BestScore::offer(int64_t score) {
    if (score <= best_ || score <= 0) return false;  // a round without points sets no best
    best_ = score > MAX_SCORE ? MAX_SCORE : score;
    dirty_ = true;
    return true;
}

// Two runs may end together. The file must then hold the larger of the two
// scores whatever the order, so a save is one step under an exclusive
// advisory lock: read what is there, keep the larger, write a temporary file,
// sync it and rename it over the old one. The file itself is replaced by the
// rename, so it cannot carry the lock. On POSIX the lock is flock on the
// folder that holds it (no file of its own to leave behind); on Windows,
// where a folder cannot be locked so, LockFileEx on NAME.lock beside it. The
// lock goes with the descriptor, also when the process dies. A run that
// takes no lock (an older one) can still race; nothing else can.
bool BestScore::save() {
    if (!dirty_) return true;
    if (!store_key_.empty()) {
        if (KZ_SaveSetNumber(store_key_.c_str(), best_) != KZ_OK) return false;
        dirty_ = false;
        return true;
    }
    auto fail = [&](const char* what, int err) {
        fprintf(stderr, "zariz: could not keep the best score in '%s': %s: %s\n", zp::printable(path_).c_str(), what,
                strerror(err));
        return false;
    };
    std::string dir = directory_of(path_);
    if (!zp::make_dirs(dir)) return fail("cannot make its directory", errno);

#ifdef _WIN32
    const int lock = open((path_ + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
#else
    const int lock = open(dir.c_str(), O_RDONLY | O_CLOEXEC);
#endif
    if (lock < 0) return fail("cannot open its folder to lock it", errno);
    if (!lock_file(lock)) {
        const int err = errno;
        close(lock);
        return fail("cannot lock it", err);
    }
    const bool saved = save_locked(dir, fail);
    close(lock);  // and with it the lock
    return saved;
}

bool BestScore::save_locked(const std::string& dir, const std::function<bool(const char*, int)>& fail) {
    const size_t slash = path_.find_last_of(zp::PATH_SEPARATORS);
    remove_stale_temporaries(dir, slash == std::string::npos ? path_ : path_.substr(slash + 1));

    int64_t there = read_best_file(path_);
    if (there == -2) {
        // A corrupt file is set aside rather than overwritten: nothing is lost.
        if (rename(path_.c_str(), corrupt_name(path_).c_str()) != 0)
            return fail("cannot set the old file aside", errno);
    } else if (there > best_) {
        best_ = there;  // another run did better meanwhile
    }

    std::string temp = path_ + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return fail("cannot create a temporary file", errno);
#ifndef _WIN32
    fchmod(fd, 0644);
#endif
    char text[32];
    int n = snprintf(text, sizeof text, "%lld\n", static_cast<long long>(best_));
    bool ok = zp::write_all(fd, text, size_t(n)) && sync_file(fd) == 0;
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && before_rename && !before_rename()) {
        unlink(temp.c_str());
        return false;
    }
    if (!ok) {
        unlink(temp.c_str());
        return fail("cannot write", err);
    }
    if (replace_file(temp.c_str(), path_.c_str()) != 0) {
        err = errno;
        unlink(temp.c_str());
        return fail("cannot replace it", err);
    }
    dirty_ = false;
    return true;
}

}  // namespace app
