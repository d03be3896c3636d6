// What every file the program writes for its user needs of the system, in one
// place: a write that goes on after an interruption, a sync, a rename that
// replaces (Windows' rename does not), and a file name as a one-line message
// shows it. The best score (the game's) and the entry's outputs (ZAriz::main)
// both use it; the two calls that differ on Windows are defined in
// output_file.cpp, away from headers that see the device's types.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace zp {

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

// The file's data on the disk (fsync; _commit on Windows); 0, or -1 with errno.
int sync_file(int fd);
// Renames `from` over `to`, replacing it (Windows' rename does not); 0, or -1
// with errno.
int replace_file(const char* from, const char* to);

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
