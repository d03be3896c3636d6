// The best score kept between runs: one decimal number in a small file, read at
// start and replaced atomically, so that a crash or a full disk never loses
// the one before.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace app {

// $XDG_DATA_HOME/zariz/best-score, or ~/.local/share/zariz/best-score; empty
// when neither can be found (no home directory). On Windows
// %APPDATA%\zariz\best-score (the roaming application-data known folder).
std::string default_best_file();
// The folder the rounds' replays are kept in, beside the best score ("" for none).
std::string replays_beside(const std::string& best_path);

class BestScore {
public:
    explicit BestScore(std::string path) : path_(std::move(path)) {}

    // Reads the file. A missing, empty or unreadable file is no best score; a
    // corrupt one too, with one line on stderr (the file is kept, and set
    // aside before it is replaced).
    void load();

    // The best score known, or -1 when there is none.
    int64_t best() const { return best_; }

    // Takes a score reached; true when it beats the best one.
    bool offer(int64_t score);

    // Writes the best score if it changed since the last write. The file
    // ends up holding the larger of it and what another run wrote meanwhile,
    // however their saves interleave (they take turns under a lock). Stale
    // temporary files of a crashed save are removed; a corrupt file is set
    // aside as NAME.corrupt (or .corrupt.2, ...: an earlier one is kept).
    // False (with one line on stderr) when the file could not be written; the
    // old one is then untouched.
    bool save();

    const std::string& path() const { return path_; }

    // Keeps the best score under `key` in the game's saved values (kz_game.h)
    // from now on, rather than in the file: load() takes the larger of the
    // two, so that a best kept in the file before is not lost; save() writes
    // only the saved values.
    void keep_in_store(std::string key) { store_key_ = std::move(key); }

    // For tests: called once the new contents are safely in the temporary
    // file, before the rename (under the lock); returning false stops the
    // write there, as a crash at that moment would.
    std::function<bool()> before_rename;

private:
    bool save_locked(const std::string& dir, const std::function<bool(const char*, int)>& fail);

    std::string path_;
    std::string store_key_;
    int64_t best_ = -1;
    bool dirty_ = false;
};

// What the file at `path` holds: the score, -1 for missing, empty or
// unreadable, -2 for corrupt.
int64_t read_best_file(const std::string& path);

// The sound's setting, kept beside the best score: the file "sound" in its
// folder ("" for none), holding "muted" or "on". Read: true only for
// "muted" (missing or anything else is the sound on). Written atomically, its
// folder made if need be; false, with one line on stderr, when it cannot be.
std::string sound_file_beside(const std::string& best_path);
bool read_muted(const std::string& path);
bool write_muted(const std::string& path, bool muted);

// Whether a round has been played on this machine (the first-run hint is
// shown until then): the file "played" beside the best score, there or not.
// Marked atomically as the sound's setting is; false, with one line on
// stderr, when it cannot be.
std::string played_file_beside(const std::string& best_path);
bool read_played(const std::string& path);
bool mark_played(const std::string& path);

}  // namespace app
