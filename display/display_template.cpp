// A new display, to copy: what a port to another window system, console or
// canvas takes. Copy this file to display/display_NAME.cpp, fill in each
// function, add a target for it in cmake/displays.cmake (with what the system
// needs linked to it alone), and give the program a way to choose it in
// open_display (program/entry.cpp). The device's calls (device/wince.cpp) run
// on whichever display is installed; the headless display
// (display_headless.cpp) is the smallest complete one, the SDL window
// (display_sdl.cpp) a full one.
#include "display/display.h"
#include "display/events.h"
#include "display/picture.h"

namespace zp {
namespace {

class TemplateBackend : public Backend {
public:
    // Milliseconds from any fixed start, never going back. The engine reads it
    // through the pause clock, so a pause is left out for you.
    uint32_t ticks() override { return 0; }

    // Read everything the system has queued and hand each event on with
    // deliver(window, ticks(), Ev::..., a, b): pointer or touch positions in
    // screen pixels (0..239, 0..319; off the picture is fine), keys as the
    // device's virtual-key codes or KEY_*, the close button as Ev::Close,
    // focus, minimise and hide as their Ev. A mouse moving with no button
    // held goes to zp::raw_pointer, gamepads to zp::raw_gamepad (kz_gamehost.h).
    // End with deliver_end(window).
    void pump(HWND window) override { deliver_end(window); }

    // A poll found nothing (idle) or something (delivered): for a display
    // that keeps its own notion of time, as the headless one does.
    void idle() override {}
    void delivered() override {}

    // Sleep until the system has an event or `ms` milliseconds have passed.
    // A display that sleeps less only costs power; one that sleeps more
    // slows the game down.
    void wait(uint32_t ms) override { (void)ms; }

    // Paused (minimised, hidden, without focus): sleep until the system has
    // an event or about 100 ms have passed (a stop signal is looked for in
    // between), whichever comes first.
    void wait_paused() override {}

    // The program's window appeared with this title (title_note() goes after
    // it), or went away: show and hide yours.
    void window_created(const wchar_t* title) override { (void)title; }
    void window_destroyed() override {}

    // A new picture, KZ_SCREEN_W x KZ_SCREEN_H RGB565, row by row: convert
    // it with rgb888 (or a table made from it) and show it, scaled with
    // scale_picture if the window is larger. It may be the same picture as
    // before: skipping the work then keeps an idle game cheap.
    void present(const uint16_t* pixels) override { (void)pixels; }

    // title_note() changed: show the title again.
    void retitle() override {}
};

}  // namespace

// The display's own "use" function, declared in a header of its own
// (display/NAME.h) for the program to call: open the system's window, then
// install the display. False, with nothing left open, when it cannot.
bool use_template() {
    install_backend(std::make_unique<TemplateBackend>(), false);
    return true;
}

}  // namespace zp
