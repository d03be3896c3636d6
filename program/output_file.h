// A file the program writes for its user (a screenshot, a recording) is made
// under a temporary name beside it and renamed into place only when whole:
// a failed or cut-short write never leaves half a file under the name asked
// for, nor replaces one that was there. A symbolic link is followed (the file
// it names is replaced); a device or FIFO is written in place.
#pragma once

#include <string>

#include "program/file_io.h"

namespace zp {

// What writing a file whole needs beyond file_io.h, with Windows' own header
// kept out of this one: its data synced to the disk (fsync; _commit on
// Windows), and a rename that replaces the name's file (Windows' rename does
// not). 0 when done, else -1 with errno set.
int sync_file(int fd);
int replace_file(const char* from, const char* to);

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile() { discard(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file NAME.XXXXXX in the folder of `path`. False,
    // with the reason (strerror) in `error`, when it cannot.
    bool open(const std::string& path, std::string& error);
    // The temporary file's descriptor, or -1; commit and discard close it.
    // A writer that closes what it is given (giflib) gets a dup of it.
    int fd() const { return fd_; }
    // Syncs and closes it and renames it to the path asked for. False, with
    // the reason in `error`, when any of that fails; the temporary file is
    // then removed.
    bool commit(std::string& error);
    // Removes the temporary file (a failed write).
    void discard();

    const std::string& path() const { return path_; }

private:
    std::string path_, target_, temp_;
    int fd_ = -1;
    bool direct_ = false;  // a device or FIFO, written in place
};

// Writes `size` bytes to `path` through an OutputFile. False, with the reason
// in `error`, when it cannot.
bool write_output_file(const std::string& path, const void* data, size_t size, std::string& error);

}  // namespace zp
