// The program as a user runs it: options refused before anything runs, one
// line each, and the best score kept only where asked.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/child.h"

namespace {

// The program, quoted, at the start of a shell command.
const std::string kProgram = child_shell_command(ZARIZ_PROGRAM);

struct Result {
    int code;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Cli : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/zariz-cli-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { (void)!system(("rm -rf '" + dir + "'").c_str()); }

    // Runs the program with `args` (and `env` before it, and the shell's
    // `prefix` before that), in `dir`. A run still going after kLimit is a
    // hang: it is killed, with everything it started, and the test fails at
    // once rather than waiting for the test's own time limit.
    Result run(const std::string& args, const std::string& env = "", const std::string& prefix = "") {
        // No display of any kind, not even the offscreen one an emulated
        // machine's window tests are given.
        std::string cmd = "cd '" + dir + "' && " + prefix +
                          "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME='" + dir + "/home' " + env + " " +
                          kProgram + " " + args + " >out.txt 2>err.txt";
        const pid_t pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0) {
            ADD_FAILURE() << "cannot start: " << strerror(errno);
            return {-1, "", ""};
        }
        setpgid(pid, pid);  // whichever of the two runs first
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + kLimit;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(-pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "'zariz " << args << "' still running after " << kLimit.count() << " s: killed";
                return {-1, slurp(dir + "/out.txt"), slurp(dir + "/err.txt")};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir + "/out.txt"), slurp(dir + "/err.txt")};
    }
    // Far above the longest run here (1500 frames: 5 s in a sanitizer build
    // on a busy machine).
    static constexpr std::chrono::seconds kLimit{30};
    static long lines(const std::string& s) { return std::count(s.begin(), s.end(), '\n'); }
    // The names in a folder, one a line, dot files too.
    static std::string listing(const std::string& folder) {
        FILE* ls = popen(("ls -A '" + folder + "'").c_str(), "r");
        std::string names;
        for (char line[256]; fgets(line, sizeof line, ls);) names += line;
        pclose(ls);
        return names;
    }
};

