// The best score kept between runs: atomic replacement, and every kind of bad
// file counting as no best score without losing anything.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kz_game.h"
#include "kz_gamehost.h"
#include "program/best_score.h"

namespace {

class BestScoreFile : public ::testing::Test {
protected:
    std::string dir, file;
    void SetUp() override {
        char tmpl[] = "/tmp/zariz-best-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        file = dir + "/sub/best-score";
    }
    void TearDown() override { (void)!system(("chmod -R u+rwx '" + dir + "' && rm -rf '" + dir + "'").c_str()); }
    void put(const std::string& path, const std::string& text) {
        mkdir((dir + "/sub").c_str(), 0755);
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int files_in_sub() {
        std::string out;
        FILE* p = popen(("ls -A '" + dir + "/sub' | wc -l").c_str(), "r");
        char line[32] = {0};
        if (p && fgets(line, sizeof line, p)) out = line;
        if (p) pclose(p);
        return atoi(out.c_str());
    }
};

TEST_F(BestScoreFile, WhatAFileHolds) {
    struct Case {
        const char* text;
        int64_t value;
    } cases[] = {
        {"4040\n", 4040}, {"0", 0}, {"2147483647\n", 2147483647}, {"", -1},
        {"2147483648\n", -2}, {"12a\n", -2}, {"-5\n", -2}, {"\n", -2}, {"4040\n\n", -2},
        {" 7\n", -2}, {"99999999999999999999999999999999999999\n", -2}, {"\x01\x02\xff", -2},
    };
    for (const Case& c : cases) {
        put(file, c.text);
        EXPECT_EQ(app::read_best_file(file), c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(app::read_best_file(dir + "/missing"), -1);
    EXPECT_EQ(app::read_best_file(dir), -1) << "a directory cannot be read as a file";
}

TEST_F(BestScoreFile, KeepsTheBestAcrossRuns) {
    app::BestScore first(file);
    first.load();
    EXPECT_EQ(first.best(), -1);
    EXPECT_TRUE(first.offer(120));
    EXPECT_FALSE(first.offer(80));
    ASSERT_TRUE(first.save());
    EXPECT_EQ(get(file), "120\n");
    EXPECT_EQ(files_in_sub(), 1) << "no temporary file left behind";

    app::BestScore second(file);
    second.load();
    EXPECT_EQ(second.best(), 120);
    EXPECT_FALSE(second.offer(100));
    EXPECT_TRUE(second.offer(4040));
    // Another run did better meanwhile: the file keeps the larger one.
    put(file, "5000\n");
    ASSERT_TRUE(second.save());
    EXPECT_EQ(get(file), "5000\n");
    EXPECT_EQ(second.best(), 5000);
}

// A round without points is no best score: none is shown and no file made;
// the first round that scores sets one.
TEST_F(BestScoreFile, ARoundWithoutPointsSetsNoBest) {
    app::BestScore best(file);
    best.load();
    EXPECT_FALSE(best.offer(0));
    EXPECT_FALSE(best.offer(-3));
    EXPECT_EQ(best.best(), -1);
    ASSERT_TRUE(best.save());
    EXPECT_EQ(app::read_best_file(file), -1) << "nothing written";
    EXPECT_TRUE(best.offer(1));
    ASSERT_TRUE(best.save());
    EXPECT_EQ(get(file), "1\n");
}

TEST_F(BestScoreFile, ACorruptFileIsSetAsideNotLost) {
    put(file, "garbage\n");
    app::BestScore best(file);
    testing::internal::CaptureStderr();
    best.load();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(best.best(), -1);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(file), std::string::npos);
    EXPECT_EQ(get(file), "garbage\n") << "reading leaves it alone";
    best.offer(30);
    ASSERT_TRUE(best.save());
    EXPECT_EQ(get(file), "30\n");
    EXPECT_EQ(get(file + ".corrupt"), "garbage\n");
}

TEST_F(BestScoreFile, AnInterruptedWriteLeavesTheOldScore) {
    put(file, "700\n");
    app::BestScore best(file);
    best.load();
    best.offer(900);
    bool reached = false;
    best.before_rename = [&] {
        reached = true;
        return false;  // the crash: nothing after this point happens
    };
    EXPECT_FALSE(best.save());
    EXPECT_TRUE(reached);
    EXPECT_EQ(get(file), "700\n");
    EXPECT_EQ(app::read_best_file(file), 700);
    // The next try goes through.
    best.before_rename = nullptr;
    ASSERT_TRUE(best.save());
    EXPECT_EQ(get(file), "900\n");
}

// Runs that end together, in separate processes: each read what was there
// before any wrote, and the higher scores reach their rename first (a pause
// before it, longer for a lower score). Without turns the last rename, the
// lowest score, would win.
TEST_F(BestScoreFile, RunsEndingTogetherKeepTheHighestWhateverTheOrder) {
    put(file, "5\n");
    std::vector<pid_t> children;
    for (int i = 1; i <= 6; i++) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            app::BestScore run(file);
            run.load();
            run.offer(100 * i);
            run.before_rename = [i] {
                std::this_thread::sleep_for(std::chrono::milliseconds(30 * (7 - i)));
                return true;
            };
            _exit(run.save() ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(get(file), "600\n");
    EXPECT_EQ(files_in_sub(), 1) << "no temporary file left behind";
}

TEST_F(BestScoreFile, StaleTemporariesGoAndCorruptFilesAreNeverReplaced) {
    // What a save that crashed before its rename leaves, and names that are not that.
    put(file + ".a1B2c3", "77\n");
    put(file + ".Zz9Yy8", "");
    put(file + ".corrupt", "garbage one\n");
    put(dir + "/sub/other.a1B2c3", "mine\n");
    put(file, "garbage two\n");
    app::BestScore best(file);
    best.load();
    best.offer(30);
    ASSERT_TRUE(best.save());
    EXPECT_EQ(get(file), "30\n");
    EXPECT_FALSE(std::ifstream(file + ".a1B2c3").good());
    EXPECT_FALSE(std::ifstream(file + ".Zz9Yy8").good());
    EXPECT_EQ(get(dir + "/sub/other.a1B2c3"), "mine\n");
    EXPECT_EQ(get(file + ".corrupt"), "garbage one\n") << "the first one set aside stays";
    EXPECT_EQ(get(file + ".corrupt.2"), "garbage two\n");
    put(file, "garbage three\n");
    best.offer(40);
    ASSERT_TRUE(best.save());
    EXPECT_EQ(get(file + ".corrupt.2"), "garbage two\n");
    EXPECT_EQ(get(file + ".corrupt.3"), "garbage three\n");
    EXPECT_EQ(files_in_sub(), 5);
}

TEST_F(BestScoreFile, AnUnwritablePlaceIsOneLineAndTheOldScoreStays) {
    if (geteuid() == 0) {
        // root writes anywhere; a path under a regular file fails for everyone.
        put(dir + "/sub/plain", "x");
        file = dir + "/sub/plain/best-score";
    } else {
        put(file, "55\n");
        chmod((dir + "/sub").c_str(), 0555);
    }
    app::BestScore best(file);
    best.load();
    best.offer(1000);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(best.save());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    if (geteuid() != 0) {
        EXPECT_EQ(get(file), "55\n");
    }
}

// The mute kept beside the best score: written atomically into a folder made
// for it; read back as muted only when it says so.
TEST_F(BestScoreFile, TheSoundSettingLivesBesideTheBestScore) {
    const std::string sound = app::sound_file_beside(file);
    EXPECT_EQ(sound, dir + "/sub/sound");
    EXPECT_EQ(app::sound_file_beside(""), "") << "no best score, no setting";
    EXPECT_FALSE(app::read_muted(sound)) << "missing: the sound is on";
    ASSERT_TRUE(app::write_muted(sound, true));
    EXPECT_TRUE(app::read_muted(sound));
    ASSERT_TRUE(app::write_muted(sound, false));
    EXPECT_FALSE(app::read_muted(sound));
    for (const char* text : {"", "mute", "mutedx", "MUTED", "muted\njunk"}) {
        put(sound, text);
        EXPECT_FALSE(app::read_muted(sound)) << '"' << text << '"';
    }
    put(sound, "muted");
    EXPECT_TRUE(app::read_muted(sound)) << "without its newline too";
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir + "/sub")) entries += !e.path().empty();
    EXPECT_EQ(entries, 1) << "no temporary file left";
}

// Whether a round was played here (the first-run hint goes once it was) lives
// beside the best score too, and survives the best score's own writes.
TEST_F(BestScoreFile, APlayedRoundIsMarkedBesideTheBestScore) {
    const std::string played = app::played_file_beside(file);
    EXPECT_EQ(played, dir + "/sub/played");
    EXPECT_EQ(app::played_file_beside(""), "");
    EXPECT_FALSE(app::read_played(played)) << "a first run: no folder yet";
    EXPECT_FALSE(app::read_played(""));
    ASSERT_TRUE(app::mark_played(played));
    EXPECT_TRUE(app::read_played(played));
    app::BestScore best(file);
    best.offer(12);
    ASSERT_TRUE(best.save());
    EXPECT_TRUE(app::read_played(played));
    EXPECT_EQ(files_in_sub(), 2) << "the best score and the mark, no temporary file";
}

TEST(BestScorePlace, FollowsTheDataDirectory) {
    std::string saved_data = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    std::string saved_home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(app::default_best_file(), "/data/zariz/best-score");
    setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_EQ(app::default_best_file(), "/home/someone/.local/share/zariz/best-score");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(app::default_best_file(), "/home/someone/.local/share/zariz/best-score");
    unsetenv("HOME");
    EXPECT_EQ(app::default_best_file(), "");
    if (!saved_home.empty()) setenv("HOME", saved_home.c_str(), 1);
    if (!saved_data.empty()) setenv("XDG_DATA_HOME", saved_data.c_str(), 1);
}

}  // namespace

namespace {

// The best score moved into the game's saved values: a best kept in the file
// by an earlier version still counts, the larger wins, and only the store is
// written from then on.
TEST_F(BestScoreFile, KeptInTheSavedValuesWithTheFileOfOldStillCounting) {
    const std::string store_dir = dir + "/store";
    const struct {
        const char* file;     // the old file's text (null: none)
        int64_t stored;       // in the store before (-1: none)
        int64_t loaded;       // the best after load
    } cases[] = {
        {"500\n", -1, 500},   // the player's old best moves over
        {"500\n", 900, 900},  // the store's is larger
        {"900\n", 500, 900},
        {nullptr, 700, 700},
        {"junk", 300, 300},   // a corrupt old file costs nothing
        {nullptr, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        std::filesystem::remove_all(store_dir);
        std::filesystem::remove(file);
        zp::set_save_backend(zp::SaveBackend{});  // the store empty, in memory
        if (c.stored >= 0) {
            ASSERT_EQ(KZ_SaveSetNumber("best-score", c.stored), KZ_OK);
        }
        if (c.file) put(file, c.file);
        app::BestScore best(file);
        best.keep_in_store("best-score");
        testing::internal::CaptureStderr();
        best.load();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(best.best(), c.loaded);
        EXPECT_TRUE(best.save());
        int64_t kept = -1;
        EXPECT_EQ(KZ_SaveGetNumber("best-score", &kept), c.loaded >= 0 ? KZ_OK : KZ_ENOTFOUND);
        if (c.loaded >= 0) {
            EXPECT_EQ(kept, c.loaded);
        }
        // A better round reaches the store; the old file is left as it was.
        EXPECT_TRUE(best.offer(5000));
        EXPECT_TRUE(best.save());
        EXPECT_EQ(KZ_SaveGetNumber("best-score", &kept), KZ_OK);
        EXPECT_EQ(kept, 5000);
        EXPECT_EQ(get(file), c.file ? c.file : "");
    }
    zp::set_save_backend({});
}

}  // namespace
