// Found first on the include path of the device, engine and shared display
// files: SDL belongs to the desktop window's file alone (display/display_sdl.cpp).
#error "SDL is not for this floor: only display/display_sdl.cpp includes SDL"
