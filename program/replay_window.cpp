#include "program/replay_window.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "ZAriz.h"
#include "device/backend.h"
#include "display/audio.h"
#include "display/display.h"
#include "display/events.h"
#include "kz_internal.h"
#include "program/keys.h"

namespace zp {
namespace {

constexpr int SLOWEST = -2, FASTEST = 3;  // speeds 1/4x .. 8x, as powers of two

// The window's display, with the replay's own clock in front of it: that
// clock runs at the chosen speed and stands while paused, and while seeking
// it is a virtual one (as the headless display's) and nothing is shown.
class ReplayDisplay : public Backend {
public:
    explicit ReplayDisplay(std::unique_ptr<Backend> window) : inner(std::move(window)) { inner_last = inner->ticks(); }

    std::unique_ptr<Backend> inner;
    bool seeking = false, paused = false, restarting = false;
    int speed = 0;

    uint32_t ticks() override {
        const uint32_t t = inner->ticks();
        const uint64_t d = uint64_t(t - inner_last) * 1000;
        inner_last = t;
        if (!seeking && !paused) now_us += speed >= 0 ? d << speed : d >> -speed;
        return uint32_t(now_us / 1000);
    }

    void pump(HWND window) override {
        if (seeking) {
            // The window is still heard while seeking, a few times a second.
            const uint32_t t = inner->ticks();
            if (t - last_pump < 50) return;
            last_pump = t;
        }
        inner->pump(window);
    }

    void idle() override {
        if (!seeking) return inner->idle();
        if (polled_empty) now_us += 1000;
        polled_empty = true;
    }

    void delivered() override {
        polled_empty = false;
        inner->delivered();
    }

    void wait(uint32_t ms) override {
        if (seeking) {
            ticks();
            now_us += uint64_t(ms) * 1000;
            polled_empty = false;
            return;
        }
        if (paused) return inner->wait(50);
        const uint32_t real = speed >= 0 ? ms >> speed : ms << -speed;
        inner->wait(std::max<uint32_t>(real, 1));
    }

    void wait_paused() override { inner->wait_paused(); }
    void window_created(const wchar_t* title) override { inner->window_created(title); }
    // A run left for a seek closes the engine's window; the real one stays.
    void window_destroyed() override {
        if (!restarting) inner->window_destroyed();
    }
    void present(const uint16_t* pixels) override {
        if (!seeking) inner->present(pixels);
    }
    void retitle() override { inner->retitle(); }

private:
    uint64_t now_us = 0;
    uint32_t inner_last = 0, last_pump = 0;
    bool polled_empty = false;
};

// The speakers play only what is played at its own speed.
class ReplaySpeakers : public AudioOutput {
public:
    ReplaySpeakers(std::unique_ptr<AudioOutput> speakers, const ReplayDisplay& display)
        : inner(std::move(speakers)), display(display) {}
    void play(const int16_t* stereo, int frames) override {
        if (inner && !display.seeking && display.speed == 0) inner->play(stereo, frames);
    }
    uint64_t underruns() const override { return inner ? inner->underruns() : 0; }

private:
    std::unique_ptr<AudioOutput> inner;
    const ReplayDisplay& display;
};

std::string clock_text(uint32_t frame, uint32_t rate) {
    const uint32_t s = frame / std::max<uint32_t>(rate, 1);
    char text[32];
    snprintf(text, sizeof text, "%u:%02u", s / 60, s % 60);
    return text;
}

}  // namespace

int play_replay_window(const char* program, const Replay& replay, const std::function<int()>& run) {
    const ReplayHeader& head = replay.head;
    std::unique_ptr<AudioOutput> speakers = take_audio_output();
    auto owned = std::make_unique<ReplayDisplay>(take_backend());
    ReplayDisplay& display = *owned;
    install_backend(std::move(owned), false);
    set_audio_output(std::make_unique<ReplaySpeakers>(std::move(speakers), display));
    // The replay's own pause is Space: the window's focus leaves it running.
    set_pause_enabled(false);

    uint32_t target = 0;          // the frame a seek goes to: shown, and those before it not
    bool restart = false;         // a seek back: run again from the start
    uint32_t titled = 0;
    const uint32_t rate = head.frame_rate;
    const bool can_restart = replay_program().reset != nullptr;

    const auto retitle = [&](uint32_t frame) {
        std::string note = " - replay " + clock_text(frame, rate) + " frame " + std::to_string(frame) + " / " +
                           std::to_string(head.frames);
        if (display.speed != 0)
            note += display.speed > 0 ? " (" + std::to_string(1 << display.speed) + "x)"
                                      : " (1/" + std::to_string(1 << -display.speed) + "x)";
        if (display.paused) note += " paused";
        set_title_note(note);
        titled = frame;
    };

    set_key_handler([&](int key) {
        const uint32_t now = playback_frame();
        if (key == KEY_SPACE) {
            display.paused = !display.paused;
        } else if (key == KEY_PLUS || key == KEY_MINUS) {
            display.speed = std::clamp(display.speed + (key == KEY_PLUS ? 1 : -1), SLOWEST, FASTEST);
        } else if (key == int(VK_RIGHT)) {
            target = std::min<uint32_t>(head.frames, now + 10 * rate);
            display.seeking = target > now;
        } else if (key == int(VK_LEFT)) {
            if (!can_restart) return true;
            target = now > 10 * rate ? now - 10 * rate : 1;
            restart = true;
            // The frame under way ends at once (paused too), and the next one goes back.
            display.seeking = true;
        } else {
            return window_key(program, key);
        }
        retitle(now);
        return true;
    });

    set_playback_listener([&](uint32_t n) {
        if (restart) {
            restart = false;
            display.restarting = true;
            return false;
        }
        display.seeking = n < target;
        // The first frame says it is a replay; then every eighth.
        if (!display.seeking && (titled == 0 || n - titled >= 8 || n < titled || n == target)) retitle(n);
        return true;
    });

    int result = 0;
    for (;;) {
        start_playback(replay);
        result = run();
        if (!display.restarting) break;
        // Back to the start: the engine, the program and the device as they
        // were before the first frame, the same display and sound.
        const int muted = KZ_SoundMuted();
        kz_reset();
        replay_program().reset();
        device_reset();
        audio_reset();
        stylus_filter().reset();
        KZ_MuteSound(muted);
        display.restarting = false;
        display.seeking = target > 1;
    }
    set_playback_listener(nullptr);
    set_key_handler(nullptr);
    return result;
}

}  // namespace zp
