// The page's canvas in a web browser (built with emscripten), target
// ZAriz::browser.
#pragma once

namespace zp {

// Makes the page's canvas the display in use.
bool use_browser();
// Gives the browser its turn (input, drawing, timers) and comes back: for a
// headless run in the page (set_headless_yield).
void browser_yield();

}  // namespace zp
