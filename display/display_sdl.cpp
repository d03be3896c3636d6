// The desktop display: an SDL2 window showing the picture at an integer scale;
// the mouse and the first finger on a touch screen become the stylus, the
// keys are handed on as the device's. Window management (full screen, the
// pointer's capture) is this display's own; what the events mean is the shared
// delivery's (events.cpp).
#include <SDL.h>
#ifndef _WIN32
// (On Windows it brings the system's own window declarations, which clash with
// the device layer's.)
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "display/audio.h"
#include "display/display.h"
#include "display/events.h"
#include "display/picture.h"
#include "display/sdl.h"
#include "kz_gamehost.h"
#include "kz_sound.h"

namespace zp {
namespace {

constexpr int W = KZ_SCREEN_W;
constexpr int H = KZ_SCREEN_H;
// Room kept for the window's title bar when a scale is fitted to the screen.
constexpr int TITLE_BAR = 32;

int64_t monotonic_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// SDL's video start-up may print a library's complaint (no Wayland runtime
// directory, say) before we know there is no display at all; the program
// says that in its own words.
#ifdef _WIN32
// A Windows program has no console output to spare it from.
class QuietStderr {
public:
    QuietStderr() {}
};
#else
class QuietStderr {
public:
    QuietStderr() {
        fflush(stderr);
        saved_ = dup(2);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
    }

private:
    int saved_ = -1;
};
#endif

// The speakers: SDL's audio, fed from its queue. Each frame pushes the
// samples the mixer made for it, so the order is the mixer's and nothing is
// played twice; what SDL finds missing it plays as silence (an underrun,
// counted). The device opens at the first frame that is not silent: a
// program that plays no sound never opens one. No device is not an error:
// the program is told once and the run goes on silent.
class SdlAudio : public AudioOutput {
public:
    ~SdlAudio() override {
        if (device) {
            // What is queued plays out first (the sound of the quit, the
            // frames of a run's end), up to a second.
            for (int waited = 0; SDL_GetQueuedAudioSize(device) > 0 && waited < 1000; waited += 10) SDL_Delay(10);
            SDL_CloseAudioDevice(device);
        }
        if (initialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void play(const int16_t* stereo, int frames) override {
        if (failed) return;
        if (!device) {
            bool sound = false;
            for (int i = 0; i < frames * 2 && !sound; i++) sound = stereo[i] != 0;
            if (!sound || !open()) return;
        }
        const uint32_t bytes = uint32_t(frames) * 4;
        const uint32_t queued = SDL_GetQueuedAudioSize(device);
        const uint32_t now = SDL_GetTicks();
        // A gap of more than a few frames is a pause, not an underrun.
        const bool gap = now - last_push > 100;
        last_push = now;
        if (queued == 0) {
            if (primed && !gap) dry++;
            // A frame of silence ahead of the sound: the push of each frame then
            // lands while the one before it plays (one to two frames behind).
            std::vector<int16_t> silence(size_t(frames) * 2, 0);
            SDL_QueueAudio(device, silence.data(), bytes);
            primed = true;
        }
        SDL_QueueAudio(device, stereo, bytes);
    }

    uint64_t underruns() const override { return dry; }

private:
    bool open() {
        std::string why;
        {
            QuietStderr quiet;  // a sound server's or ALSA's complaints
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
                why = SDL_GetError();
            } else {
                initialised = true;
                SDL_AudioSpec want{}, have{};
                want.freq = KZ_AUDIO_RATE;
                want.format = AUDIO_S16SYS;
                want.channels = 2;
                want.samples = 512;  // about 12 ms a period
                device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
                if (!device) why = SDL_GetError();
            }
        }
        if (!device) {
            failed = true;
            complain_about_audio("no sound (" + (why.empty() ? std::string("no audio device") : why) +
                                 "); the game runs silent");
            return false;
        }
        SDL_PauseAudioDevice(device, 0);
        last_push = SDL_GetTicks();
        return true;
    }

    SDL_AudioDeviceID device = 0;
    bool initialised = false, failed = false, primed = false;
    uint32_t last_push = 0;
    uint64_t dry = 0;
};

class SdlBackend : public Backend {
public:
    SDL_Window* window = nullptr;
    // The picture goes straight into the window's surface, scaled and
    // converted through a table: no renderer, so nothing costs more than the
    // copy itself, with or without a graphics card.
    std::vector<uint32_t> lut;
    uint32_t lut_format = 0;
    SDL_Surface* last_surface = nullptr;
    SDL_Rect last_place{0, 0, 0, 0};
    int scale = 1;
    bool fullscreen = false;
    bool mouse_down = false;
    SDL_FingerID finger = 0;
    bool finger_down = false;
    std::vector<uint16_t> shown = std::vector<uint16_t>(W * H, 0);
    bool shown_stale = true;  // the window does not show `shown` yet
    bool strip_stale = true;  // nor the strip as it is now
    std::string title;
    bool closing = false;
    // The clock: milliseconds since the display opened. Its own, so that a
    // wait can end on a deadline to the microsecond rather than the millisecond.
    int64_t origin_ns = 0;
    uint32_t last_ticks = 0;
    // The X server's connection, waited on directly; -1 elsewhere.
    int events_fd = -1;
    // The gamepads, in the slots the game numbers them by (null: a free slot).
    SDL_GameController* pads[KZ_TAP_PADS] = {};
    bool pads_on = false;