TEST_F(Cli, BadRequestsAreRefusedBeforeTheRun) {
    mkdir((dir + "/folder.png").c_str(), 0755);
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"--headless", "--headless needs --frames"},
        {"--headless --frames 5 --screenshot shot.jpg", "ending in .png or .bmp"},
        {"--headless --frames 5 --screenshot nodir/shot.png", "cannot write 'nodir/shot.png'"},
        {"--headless --frames 5 --screenshot folder.png", "cannot write 'folder.png'"},
        {"--headless --frames 5 --record run.png", "ending in .gif"},
        {"--headless --frames 5 --record nodir/run.gif", "cannot write 'nodir/run.gif'"},
        {"--headless --frames 5 --audio-out run.mp3", "ending in .wav"},
        {"--headless --frames 5 --audio-out nodir/run.wav", "cannot write 'nodir/run.wav'"},
        {"--headless --frames 5 --audio-out r.wav --best-file ./r.wav", "name the same file"},
        {"--headless --frames 5 --best-file", "--best-file needs a file name"},
        // An option's value that is the next option's name makes no file of it.
        {"--headless --frames 5 --best-file --hash", "--best-file needs a value"},
        {"--headless --frames 5 --screenshot --record x.gif", "--screenshot needs a value"},
        // Two outputs on one file, however it is named.
        {"--headless --frames 5 --screenshot s.png --best-file s.png", "name the same file"},
        {"--headless --frames 5 --record r.gif --best-file ./r.gif", "name the same file"},
        {"--headless --frames 5 --record r.gif --best-file ../$(basename $PWD)/r.gif", "name the same file"},
        // What is there and is no regular file, or a link to nothing.
        {"--headless --frames 5 --best-file fifo", "cannot write 'fifo': not a regular file"},
        {"--headless --frames 5 --screenshot null.png", "cannot write 'null.png': not a regular file"},
        {"--headless --frames 5 --record dangling.gif", "symbolic link to a file that does not exist"},
        // Numbers are digits, nothing else.
        {"--headless --frames ' 5'", "--frames needs a whole number"},
        {"--headless --frames +5", "--frames needs a whole number"},
        {"--headless --frames '5 '", "--frames needs a whole number"},
        {"--headless --frames 5 --seed -0", "--seed needs a whole number"},
        {"--frames 5 --scale ' 2'", "--scale needs a whole number"},
        // No window to scale or fill.
        {"--headless --frames 5 --scale 2", "--scale needs a window"},
        {"--headless --frames 5 --fullscreen", "--fullscreen needs a window"},
        {"--headless --frames=5 --hash=yes", "--hash takes no value"},
        {"--headless --frames=5 --sale=2", "unknown option '--sale'"},
    };
    mkfifo((dir + "/fifo").c_str(), 0644);
    ASSERT_EQ(symlink("/dev/null", (dir + "/null.png").c_str()), 0);
    ASSERT_EQ(symlink("nowhere/run.gif", (dir + "/dangling.gif").c_str()), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = run(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err.rfind("zariz: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(lines(r.err), 1) << "one line says what is wrong: " << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(std::ifstream(dir + "/shot.jpg").good()) << "nothing written";
    EXPECT_FALSE(std::ifstream(dir + "/--hash").good()) << "no file named after an option";
    EXPECT_FALSE(std::ifstream(dir + "/r.gif").good());
    EXPECT_EQ(system(("test -p '" + dir + "/fifo'").c_str()), 0) << "the FIFO is left alone";
}

// --audio-out writes the run's sound as a whole WAV file: its head says 16-bit
// stereo at 44,100 Hz and how much follows, and its samples are what the
// audio line of --hash is the fingerprint of. Muted, the file is the same.
TEST_F(Cli, AudioOutWritesTheRunsSoundThatTheAudioLineFingerprints) {
    for (const char* mute : {"", " --mute"}) {
        SCOPED_TRACE(mute);
        Result r = run(std::string("--headless --demo --seed 3 --frames 400 --audio-out a.wav --hash") + mute);
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string wav = slurp(dir + "/a.wav");
        ASSERT_GT(wav.size(), 44u);
        const auto u32 = [&](size_t at) {
            return uint32_t(uint8_t(wav[at])) | uint32_t(uint8_t(wav[at + 1])) << 8 |
                   uint32_t(uint8_t(wav[at + 2])) << 16 | uint32_t(uint8_t(wav[at + 3])) << 24;
        };
        EXPECT_EQ(wav.substr(0, 4) + wav.substr(8, 8) + wav.substr(36, 4), "RIFFWAVEfmt data");
        EXPECT_EQ(u32(4), wav.size() - 8);
        EXPECT_EQ(u32(16), 16u);
        EXPECT_EQ(u32(20), 1u | 2u << 16) << "PCM, two channels";
        EXPECT_EQ(u32(24), 44100u);
        EXPECT_EQ(u32(28), 44100u * 4);
        EXPECT_EQ(u32(32), 4u | 16u << 16) << "four bytes a frame, 16 bits a sample";
        EXPECT_EQ(u32(40), wav.size() - 44);
        EXPECT_EQ((wav.size() - 44) % 4, 0u);
        EXPECT_GT(wav.size() - 44, 400u * 1102 * 4) << "every frame's samples";
        uint64_t h = 0xcbf29ce484222325ull;
        for (size_t i = 44; i < wav.size(); i++) h = (h ^ uint8_t(wav[i])) * 0x100000001b3ull;
        char line[40];
        snprintf(line, sizeof line, "audio %016llx\n", static_cast<unsigned long long>(h));
        EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("of sound to a.wav"), std::string::npos) << r.out;
    }
}

// The sound file on a full disk: the run goes on, says so in one line at the
// end, exits 1 and leaves nothing behind.
TEST_F(Cli, AFullDiskLeavesNoPartOfTheSoundFile) {
    Result r = run("--headless --demo --seed 3 --frames 400 --audio-out a.wav --hash", "",
                   "trap '' XFSZ && ulimit -f 64 && ");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("could not write the sound to 'a.wav': " + std::string(strerror(EFBIG))), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.rfind("hash ", 0), 0u) << "the run went on to its end";
    const std::string names = listing(dir);
    EXPECT_EQ(names, "err.txt\nout.txt\n");
}

