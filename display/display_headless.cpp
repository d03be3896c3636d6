// The headless display, the null driver: a virtual millisecond clock and
// events scripted at virtual times; nothing is shown (the last picture is kept
// by display.cpp).
#include "display/headless.h"

#include <chrono>
#include <map>

#include "display/display.h"

namespace zp {
namespace {

void (*g_yield)() = nullptr;
uint32_t g_yield_every_ms = 0;
std::chrono::steady_clock::time_point g_yielded;

// Gives the host its turn when it asked for one and its time has come. The
// clock is read at every eighth pump only (a frame pumps about three times):
// in a page each reading is a call into its script, and they were 3 % of a
// frame there.
void maybe_yield() {
    static unsigned pumps = 0;
    if (!g_yield || ++pumps % 8 != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - g_yielded < std::chrono::milliseconds(g_yield_every_ms)) return;
    g_yield();
    g_yielded = std::chrono::steady_clock::now();
}

struct Scripted {
    Ev ev;
    int a, b;
};

class HeadlessBackend : public Backend {
public:
    uint32_t now = 0;
    std::multimap<uint32_t, Scripted> script;

    uint32_t ticks() override { return now; }

    void pump(HWND window) override {
        maybe_yield();
        while (!script.empty() && script.begin()->first <= now) {
            Scripted s = script.begin()->second;
            script.erase(script.begin());
            deliver(window, now, s.ev, s.a, s.b);
        }
        deliver_end(window);
    }

    // Time passes only while the frame loop waits: in its sleep, and one
    // millisecond for each empty poll after the first in a row. A wait thus
    // ends exactly on its deadline, and one whose deadline has passed ends
    // without the clock moving.
    bool polled_empty = false;
    void idle() override {
        if (polled_empty) now++;
        polled_empty = true;
    }
    void delivered() override { polled_empty = false; }

    void wait(uint32_t ms) override {
        uint32_t target = now + ms;
        if (!script.empty() && int32_t(script.begin()->first - target) < 0)
            target = int32_t(script.begin()->first - now) > 0 ? script.begin()->first : now;
        now = target;
        polled_empty = false;
    }

    // Paused, time runs on to the next scripted event; with none left nothing
    // could end the pause, so it ends.
    void wait_paused() override {
        if (script.empty()) {
            for (auto reason : {PauseClock::Minimised, PauseClock::Hidden, PauseClock::Unfocused, PauseClock::Asked})
                pause_clock().set(reason, false, now);
        } else if (int32_t(script.begin()->first - now) > 0) {
            now = script.begin()->first;
        }
        polled_empty = false;
    }

    void window_created(const wchar_t*) override {}
    void window_destroyed() override {}
    void present(const uint16_t*) override {}
};

HeadlessBackend* the_headless() {
    Backend* b = backend();
    return headless() ? static_cast<HeadlessBackend*>(b) : nullptr;
}

}  // namespace

std::unique_ptr<Backend> make_headless_backend(uint32_t start_ms) {
    auto h = std::make_unique<HeadlessBackend>();
    h->now = start_ms;
    return h;
}

void use_headless() { headless_reset(0); }

void headless_reset(uint32_t start_ms) {
    install_backend(make_headless_backend(start_ms), true);
    forget_seed();
}

uint32_t headless_time() {
    HeadlessBackend* h = the_headless();
    return h ? h->now : 0;
}

void headless_advance(uint32_t ms) {
    if (HeadlessBackend* h = the_headless()) h->now += ms;
}

void set_headless_yield(void (*yield)(), uint32_t every_ms) {
    g_yield = yield;
    g_yield_every_ms = every_ms;
    g_yielded = std::chrono::steady_clock::now();
}

void headless_script(uint32_t at_ms, Ev ev, int a, int b) {
    if (HeadlessBackend* h = the_headless()) h->script.insert({at_ms, {ev, a, b}});
}

}  // namespace zp
