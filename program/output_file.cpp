/*
 * Writes a file for the user only when it is whole. open creates a temporary NAME.XXXXXX beside
 * the target with mkstemp, and the caller writes through fd(). commit then syncs, closes and
 * renames it over the target, while discard or any failure removes it. A path that already names
 * something other than a regular file is opened and written in place, and commit only closes it.
 * write_output_file runs that whole sequence for one buffer in memory.
 */
#include "program/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef O_BINARY
// Defined as 0 where the platform lacks the flag, so the open calls below need no conditions; the
// same holds for O_CLOEXEC.
#define O_BINARY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

namespace zp {

#ifdef _WIN32
int sync_file(int fd) { return _commit(fd); }
int replace_file(const char* from, const char* to) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    // MoveFileExA reports its failure through GetLastError rather than errno, so errno is set here
    // for callers that print strerror(errno).
    errno = EACCES;
    return -1;
}
#else
int sync_file(int fd) { return fsync(fd); }
int replace_file(const char* from, const char* to) { return rename(from, to); }
#endif

bool OutputFile::open(const std::string& path, std::string& error) {
    // Closes and removes anything left from an earlier open, so one object can be opened again.
    discard();
    path_ = path;
    std::string target = path;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // A device or a FIFO is written as it is: a file renamed over it
        // would take its place.
        fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_BINARY);
        if (fd_ < 0) {
            error = strerror(errno);
            return false;
        }
        direct_ = true;
        return true;
    }
    direct_ = false;
#ifndef _WIN32
    // A link to a file: the file is replaced, beside itself, not the link.
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        if (char* real = realpath(path.c_str(), nullptr)) {
            // The temporary file is made beside the real file, so the final rename stays within
            // one folder and replaces the file, not the link.
            target = real;
            free(real);
        }
#endif
    target_ = target;
    temp_ = target + ".XXXXXX";
    // mkstemp replaces the trailing X's in the buffer itself, which is why temp_ is a writable
    // string.
    fd_ = mkstemp(temp_.data());
    if (fd_ < 0) {
        error = strerror(errno);
        // Cleared so a later discard has no name to unlink.
        temp_.clear();
        return false;
    }
#ifdef _WIN32
    _setmode(fd_, _O_BINARY);
#else
    // mkstemp creates the file readable by its owner only; 0644 gives it the permissions of an
    // ordinary new file.
    fchmod(fd_, 0644);
#endif
    return true;
}

bool OutputFile::commit(std::string& error) {
    if (direct_) {
        direct_ = false;
        const bool closed = close(fd_) == 0;
        fd_ = -1;
        if (!closed) error = strerror(errno);
        return closed;
    }
    // No temporary file: open failed, or the file was already committed or discarded.
    if (temp_.empty()) {
        error = strerror(EBADF);
        return false;
    }
    const bool synced = sync_file(fd_) == 0;
    // errno is saved before close can overwrite it, so a failed sync reports its own reason.
    const int err = errno;
    const bool closed = close(fd_) == 0;
    fd_ = -1;
    if (!synced || !closed) {
        error = strerror(synced ? errno : err);
        discard();
        return false;
    }
    if (replace_file(temp_.c_str(), target_.c_str()) != 0) {
        error = strerror(errno);
        discard();
        return false;
    }
    // Cleared after the rename so a later discard, as in the destructor, does not unlink the name
    // the file no longer has.
    temp_.clear();
    return true;
}

void OutputFile::discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    direct_ = false;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
}

bool write_output_file(const std::string& path, const void* data, size_t size, std::string& error) {
    OutputFile out;
    if (!out.open(path, error)) return false;
    if (!write_all(out.fd(), data, size)) {
        error = strerror(errno);
        out.discard();
        return false;
    }
    return out.commit(error);
}

}  // namespace zp
