
# ---- the game, with its pictures embedded at build time ----------------------------
# An object library: its game::main is part of every program that links it.
file(GLOB ZARIZ_GAME_SOURCES CONFIGURE_DEPENDS ${ZARIZ_DIR}/game/*.cpp)
file(GLOB ZARIZ_GAME_ASSETS CONFIGURE_DEPENDS ${ZARIZ_DIR}/game/assets/*.gif ${ZARIZ_DIR}/game/assets/*.wav)
set(ZARIZ_ASSET_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/game_assets.cpp)
string(REPLACE ";" "|" ZARIZ_GAME_ASSET_LIST "${ZARIZ_GAME_ASSETS}")
add_custom_command(
  OUTPUT ${ZARIZ_ASSET_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DOUT=${ZARIZ_ASSET_SOURCE} -DASSETS=${ZARIZ_GAME_ASSET_LIST}
          -P ${ZARIZ_DIR}/cmake/embed.cmake
  DEPENDS ${ZARIZ_GAME_ASSETS} ${ZARIZ_DIR}/cmake/embed.cmake
  COMMENT "Embedding the game's pictures and sounds"
  VERBATIM)
add_library(zariz_game OBJECT EXCLUDE_FROM_ALL ${ZARIZ_GAME_SOURCES} ${ZARIZ_ASSET_SOURCE})
target_include_directories(zariz_game PUBLIC ${ZARIZ_DIR}/game)
target_link_libraries(zariz_game PUBLIC zariz_engine)
# The demo's pilot moves the raw stylus, as the window procedure does.
target_include_directories(zariz_game PRIVATE ${ZARIZ_DIR})

# The game's desktop side: its best score kept between runs, its icon, the
# strip below the picture.
add_library(zariz_desktop STATIC ${ZARIZ_DIR}/program/best_score.cpp ${ZARIZ_DIR}/program/icon_data.cpp
            ${ZARIZ_DIR}/program/strip.cpp)
target_include_directories(zariz_desktop PUBLIC ${ZARIZ_DIR})
target_link_libraries(zariz_desktop PUBLIC zariz_engine)
target_compile_features(zariz_desktop PUBLIC cxx_std_20)

# The desktop executable: the shared process entry and the game.
add_executable(zariz ${ZARIZ_DIR}/program/zariz.cpp)
if(WIN32)
  # The program file's icon ("GAME_ICON") and version, as Explorer shows them.
  enable_language(RC)
  set(ZARIZ_ICO ${ZARIZ_DIR}/dist/icons/zariz.ico)
  configure_file(${ZARIZ_DIR}/packaging/windows/zariz.rc.in ${CMAKE_CURRENT_BINARY_DIR}/zariz.rc @ONLY)
  target_sources(zariz PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/zariz.rc)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/zariz.rc PROPERTIES OBJECT_DEPENDS ${ZARIZ_ICO})
endif()
# The desktop side before the entry: the best score's folder is the saved
# values' (the entry's program services).
target_link_libraries(zariz PRIVATE zariz_game zariz_desktop zariz_main)
if(NOT ZARIZ_GAME)
  set_target_properties(zariz PROPERTIES EXCLUDE_FROM_ALL ON)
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