    ~SdlBackend() override {
        for (int p = 0; p < KZ_TAP_PADS; p++) close_pad(p);
        if (pads_on) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // A gamepad that comes takes the first free slot; one that goes frees its own.
    void open_pad(int device) {
        int p = 0;
        while (p < KZ_TAP_PADS && pads[p]) p++;
        if (p == KZ_TAP_PADS) return;
        if (SDL_GameController* c = SDL_GameControllerOpen(device)) {
            for (SDL_GameController* other : pads)
                if (other == c) {
                    SDL_GameControllerClose(c);  // open already: SDL counted it again
                    return;
                }
            pads[p] = c;
        }
    }
    void close_pad(int p) {
        if (!pads[p]) return;
        SDL_GameControllerClose(pads[p]);
        pads[p] = nullptr;
        zp::raw_gamepad(p, false, 0, nullptr);
    }
    void read_pads() {
        for (int p = 0; p < KZ_TAP_PADS; p++) {
            if (!pads[p]) continue;
            uint16_t buttons = 0;
            for (int b = 0; b < KZ_TAP_BUTTONS; b++)
                if (SDL_GameControllerGetButton(pads[p], SDL_GameControllerButton(b))) buttons |= uint16_t(1u << b);
            int16_t axes[KZ_TAP_AXES];
            for (int a = 0; a < KZ_TAP_AXES; a++) axes[a] = SDL_GameControllerGetAxis(pads[p], SDL_GameControllerAxis(a));
            zp::raw_gamepad(p, true, buttons, axes);
        }
    }

    bool open(const SdlOptions& options, std::string& why, std::string& note) {
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // the mouse is not a touch as well
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");  // touches are told apart by their mouse id
        // The window surface is filled by us; no GL renderer underneath it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Stop signals are the process entry's (catch_stop_signals), on both displays.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // A game, not a video: the desktop may blank the screen while paused.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        {
            QuietStderr quiet;
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                why = SDL_GetError();
                return false;
            }
        }
        // Gamepads are a bonus: without them the window still opens.
        {
            QuietStderr quiet;
            pads_on = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        }
        // Without a display SDL may fall back to a driver that shows nothing:
        // taken only when asked for by name (SDL_VIDEODRIVER=offscreen, as
        // the tests under an emulator do), refused as no display otherwise.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        const bool shows_nothing =
            !driver || !strcmp(driver, "offscreen") || !strcmp(driver, "dummy") || !strcmp(driver, "evdev");
        if (shows_nothing && !(driver && asked && !SDL_strcasecmp(asked, driver))) {
            why = "no display";
            return false;
        }
        origin_ns = monotonic_ns();
        SDL_Rect usable{0, 0, 1024, 768};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 1024, 768};
        const int fits = std::max(1, std::min(usable.w / W, (usable.h - TITLE_BAR) / H));
        scale = options.scale;
        if (scale <= 0) {
            scale = std::max(1, std::min(fits, int(usable.h * 0.85) / H));
        } else if (scale > fits) {
            note = "scale " + std::to_string(scale) + " does not fit the screen (" + std::to_string(usable.w) +
                   " x " + std::to_string(usable.h) + " usable); using " + std::to_string(fits);
            scale = fits;
        }
        // The strip below the picture makes the window taller when the screen
        // has room for it at the picture's scale; it never makes the picture
        // smaller.
        const int strip = strip_height();
        const int height = strip > 0 && (H + strip) * scale <= usable.h - TITLE_BAR ? (H + strip) * scale : H * scale;
        window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, W * scale, height,
                                  SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (!window || !SDL_GetWindowSurface(window)) {
            why = SDL_GetError();
            return false;
        }
        SDL_SetWindowMinimumSize(window, W, H);
        int icon_size = 0;
        if (const uint32_t* icon = window_icon(icon_size)) {
            SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(const_cast<uint32_t*>(icon), icon_size, icon_size, 32,
                                                            icon_size * 4, 0x000000ffu, 0x0000ff00u, 0x00ff0000u,
                                                            0xff000000u);
            if (surface) {
                SDL_SetWindowIcon(window, surface);
                SDL_FreeSurface(surface);
            }
        }
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(_WIN32)
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
            events_fd = ConnectionNumber(info.info.x11.display);
#endif
        if (options.fullscreen) toggle_fullscreen();
        return true;
    }