// A file name with a newline in it is shown escaped: each message one line.
TEST_F(Cli, AFileNameWithANewlineKeepsItsMessageOneLine) {
    Result r = run("--headless --frames 5 --screenshot \"$(printf 'no\\nsuch/x.png')\"");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("'no\\nsuch/x.png'"), std::string::npos) << r.err;
}

// The files a run writes are whole or absent. The file size limit (the shell's
// ulimit -f, with SIGXFSZ ignored so that a write fails as on a full disk)
// lets the recording's first frames through and stops it during the run; the
// screenshot at the end (a BMP: a compressed PNG would fit) is too large for it.
TEST_F(Cli, AFullDiskStopsTheRecordingAtOnceAndLeavesNoPartFile) {
    Result r = run("--headless --demo --seed 3 --frames 400 --record r.gif --screenshot s.bmp --hash",
                   "", "trap '' XFSZ && ulimit -f 64 && ");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("recording to 'r.gif' stopped: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(strerror(EFBIG)), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("could not write the picture to 's.bmp': " + std::string(strerror(EFBIG))),
              std::string::npos)
        << r.err;
    EXPECT_EQ(lines(r.err), 2) << r.err;
    EXPECT_EQ(r.out.rfind("hash ", 0), 0u) << "the run went on to its end";
    // Nothing under either name, and no temporary file left.
    const std::string names = listing(dir);
    EXPECT_EQ(names, "err.txt\nout.txt\n");
}

