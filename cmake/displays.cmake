# The displays that open a window, each a target of its own that brings what it
# needs: ZAriz::sdl (the desktop window, SDL2) and ZAriz::browser (the page's
# canvas, emscripten). ZAriz::main brings in the one for its platform.
if(EMSCRIPTEN)
  add_library(zariz_browser STATIC ${ZARIZ_DIR}/display/display_browser.cpp)
  add_library(ZAriz::browser ALIAS zariz_browser)
  set(ZARIZ_WINDOW_DISPLAY zariz_browser)
else()
  add_library(zariz_sdl STATIC ${ZARIZ_DIR}/display/display_sdl.cpp)
  add_library(ZAriz::sdl ALIAS zariz_sdl)
  target_link_libraries(zariz_sdl PRIVATE PkgConfig::SDL2)
  set(ZARIZ_WINDOW_DISPLAY zariz_sdl)
endif()
target_link_libraries(${ZARIZ_WINDOW_DISPLAY} PUBLIC zariz_engine)
target_include_directories(${ZARIZ_WINDOW_DISPLAY} PRIVATE ${ZARIZ_DIR})

# What a new display takes, compiled with every build so that it keeps up with
# the interface: a template with a comment per function (never linked into a
# program).
add_library(zariz_display_template OBJECT ${ZARIZ_DIR}/display/display_template.cpp)
target_link_libraries(zariz_display_template PRIVATE zariz_engine)
target_include_directories(zariz_display_template PRIVATE ${ZARIZ_DIR})
