# ZAriz::engine: the device layer (device/), the engine (engine/), and the
# display every program has (display/ without the windows: the shared state,
# the event delivery and the headless display, the null driver). It links no
# SDL: a program that never opens a window links nothing more than giflib
# and libpng.
file(GLOB ZARIZ_ENGINE_SOURCES CONFIGURE_DEPENDS ${ZARIZ_DIR}/engine/*.cpp ${ZARIZ_DIR}/engine/data/*.cpp)
add_library(zariz_engine STATIC
  ${ZARIZ_ENGINE_SOURCES}
  ${ZARIZ_DIR}/device/wince.cpp
  ${ZARIZ_DIR}/device/host_path.cpp
  ${ZARIZ_DIR}/display/display.cpp
  ${ZARIZ_DIR}/display/audio.cpp
  ${ZARIZ_DIR}/display/events.cpp
  ${ZARIZ_DIR}/display/picture.cpp
  ${ZARIZ_DIR}/display/stylus.cpp
  ${ZARIZ_DIR}/display/display_headless.cpp)
add_library(ZAriz::engine ALIAS zariz_engine)
# One public include root, one spelling: #include "ZAriz.h". The source root
# is for the floors' own includes (device/..., display/...).
target_include_directories(zariz_engine PUBLIC $<BUILD_INTERFACE:${ZARIZ_DIR}/engine> PRIVATE ${ZARIZ_DIR})
# SDL is not the engine's: SDL.h and SDL2/SDL.h from any of these files stop
# the build with a message (a check in the tests proves it).
target_include_directories(zariz_engine BEFORE PRIVATE ${ZARIZ_DIR}/cmake/no-sdl)
target_compile_features(zariz_engine PUBLIC cxx_std_20)
if(EMSCRIPTEN)
  # A game's own code in a page, also outside this folder, is built and linked
  # for the machine the engine is (deps.cmake says why).
  target_compile_options(zariz_engine INTERFACE -msimd128 -mbulk-memory)
  target_link_options(zariz_engine INTERFACE -msimd128 -mbulk-memory)
endif()
# giflib and libpng read the pictures (GIF, and PNG for the images authors load).
target_link_libraries(zariz_engine PRIVATE ${ZARIZ_GIF} ${ZARIZ_PNG})
# The mixer's loops are written to be vectorised, which the usual -O2 leaves
# undone (its cost model takes no loop that needs a run-time check).
set_source_files_properties(${ZARIZ_DIR}/engine/kz_sound.cpp PROPERTIES
                            COMPILE_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:-O3>")