    uint32_t ticks() override {
        last_ticks = uint32_t((monotonic_ns() - origin_ns) / 1000000);
        return last_ticks;
    }

    // The picture's place in the window: the largest integer scale that fits,
    // centred (letterboxed in full screen).
    SDL_Rect placement() { return layout().picture; }

    // The picture's place, and the strip's room: below the picture when the
    // window has room for it at the picture's scale (the two centred
    // together), else a column in the letterbox right of the picture when
    // that is wide enough, else none. Its size in picture pixels is the room
    // divided by the scale.
    struct Layout {
        SDL_Rect picture, strip;  // strip.w == 0: no strip
        int scale;
    };
    static constexpr int MIN_COLUMN = 72, COLUMN_GAP = 4;  // picture pixels
    Layout layout() {
        int ww = W, wh = H;
        if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
            ww = surface->w;
            wh = surface->h;
        }
        const int s = std::max(1, std::min(ww / W, wh / H)), sh = strip_height();
        Layout l{{(ww - W * s) / 2, (wh - H * s) / 2, W * s, H * s}, {0, 0, 0, 0}, s};
        if (sh <= 0) return l;
        if ((H + sh) * s <= wh) {
            l.picture.y = (wh - (H + sh) * s) / 2;
            l.strip = {l.picture.x, l.picture.y + H * s, W * s, sh * s};
        } else if (const int column = (ww - (l.picture.x + W * s)) / s - COLUMN_GAP; column >= MIN_COLUMN) {
            l.strip = {l.picture.x + (W + COLUMN_GAP) * s, l.picture.y, column * s, H * s};
        }
        return l;
    }

    // Window pixels to screen pixels; outside the picture gives coordinates
    // outside 0..239 / 0..319 (the stylus filter clamps them while held).
    void to_screen(double wx, double wy, int& x, int& y) {
        SDL_Rect p = placement();
        double s = double(p.w) / W;
        x = int(std::clamp(std::floor((wx - p.x) / s), -32768.0, 32767.0));
        y = int(std::clamp(std::floor((wy - p.y) / s), -32768.0, 32767.0));
    }

    void toggle_fullscreen() {
        fullscreen = !fullscreen;
        SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        redraw();
    }

