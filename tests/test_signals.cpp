// Stop signals on the real program, on both displays: the run ends as a
// closed window ends it (the engine shuts down, the screenshot asked for is
// written) and the exit status is 128 plus the signal's number; a second
// signal ends it at once. The desktop display runs in an X server of its own
// (Xvfb), or on the video driver the tests are given (SDL's offscreen one under
// an emulator); without either that case skips.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device/backend.h"
#include "program/signals.h"
#include "support/child.h"

namespace {

using namespace std::chrono_literals;

bool file_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Starts `argv` (its first word looked up in PATH) with `env` added to the
// environment.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int out = -1) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (out >= 0) dup2(out, 1);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// True once the process has its handler for `signal` in place.
bool catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// The processor time the process has had, in seconds; -1 once it has ended.
double processor_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // After the name in parentheses: the state, then fields 4 to 15; the
    // user and system times are the last two of those.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string state, field;
    fields >> state;
    if (state.empty() || state == "Z" || state == "X") return -1;
    for (int i = 4; i <= 13; ++i) fields >> field;
    long long user = 0, system = 0;
    fields >> user >> system;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// Waits until the program has its handler for `signal` in place; false when
// it ends first or takes more than 30 s. Under an emulator the process seen
// from here is the emulator, and qemu-user catches every fatal signal itself
// from its start: there the program counts as ready once it has had half a
// second of processor time, several times what its start-up to its first
// frames takes (about a tenth of a second under qemu-arm and qemu-s390x),
// however busy the machine.
bool ready(pid_t pid, int signal) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    const bool emulated = *ZARIZ_EMULATOR != '\0';
    for (;;) {
        const double seconds = processor_seconds(pid);
        if (seconds < 0 || std::chrono::steady_clock::now() > deadline) return false;
        if (emulated ? seconds >= 0.5 : catches(pid, signal)) return true;
        std::this_thread::sleep_for(25ms);
    }
}

// Waits up to `limit` for the process to end and gives its wait status; one
// still running then is killed, and nullopt says so.
std::optional<int> ended_within(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(5ms);
    }
    return status;
}

std::string how_it_ended(int status) {
    if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// An X server for the desktop display's runs; none when Xvfb is missing.
class XServer {
public:
    XServer() {
        if (!file_exists("/usr/bin/Xvfb")) return;
        const int number = 90 + getpid() % 100;
        pid_ = spawn({"/usr/bin/Xvfb", ":" + std::to_string(number), "-nolisten", "tcp", "-screen", "0", "640x480x24"},
                     {});
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        for (int i = 0; i < 100 && !file_exists(socket); ++i) std::this_thread::sleep_for(50ms);
        if (file_exists(socket)) display_ = ":" + std::to_string(number);
    }
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Runs the program until it is well into its frames, sends `signal`, and
// returns the exit status (-1 when it did not exit normally).
int run_and_stop(const std::vector<std::string>& options, const std::vector<std::string>& env, int signal,
                 const std::string& screenshot) {
    std::vector<std::string> argv = child_command(ZARIZ_PROGRAM);
    argv.insert(argv.end(), {"--demo", "--screenshot", screenshot});
    argv.insert(argv.end(), options.begin(), options.end());
    const pid_t pid = spawn(argv, env);
    EXPECT_GT(pid, 0);
    EXPECT_TRUE(ready(pid, signal));
    // Some frames shown, so that there is a picture to write.
    std::this_thread::sleep_for(300ms);
    kill(pid, signal);
    const std::optional<int> status = ended_within(pid, 20s);
    EXPECT_TRUE(status) << "still running 20 s after the signal";
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

struct Case {
    int signal;
    int status;
};
const Case kCases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};

// The video driver the tests are given, when it needs no X server.
bool offscreen() {
    const char* driver = getenv("SDL_VIDEODRIVER");
    return driver && !strcmp(driver, "offscreen");
}

// A sanitized program run with a window is told of the one block the
// system's D-Bus library keeps (the suppression needs whole stacks).
std::vector<std::string> window_env(const std::string& display) {
    const char* asan = getenv("ASAN_OPTIONS");
    // The best score of a windowed run goes to the test's own directory.
    return {"DISPLAY=" + display, display.empty() ? "SDL_VIDEODRIVER=offscreen" : "SDL_VIDEODRIVER=x11",
            "XDG_DATA_HOME=" + testing::TempDir() + "zariz-signal-data",
            "LSAN_OPTIONS=suppressions=" ZARIZ_SOURCE_DIR "/scripts/lsan-sdl.supp",
            std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":fast_unwind_on_malloc=0"};
}

TEST(StopSignal, HeadlessProgramShutsDownWritesItsPictureAndSaysWhichSignal) {
    for (const Case& c : kCases) {
        const std::string shot = testing::TempDir() + "zariz-signal-headless-" + std::to_string(c.signal) + ".png";
        std::remove(shot.c_str());
        // A frame limit far beyond the signal: a headless run needs one.
        EXPECT_EQ(run_and_stop({"--headless", "--frames", "100000000"}, {}, c.signal, shot), c.status)
            << "signal " << c.signal;
        EXPECT_TRUE(file_exists(shot)) << "signal " << c.signal;
        std::remove(shot.c_str());
    }
}

// A second, different signal during the shut-down ends the process at once,
// and the status still names the first: SIGTERM then SIGINT is 143, not 130.
// Each pair is raised in a child with the program's handlers in place.
TEST(StopSignal, TheExitStatusNamesTheFirstSignal) {
    const struct {
        int first, second, status;
    } cases[] = {{SIGTERM, SIGINT, 143}, {SIGINT, SIGHUP, 130}, {SIGHUP, SIGTERM, 129}};
    for (const auto& c : cases) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            zp::clear_stop();
            zp::catch_stop_signals();
            raise(c.first);
            raise(c.second);
            // What the program's end does once its shut-down is over.
            _exit(zp::stop_signal() ? 128 + zp::stop_signal() : 0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status)) << "signal " << c.first << " then " << c.second;
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status)
            << "signal " << c.first << " then " << c.second;
    }
}

