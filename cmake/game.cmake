
# ---- the game: its program, page or zip, through zariz_add_game as any author's ----------
# zariz_game (an object library: the game's sources and embedded pictures and
# sounds) is what the tests link; zariz the program, with the desktop side
# below linked before the process entry. The window's title stays the
# original's; the players' name for the game is Sparkbox.
file(GLOB ZARIZ_GAME_SOURCES CONFIGURE_DEPENDS ${ZARIZ_DIR}/game/*.cpp)
set(ZARIZ_GAME_ICONS ${ZARIZ_DIR}/dist/icons/zariz.svg ${ZARIZ_DIR}/dist/icons/zariz.ico)
foreach(size 16 32 48 64 128 256)
  list(APPEND ZARIZ_GAME_ICONS ${ZARIZ_DIR}/dist/icons/zariz-${size}.png)
endforeach()
# The project's own packages (desktop-package.cmake) hold the game beside the
# engine; the zip (windows-package.cmake) is the function's, with a README.
set(ZARIZ_GAME_ARGS NO_PACKAGE)
if(WIN32)
  set(ZARIZ_GAME_ARGS "")
endif()
# Installed only from this project's own build of it.
if(NOT PROJECT_IS_TOP_LEVEL OR NOT ZARIZ_GAME)
  list(APPEND ZARIZ_GAME_ARGS NO_INSTALL)
endif()
if(DEFINED ZARIZ_PAGE_DIR)
  list(APPEND ZARIZ_GAME_ARGS PAGE_DIR ${ZARIZ_PAGE_DIR})
endif()
zariz_add_game(zariz
  SOURCES ${ZARIZ_GAME_SOURCES}
  ASSETS ${ZARIZ_DIR}/game/assets
  NAME zariz
  TITLE Sparkbox
  WINDOW_TITLE "Coded using ZAriz"
  VERSION ${PROJECT_VERSION}
  DESCRIPTION "Lead the homing balls into the squares and chain the bursts"
  ICON ${ZARIZ_GAME_ICONS}
  ID net.zariz.zariz
  DESKTOP_FILE ${ZARIZ_DIR}/dist/zariz.desktop
  METAINFO ${ZARIZ_DIR}/dist/net.zariz.zariz.metainfo.xml.in
  LIBRARIES zariz_desktop
  ${ZARIZ_GAME_ARGS})
# The program's own options (--demo, --best-file, ...) and its strip.
target_sources(zariz PRIVATE ${ZARIZ_DIR}/program/zariz.cpp)
target_include_directories(zariz_game PUBLIC ${ZARIZ_DIR}/game)
# The demo's pilot moves the raw stylus, as the window procedure does.
target_include_directories(zariz_game PRIVATE ${ZARIZ_DIR})

# The game's desktop side: its best score kept between runs, its icon, the
# strip below the picture.
add_library(zariz_desktop STATIC ${ZARIZ_DIR}/program/best_score.cpp ${ZARIZ_DIR}/program/icon_data.cpp
            ${ZARIZ_DIR}/program/strip.cpp)
target_include_directories(zariz_desktop PUBLIC ${ZARIZ_DIR})
target_link_libraries(zariz_desktop PUBLIC zariz_engine)
target_compile_features(zariz_desktop PUBLIC cxx_std_20)

if(NOT ZARIZ_GAME)
  set_target_properties(zariz zariz_game PROPERTIES EXCLUDE_FROM_ALL ON)
endif()

# The options' documentation, from the option table --help shows: the manual
# page's SYNOPSIS and OPTIONS and the README's table of options lie between
# marker comments and are written from the program's option table
# (tools/options_doc.h) by zariz_options: the program's own sources, the entry
# without its main() and the game's options, with a main() of its own, so that
# it lists exactly what the program takes. scripts/gen-options.sh rewrites the
# checked-in copies; test_game_options fails while they differ from the table.
add_library(zariz_options_table OBJECT EXCLUDE_FROM_ALL ${ZARIZ_DIR}/program/entry.cpp ${ZARIZ_DIR}/program/zariz.cpp
            ${ZARIZ_DIR}/tools/options_doc.cpp)
target_compile_definitions(zariz_options_table PRIVATE ZARIZ_NO_MAIN ZARIZ_VERSION="${PROJECT_VERSION}")
# Without main() the entry's helpers for it go unused.
target_compile_options(zariz_options_table PRIVATE -Wno-unused-function)
target_include_directories(zariz_options_table PUBLIC ${ZARIZ_DIR}/tools ${ZARIZ_DIR}/program/include ${ZARIZ_DIR})
# The game's objects come with zariz_game itself, linked beside this.
target_link_libraries(zariz_options_table PUBLIC zariz_engine zariz_program ${ZARIZ_WINDOW_DISPLAY} zariz_game
                      zariz_desktop)
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(zariz_options EXCLUDE_FROM_ALL ${ZARIZ_DIR}/tools/zariz_options.cpp)
  target_link_libraries(zariz_options PRIVATE zariz_options_table zariz_game zariz_program)
endif()
