# The developer tools built with the engine (this machine's builds only: a tool
# runs where it is built). render_fonts draws the five built-in fonts and the
# debug font through the engine into a picture, the README's docs/fonts.png:
#   cmake --build build --target render_fonts && build/render_fonts docs/fonts.png
# It is part of every build, so that a change to the engine that breaks it shows
# at once; scripts/check-generated.sh compares its picture with the tree's.
if(CMAKE_CROSSCOMPILING OR NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

# Its own main(), and WinMain from the engine's process entry.
add_executable(render_fonts ${ZARIZ_DIR}/tools/render_fonts.cpp)
target_link_libraries(render_fonts PRIVATE zariz_winmain zariz_program)
# It reaches into the display floor for the headless display, and the program's for the picture writer.
target_include_directories(render_fonts PRIVATE ${ZARIZ_DIR})
