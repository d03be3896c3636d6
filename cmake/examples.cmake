# ---- examples: one file each, on the shared process entry --------------------------
# The brick-breaker is a game of its own, made by zariz_add_game as an
# author's would be (its name, title and version; its page in a web build,
# which builds only it); the others are plain programs on ZAriz::main.
file(GLOB ZARIZ_EXAMPLE_SOURCES CONFIGURE_DEPENDS ${ZARIZ_DIR}/examples/*.cpp)
if(EMSCRIPTEN)
  set(ZARIZ_EXAMPLE_SOURCES ${ZARIZ_DIR}/examples/brick.cpp)
endif()
foreach(src ${ZARIZ_EXAMPLE_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  if(name STREQUAL "brick")
    zariz_add_game(example_brick SOURCES ${src} NAME brick TITLE Brick VERSION 1.0
                   DESCRIPTION "Break the wall of bricks with a paddle and a ball" NO_INSTALL)
  else()
    add_executable(example_${name} ${src})
    target_link_libraries(example_${name} PRIVATE zariz_main)
  endif()
endforeach()