// The same on a real full file system: a 64 KiB tmpfs (where the test may
// mount one, as root).
TEST_F(Cli, ARealFullFileSystemStopsTheRecordingAndLeavesNothing) {
    const std::string full = dir + "/full";
    mkdir(full.c_str(), 0755);
    if (geteuid() != 0 || system(("mount -t tmpfs -o size=64k tmpfs '" + full + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    Result r = run("--headless --demo --seed 3 --frames 400 --record full/r.gif --hash");
    const std::string names = listing(full);
    (void)!system(("umount '" + full + "'").c_str());
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("recording to 'full/r.gif' stopped: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(strerror(ENOSPC)), std::string::npos) << r.err;
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_EQ(r.out.rfind("hash ", 0), 0u) << "the run went on to its end";
    EXPECT_EQ(names, "") << "nothing under the name, no temporary file";
}

// A failed write to the standard output fails the run; a reader that went
// away ends it quietly, not by SIGPIPE.
TEST_F(Cli, AFailedWriteToTheStandardOutputIsNotSuccess) {
    const auto status = [&](const std::string& command) {
        const int s = system(("cd '" + dir + "' && " + command).c_str());
        return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    };
    for (const char* args : {"--version", "--help", "--headless --frames 3 --hash"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(status(kProgram + " " + args + " >/dev/full 2>err.txt"), 1);
        EXPECT_EQ(lines(slurp(dir + "/err.txt")), 1) << slurp(dir + "/err.txt");
        // The reader is gone before the first write.
        EXPECT_EQ(status("(sleep 0.3; " + kProgram + " " + args +
                         " 2>err.txt; echo $? >code.txt) | true"),
                  0);
        EXPECT_EQ(slurp(dir + "/code.txt"), "1\n");
        EXPECT_EQ(slurp(dir + "/err.txt"), "");
    }
}

// Each number option takes its whole range, ends included, and nothing past
// it nor anything but a number. Accepted values let the options go on to
// --version, which ends the program there: the longest run is not made.
TEST_F(Cli, NumbersAreTakenUpToTheirLimits) {
    const struct {
        const char* args;
        const char* refused;  // the option refused, or none
    } cases[] = {
        {"--scale 1 --seed 0 --frames 1", nullptr},
        {"--scale 16 --seed 4294967295 --frames 2147483647", nullptr},
        {"--scale=2 --seed=0 --frames=1", nullptr},
        {"--scale=17", "--scale"},
        {"--frames=", "--frames"},
        {"--seed=5=5", "--seed"},
        {"--scale 0", "--scale"},
        {"--scale 17", "--scale"},
        {"--seed -1", "--seed"},
        {"--seed 4294967296", "--seed"},
        {"--seed ''", "--seed"},
        {"--frames 0", "--frames"},
        {"--frames 2147483648", "--frames"},
        {"--frames 12x", "--frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = run(std::string(c.args) + " --version");
        if (!c.refused) {
            EXPECT_EQ(r.code, 0);
            EXPECT_EQ(r.out, "zariz " ZARIZ_VERSION "\n");
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.code, 2);
            EXPECT_EQ(r.err.rfind(std::string("zariz: ") + c.refused + " needs a whole number", 0), 0u) << r.err;
            EXPECT_EQ(r.out, "");
        }
    }
}

TEST_F(Cli, TheScreenshotsFormatFollowsItsEndingInAnyCase) {
    const struct {
        const char* name;
        const char* magic;
    } cases[] = {{"a.png", "\x89PNG"}, {"b.Png", "\x89PNG"}, {"c.BMP", "BM"}, {"d.bmp", "BM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(std::string("--headless --frames 3 --screenshot ") + c.name).code, 0);
        EXPECT_EQ(slurp(dir + "/" + c.name).substr(0, strlen(c.magic)), c.magic);
    }
}

TEST_F(Cli, VersionAndNoDisplay) {
    Result v = run("--version");
    EXPECT_EQ(v.code, 0);
    EXPECT_EQ(v.out, "zariz " ZARIZ_VERSION "\n");
    // Without a display the program's own line is all that is said.
    Result w = run("", "XDG_RUNTIME_DIR=");
    EXPECT_EQ(w.code, 1);
    EXPECT_EQ(lines(w.err), 1) << w.err;
    EXPECT_EQ(w.err.rfind("zariz: cannot open a window", 0), 0u) << w.err;
    // SDL's offscreen driver, which shows nothing, is a window only when it is
    // asked for by name. (A sanitized window run is told of the one block the
    // system's D-Bus library keeps, as the other window runs are.)
    Result o = run("--frames 3", "XDG_RUNTIME_DIR= SDL_VIDEODRIVER=offscreen "
                                 "LSAN_OPTIONS=suppressions='" ZARIZ_SOURCE_DIR "/scripts/lsan-sdl.supp' "
                                 "ASAN_OPTIONS=\"$ASAN_OPTIONS:fast_unwind_on_malloc=0\"");
    EXPECT_EQ(o.code, 0) << o.err;
}

TEST_F(Cli, TheBestScoreIsKeptOnlyWhereAsked) {
    // A headless run leaves the home directory alone.
    Result plain = run("--headless --demo --seed 1 --frames 1500");
    EXPECT_EQ(plain.code, 0);
    EXPECT_EQ(plain.out, "");
    struct stat st {};
    EXPECT_NE(stat((dir + "/home").c_str(), &st), 0);

    const std::string file = dir + "/data/best";
    Result first = run("--headless --demo --seed 1 --frames 1500 --best-file '" + file + "'");
    EXPECT_EQ(first.code, 0) << first.err;
    std::string kept = slurp(file);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(first.out, "best score " + kept);

    // A worse run keeps it; a corrupt file is one line and is set aside.
    Result second = run("--headless --demo --seed 1 --frames 100 --best-file '" + file + "'");
    EXPECT_EQ(second.out, "best score " + kept);
    EXPECT_EQ(slurp(file), kept);
    std::ofstream(file) << "x1\n";
    Result third = run("--headless --demo --seed 1 --frames 100 --best-file '" + file + "'");
    EXPECT_EQ(third.code, 0);
    EXPECT_EQ(lines(third.err), 1) << third.err;
    EXPECT_EQ(slurp(file + ".corrupt"), "x1\n");

    // One named on the command line that cannot be written fails the run (the
    // run scores, as the first one did, so there is something to write).
    Result bad = run("--headless --demo --seed 1 --frames 1500 --best-file /proc/zariz-best");
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(lines(bad.err), 1) << bad.err;
}

}  // namespace