    // The mouse as the stylus. While its button is down the mouse is
    // captured, so the drag goes on outside the window, and the system
    // pointer is hidden: the game's own cursor is the stylus then. Up, the
    // pointer shows again to aim the next press.
    void mouse(HWND target, Ev ev, double wx, double wy) {
        int x, y;
        to_screen(wx, wy, x, y);
        zp::raw_pointer(x, y, x >= 0 && x < W && y >= 0 && y < H);
        if (ev == Ev::StylusDown) {
            deliver(target, ticks(), ev, x, y);
            if (!stylus_filter().held()) return;  // off the picture
            mouse_down = true;
            SDL_CaptureMouse(SDL_TRUE);
            SDL_ShowCursor(SDL_DISABLE);
        } else if (ev == Ev::StylusMove) {
            if (mouse_down) deliver(target, ticks(), ev, x, y);
        } else if (mouse_down) {
            mouse_down = false;
            deliver(target, ticks(), ev, x, y);
            SDL_CaptureMouse(SDL_FALSE);
            SDL_ShowCursor(SDL_ENABLE);
        }
    }

    // The keys handed on: the device's, and the program's own.
    static int key_of(SDL_Keycode key) {
        switch (key) {
        case SDLK_UP: return VK_UP;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_ESCAPE: return KEY_ESCAPE;
        case SDLK_F9: return KEY_F9;
        case SDLK_F12: return KEY_F12;
        case SDLK_m: return KEY_M;
        case SDLK_p: return KEY_P;
        case SDLK_PAUSE: return KEY_PAUSE;
        case SDLK_SPACE: return KEY_SPACE;
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS: return KEY_PLUS;
        case SDLK_MINUS:
        case SDLK_KP_MINUS: return KEY_MINUS;
        // The rest of the keyboard, for a game's own keys (kz_game.h).
        case SDLK_BACKSPACE: return 0x08;
        case SDLK_TAB: return 0x09;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return 0x10;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return 0x11;
        case SDLK_CAPSLOCK: return 0x14;
        case SDLK_PAGEUP: return 0x21;
        case SDLK_PAGEDOWN: return 0x22;
        case SDLK_END: return 0x23;
        case SDLK_HOME: return 0x24;
        case SDLK_INSERT: return 0x2D;
        case SDLK_DELETE: return 0x2E;
        case SDLK_KP_MULTIPLY: return 0x6A;
        case SDLK_KP_PERIOD: return 0x6E;
        case SDLK_KP_DIVIDE: return 0x6F;
        case SDLK_SEMICOLON: return 0xBA;
        case SDLK_COMMA: return 0xBC;
        case SDLK_PERIOD: return 0xBE;
        case SDLK_SLASH: return 0xBF;
        case SDLK_BACKQUOTE: return 0xC0;
        case SDLK_LEFTBRACKET: return 0xDB;
        case SDLK_BACKSLASH: return 0xDC;
        case SDLK_RIGHTBRACKET: return 0xDD;
        case SDLK_QUOTE: return 0xDE;
        default: break;
        }
        if (key >= SDLK_a && key <= SDLK_z) return 0x41 + int(key - SDLK_a);
        if (key >= SDLK_0 && key <= SDLK_9) return 0x30 + int(key - SDLK_0);
        if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + int(key - SDLK_F1);
        if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61 + int(key - SDLK_KP_1);
        if (key == SDLK_KP_0) return 0x60;
        return 0;
    }

    void pause_for(HWND target, Ev ev, int key = 0) {
        if (closing) return;
        deliver(target, ticks(), ev, key);
        // A drag cut off by a pause (a window switch, the pause key) ends where it was.
        if (pause_clock().paused() && mouse_down) {
            int x, y;
            SDL_GetMouseState(&x, &y);
            mouse(target, Ev::StylusUp, x, y);
        }
    }

    void window_event(HWND target, const SDL_WindowEvent& w) {
        switch (w.event) {
        case SDL_WINDOWEVENT_CLOSE: deliver(target, ticks(), Ev::Close); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            redraw();
            break;
        case SDL_WINDOWEVENT_MINIMIZED: pause_for(target, Ev::Minimise); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: pause_for(target, Ev::Restore); break;
        case SDL_WINDOWEVENT_HIDDEN: pause_for(target, Ev::Hidden); break;
        case SDL_WINDOWEVENT_SHOWN: pause_for(target, Ev::Shown); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: pause_for(target, Ev::FocusLost); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: pause_for(target, Ev::FocusGained); break;
        case SDL_WINDOWEVENT_LEAVE: zp::raw_pointer(0, 0, false); break;
        default: break;
        }
    }

