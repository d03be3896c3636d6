// The desktop display: an SDL2 window showing the picture at an integer scale;
// the mouse and the first finger on a touch screen become the stylus, the
// arrow keys and Return the device's keys.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/display.h"

namespace zp {
namespace {

constexpr int W = KZ_SCREEN_W;
constexpr int H = KZ_SCREEN_H;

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

    ~SdlBackend() override {
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool open(const SdlOptions& options) {
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // the mouse is not a touch as well
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");  // touches are told apart by their mouse id
        // The window surface is filled by us; no GL renderer underneath it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Stop signals are the process entry's (catch_stop_signals), on both displays.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        // Without a display SDL may fall back to a driver that shows nothing.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || !strcmp(driver, "offscreen") || !strcmp(driver, "dummy") || !strcmp(driver, "evdev"))
            return false;
        scale = options.scale;
        if (scale <= 0) {
            SDL_Rect usable;
            int height = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? usable.h : 768;
            scale = std::max(1, int(height * 0.85) / H);
        }
        window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, W * scale, H * scale,
                                  SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (!window) return false;
        if (!SDL_GetWindowSurface(window)) return false;
        if (options.fullscreen) toggle_fullscreen();
        return true;
    }

    uint32_t ticks() override { return SDL_GetTicks(); }

    // The picture's place in the window: the largest integer scale that fits,
    // centred (letterboxed in full screen).
    SDL_Rect placement() {
        int ww = W, wh = H;
        if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
            ww = surface->w;
            wh = surface->h;
        }
        int s = std::max(1, std::min(ww / W, wh / H));
        return {(ww - W * s) / 2, (wh - H * s) / 2, W * s, H * s};
    }

    // Window pixels to screen pixels; outside the picture gives coordinates
    // outside 0..239 / 0..319, which the frame loop treats as lifted.
    void to_screen(double wx, double wy, int& x, int& y) {
        SDL_Rect p = placement();
        double s = double(p.w) / W;
        x = int(std::floor((wx - p.x) / s));
        y = int(std::floor((wy - p.y) / s));
        x = std::clamp(x, -32768, 32767);
        y = std::clamp(y, -32768, 32767);
    }

    void toggle_fullscreen() {
        fullscreen = !fullscreen;
        SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        redraw();
    }

    void stylus(HWND target, UINT message, double wx, double wy) {
        int x, y;
        to_screen(wx, wy, x, y);
        PostMessageW(target, message, message == WM_LBUTTONUP ? 0 : 1, MAKELPARAM(x, y));
    }

    static UINT vk_of(SDL_Keycode key) {
        switch (key) {
        case SDLK_UP: return VK_UP;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return VK_RETURN;
        default: return 0;
        }
    }

    void pump(HWND target) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                if (target) PostMessageW(target, WM_CLOSE, 0, 0);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE && target) PostMessageW(target, WM_CLOSE, 0, 0);
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    redraw();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (target && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    mouse_down = true;
                    stylus(target, WM_LBUTTONDOWN, e.button.x, e.button.y);
                }
                break;
            case SDL_MOUSEMOTION:
                if (target && mouse_down && e.motion.which != SDL_TOUCH_MOUSEID)
                    stylus(target, WM_MOUSEMOVE, e.motion.x, e.motion.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (target && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID &&
                    mouse_down) {
                    mouse_down = false;
                    stylus(target, WM_LBUTTONUP, e.button.x, e.button.y);
                }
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
                int ww, wh;
                SDL_GetWindowSize(window, &ww, &wh);
                UINT msg = e.type == SDL_FINGERDOWN ? WM_LBUTTONDOWN
                           : e.type == SDL_FINGERUP ? WM_LBUTTONUP
                                                    : WM_MOUSEMOVE;
                if (e.type == SDL_FINGERUP) finger_down = false;
                stylus(target, msg, e.tfinger.x * ww, e.tfinger.y * wh);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                SDL_Keycode key = e.key.keysym.sym;
                bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                if (e.type == SDL_KEYDOWN && !e.key.repeat &&
                    (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)))) {
                    toggle_fullscreen();
                    break;
                }
                // Alt with a key is the desktop's; a release always gets through
                // so that no key stays held.
                if (alt && e.type == SDL_KEYDOWN) break;
                UINT vk = vk_of(key);
                if (vk && target)
                    PostMessageW(target, e.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, vk,
                                 e.type == SDL_KEYDOWN ? 1 : LPARAM(0xC0000001u));
                break;
            }
            default:
                break;
            }
        }
    }

    // The frame loop sleeps until its last millisecond and polls through that
    // one; short naps between those polls keep it from spinning a core.
    void idle() override { std::this_thread::sleep_for(std::chrono::microseconds(200)); }

    void wait(uint32_t ms) override {
        if (ms > 0) SDL_WaitEventTimeout(nullptr, int(std::min<uint32_t>(ms, 1000)));
    }

    void window_created(const wchar_t* title) override {
        char narrow[256];
        size_t i = 0;
        for (; title[i] && i + 1 < sizeof narrow; i++) narrow[i] = title[i] < 128 ? char(title[i]) : '?';
        narrow[i] = 0;
        SDL_SetWindowTitle(window, narrow);
        SDL_ShowWindow(window);
    }

    void window_destroyed() override { SDL_HideWindow(window); }

    void redraw() {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface) return;
        SDL_Rect place = placement();
        const int scale = place.w / W;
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
        }
        auto* base = static_cast<uint8_t*>(surface->pixels);
        scale_picture(shown.data(), lut.data(), base + size_t(place.y) * size_t(surface->pitch) + size_t(place.x) * 4,
                      surface->pitch, scale);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(window);
    }

    void present(const uint16_t* pixels) override {
        memcpy(shown.data(), pixels, size_t(W * H) * 2);
        redraw();
    }
};


}  // namespace

bool use_sdl(const SdlOptions& options) {
    auto sdl = std::make_unique<SdlBackend>();
    if (!sdl->open(options)) return false;
    install_backend(std::move(sdl), false);
    return true;
}

}  // namespace zp
