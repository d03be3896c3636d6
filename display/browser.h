// The page's canvas in a web browser (built with emscripten), target
// ZAriz::browser.
#pragma once

namespace zp {

// Makes the page's canvas the display in use.
bool use_browser();

}  // namespace zp
