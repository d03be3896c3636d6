// What every file the program writes for its user shares: a write that goes
// on after an interruption, its folders made, a file name as a one-line
// message shows it, and the local time stamp names carry.
// Header only. (Syncing and replacing a file need Windows' own header, which
// must stay away from the device's types: those two are in output_file.h.)
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

namespace zp {

// The separator the program puts between folders, and those it reads: a
// Windows user sees C:\Users\Ann\AppData\Roaming\zariz, and may type either.
#ifdef _WIN32
inline constexpr char PATH_SEPARATOR = '\\';
inline constexpr const char* PATH_SEPARATORS = "/\\";
#else
inline constexpr char PATH_SEPARATOR = '/';
inline constexpr const char* PATH_SEPARATORS = "/";
#endif

// Writes all `n` bytes, again after an interruption. False when the system
// takes fewer (errno says why; EIO for a write of nothing).
inline bool write_all(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const auto k = write(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            if (k == 0) errno = EIO;
            return false;
        }
        p += k;
        n -= size_t(k);
    }
    return true;
}

// Makes every missing folder of `dir` (like mkdir -p). False when one cannot
// be made, or a part of the path is not a folder.
inline bool make_dirs(const std::string& dir) {
    if (dir.empty()) return true;
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = dir.find_last_of(PATH_SEPARATORS);
    if (slash != std::string::npos && slash > 0 && !make_dirs(dir.substr(0, slash))) return false;
#ifdef _WIN32
    const int made = mkdir(dir.c_str());  // Windows' C library: no mode
#else
    const int made = mkdir(dir.c_str(), 0755);
#endif
    return made == 0 || errno == EEXIST;
}

// The local time now as YYYYMMDD-HHMMSS, for file names.
inline std::string local_time_stamp() {
    const time_t now = time(nullptr);
    struct tm local {};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

// A file name as one-line messages show it: a control character (a newline
// in the name) is written escaped (\n, \t, \x1b), so that a message stays
// one line.
inline std::string printable(const std::string& name) {
    std::string out;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (u < 0x20 || u == 0x7f) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        } else out += c;
    }
    return out;
}

}  // namespace zp