    void key(HWND target, const SDL_KeyboardEvent& k) {
        SDL_Keycode key = k.keysym.sym;
        const bool down = k.type == SDL_KEYDOWN, first = down && !k.repeat;
        const bool alt = (k.keysym.mod & KMOD_ALT) != 0, ctrl = (k.keysym.mod & KMOD_CTRL) != 0;
        if (first && (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)))) {
            toggle_fullscreen();
            return;
        }
        if (first && ctrl && key == SDLK_q) return deliver(target, ticks(), Ev::Close);
        // Alt with a key is the desktop's; a release always gets through so
        // that no key stays held.
        if (alt && down) return;
        const int code = key_of(key);
        if (first && (code == KEY_P || code == KEY_PAUSE || code == KEY_SPACE))
            pause_for(target, Ev::KeyDown, code);
        else if (code)
            deliver(target, ticks(), down ? Ev::KeyDown : Ev::KeyUp, code, down && !first);
    }

    void pump(HWND target) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT: deliver(target, ticks(), Ev::Close); break;
            case SDL_WINDOWEVENT: window_event(target, e.window); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (target && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    mouse(target, e.type == SDL_MOUSEBUTTONDOWN ? Ev::StylusDown : Ev::StylusUp, e.button.x,
                          e.button.y);
                break;
            case SDL_MOUSEMOTION:
                if (target && e.motion.which != SDL_TOUCH_MOUSEID) mouse(target, Ev::StylusMove, e.motion.x, e.motion.y);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Touches made up from the mouse are already counted as the mouse.
                if (!target || e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                if (e.type == SDL_FINGERDOWN) {
                    if (finger_down) break;  // one stylus: the first finger only
                    finger_down = true;
                    finger = e.tfinger.fingerId;
                } else if (!finger_down || e.tfinger.fingerId != finger) {
                    break;
                }
                int ww, wh, x, y;
                SDL_GetWindowSize(window, &ww, &wh);
                to_screen(e.tfinger.x * ww, e.tfinger.y * wh, x, y);
                if (e.type == SDL_FINGERDOWN) {
                    deliver(target, ticks(), Ev::StylusDown, x, y);
                    finger_down = stylus_filter().held();
                } else if (e.type == SDL_FINGERUP) {
                    finger_down = false;
                    deliver(target, ticks(), Ev::StylusUp, x, y);
                } else {
                    deliver(target, ticks(), Ev::StylusMove, x, y);
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: key(target, e.key); break;
            case SDL_CONTROLLERDEVICEADDED: open_pad(e.cdevice.which); break;
            case SDL_CONTROLLERDEVICEREMOVED:
                for (int p = 0; p < KZ_TAP_PADS; p++)
                    if (pads[p] && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads[p])) == e.cdevice.which)
                        close_pad(p);
                break;
            default: break;
            }
        }
        read_pads();
        deliver_end(target);
    }

    void idle() override {}

    // One sleep to the deadline, cut short by the display's events: on X the
    // connection is waited on with a timeout to the microsecond, so the frame
    // loop wakes once a frame, on time.
    void wait(uint32_t ms) override {
        if (ms == 0) return;
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
        const int64_t deadline = origin_ns + (int64_t(last_ticks) + ms) * 1000000;
        const int64_t left = deadline - monotonic_ns();
        if (left <= 0) return;
#ifndef _WIN32
        if (events_fd >= 0) {
            pollfd fd{events_fd, POLLIN, 0};
            timespec timeout{time_t(left / 1000000000), long(left % 1000000000)};
            ppoll(&fd, 1, &timeout, nullptr);
            return;
        }
#endif
        SDL_WaitEventTimeout(nullptr, int((left + 999999) / 1000000));
    }

    // A signal handler may not touch SDL's queue, so the paused wait is a
    // bounded one: the frame loop looks at the stop flag every 50 ms.
    void wait_paused() override { SDL_WaitEventTimeout(nullptr, 50); }

    static std::string narrow(const wchar_t* text) {
        std::string out;
        for (size_t i = 0; text[i] && i < 255; i++) out += text[i] < 128 ? char(text[i]) : '?';
        return out;
    }

    void retitle() override { SDL_SetWindowTitle(window, (title + shown_note()).c_str()); }

    void window_created(const wchar_t* text) override {
        title = narrow(text);
        closing = false;
        retitle();
        SDL_ShowWindow(window);
    }

    void title_changed(const wchar_t* text) override {
        title = narrow(text);
        retitle();
    }

    void window_destroyed() override {
        closing = true;
        SDL_HideWindow(window);
    }

    void redraw() {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface) return;
        const Layout l = layout();
        SDL_Rect place = l.picture;
        const int scale = l.scale;
        if (surface->format->BytesPerPixel != 4 || surface->w < place.w || surface->h < place.h) {
            // Uncommon window formats, and windows too small for the whole
            // picture: let SDL convert, scale and cut to the window.
            SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(shown.data(), W, H, 16, W * 2,
                                                                  SDL_PIXELFORMAT_RGB565);
            if (src) {
                SDL_FillRect(surface, nullptr, 0);
                SDL_BlitScaled(src, nullptr, surface, &place);
                SDL_FreeSurface(src);
            }
            StripPicture strip = l.strip.w > 0 ? paint_strip(l.strip.w / scale, l.strip.h / scale) : StripPicture{};
            if (strip.w > 0) {
                if (SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(strip.pixels.data(), strip.w, strip.h, 16,
                                                                           strip.w * 2, SDL_PIXELFORMAT_RGB565)) {
                    SDL_Rect to{l.strip.x, l.strip.y, strip.w * scale, strip.h * scale};
                    SDL_BlitScaled(from, nullptr, surface, &to);
                    SDL_FreeSurface(from);
                }
            }
            SDL_UpdateWindowSurface(window);
            return;
        }
        if (lut_format != surface->format->format) {
            lut.resize(65536);
            for (uint32_t p = 0; p < 65536; p++) {
                const Rgb888 c = rgb888(uint16_t(p));
                lut[p] = SDL_MapRGB(surface->format, c.r, c.g, c.b);
            }
            lut_format = surface->format->format;
        }
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        if (surface != last_surface || place.x != last_place.x || place.y != last_place.y ||
            place.w != last_place.w) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            last_surface = surface;
            last_place = place;
            strip_stale = true;
        }
        auto* base = static_cast<uint8_t*>(surface->pixels);
        scale_picture(shown.data(), lut.data(), base + size_t(place.y) * size_t(surface->pitch) + size_t(place.x) * 4,
                      surface->pitch, scale);
        if (strip_stale) draw_strip(surface, l);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(window);
        shown_stale = false;
    }

    // The strip into its room, each of its pixels scale x scale window
    // pixels, on black. Only when what it shows or its room has changed.
    void draw_strip(SDL_Surface* surface, const Layout& l) {
        strip_stale = false;
        const SDL_Rect room = l.strip;
        if (room.w <= 0) return;
        const int s = l.scale;
        StripPicture strip = paint_strip(room.w / s, room.h / s);
        auto* base = static_cast<uint8_t*>(surface->pixels);
        for (int y = 0; y < room.h; y++) {
            auto* row = reinterpret_cast<uint32_t*>(base + size_t(room.y + y) * size_t(surface->pitch)) + room.x;
            const int sy = y / s;
            for (int x = 0; x < room.w; x++) {
                const int sx = x / s;
                row[x] = lut[sy < strip.h && sx < strip.w ? strip.pixels[size_t(sy) * size_t(strip.w) + size_t(sx)] : 0];
            }
        }
    }

    void restrip() override {
        strip_stale = true;
        redraw();
    }

    // A picture like the one shown is not sent again: an idle title screen
    // costs the compose and nothing more.
    void present(const uint16_t* pixels) override {
        if (!shown_stale && !memcmp(shown.data(), pixels, size_t(W * H) * 2)) return;
        memcpy(shown.data(), pixels, size_t(W * H) * 2);
        redraw();
    }
};


}  // namespace

bool use_sdl(const SdlOptions& options, std::string& why, std::string& note) {
    auto sdl = std::make_unique<SdlBackend>();
    if (!sdl->open(options, why, note)) return false;
    install_backend(std::move(sdl), false);
    set_audio_output(std::make_unique<SdlAudio>());
    return true;
}

}  // namespace zp