TEST(StopSignal, WindowedProgramShutsDownWritesItsPictureAndSaysWhichSignal) {
    std::optional<XServer> x;
    if (!offscreen()) {
        x.emplace();
        if (x->display().empty()) GTEST_SKIP() << "no X server (Xvfb)";
    }
    for (const Case& c : kCases) {
        const std::string shot = testing::TempDir() + "zariz-signal-window-" + std::to_string(c.signal) + ".png";
        std::remove(shot.c_str());
        EXPECT_EQ(run_and_stop({}, window_env(x ? x->display() : ""), c.signal, shot),
                  c.status)
            << "signal " << c.signal;
        EXPECT_TRUE(file_exists(shot)) << "signal " << c.signal;
        std::remove(shot.c_str());
    }
}

// The first signal only asks: a program slow to end its run (here its last
// line goes to a pipe that is full and that nobody reads) is ended at once by
// the next one, with the status the first one gives.
TEST(StopSignal, ASecondSignalEndsAProgramSlowToExit) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "signal " << c.signal);
        int pipe_fds[2];
        ASSERT_EQ(pipe(pipe_fds), 0) << strerror(errno);
        // Filled to the brim before the program gets it: its hash line blocks.
        fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK);
        const std::string block(4096, 'x');
        while (write(pipe_fds[1], block.data(), block.size()) > 0) {
        }
        fcntl(pipe_fds[1], F_SETFL, 0);
        std::vector<std::string> argv = child_command(ZARIZ_PROGRAM);
        argv.insert(argv.end(), {"--headless", "--frames", "100000000", "--hash"});
        const pid_t pid = spawn(argv, {}, pipe_fds[1]);
        close(pipe_fds[1]);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(ready(pid, c.signal));
        kill(pid, c.signal);
        // The run ends and the program waits to write its last line.
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "ended before the second signal";
        kill(pid, c.signal);
        const std::optional<int> status = ended_within(pid, 2s);
        close(pipe_fds[0]);
        ASSERT_TRUE(status) << "still running 2 s after the second signal";
        EXPECT_EQ(how_it_ended(*status), "exited with " + std::to_string(128 + c.signal));
    }
}

}  // namespace
