# The tests' harness (the real engine on the headless display), the tests,
# one executable per area, and their labels.
if(ZARIZ_TESTS OR ZARIZ_BENCH)
  file(GLOB ZARIZ_TEST_SUPPORT CONFIGURE_DEPENDS ${ZARIZ_DIR}/tests/support/*.cpp)
  add_library(zariz_test_support STATIC ${ZARIZ_TEST_SUPPORT})
  # The tests' GIF builders write with giflib's encoder.
  target_link_libraries(zariz_test_support PUBLIC zariz_engine GIF::GIF)
  # Tests and benchmarks reach into every floor and the engine's internals.
  target_include_directories(zariz_test_support PUBLIC ${ZARIZ_DIR} ${ZARIZ_DIR}/tests)
  # The scripted game the engine's tests run (the game's own tests run the real one).
  add_library(zariz_test_game OBJECT ${ZARIZ_DIR}/tests/scripted_game.cpp)
  target_link_libraries(zariz_test_game PUBLIC zariz_test_support)
endif()

if(ZARIZ_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  foreach(kind GIF WAV)
    if(NOT EXISTS ${ZARIZ_${kind}_CORPUS}/MANIFEST.tsv)
      if(ZARIZ_REQUIRE_${kind}_CORPUS)
        message(FATAL_ERROR "${kind} corpus not found at ${ZARIZ_${kind}_CORPUS} (ZARIZ_${kind}_CORPUS)")
      endif()
      message(WARNING "${kind} corpus not found at ${ZARIZ_${kind}_CORPUS}: its corpus tests will be skipped "
                     "(set ZARIZ_${kind}_CORPUS)")
    endif()
  endforeach()
  # Every test has a time limit, so that a hang fails with its name instead of
  # holding up the run. The slowest take about 3 s, and 10 to 25 s in a
  # sanitizer build on a busy machine; the executables with the slowest ones
  # (many whole runs of the program, the whole GIF corpus, which grows apart
  # from the code) get twice as long.
  set(ZARIZ_TEST_TIMEOUT 60 CACHE STRING
      "Seconds a test may run before it counts as hung (raise it for an emulator or a slow machine)")
  set(ZARIZ_LONG_TESTS test_blit test_cli test_gif test_game_golden)
  # What a test needs beyond a plain run, as labels. A machine that cannot
  # offer one leaves out the tests that carry it (ctest -L / -LE select them):
  #   window         an SDL window on a display (ZARIZ_REQUIRE_DISPLAY=1: fail, not skip, without one)
  #   child-process  starts the program as a child (through the emulator, in a cross build)
  #   posix          POSIX fixtures: private folders, permissions, setenv, signals
  #   malloc-hook    replaces malloc, passing on to the C library's own entry points
  #   corpus         reads a shared corpus (GIF, WAV)
  #   golden         compares whole pictures or runs with checked-in ones
  set(ZARIZ_LABELS_test_display window)
  set(ZARIZ_LABELS_test_signals child-process posix)
  set(ZARIZ_LABELS_test_cli child-process posix)
  set(ZARIZ_LABELS_test_best_score posix)
  set(ZARIZ_LABELS_test_gif_alloc malloc-hook)
  set(ZARIZ_LABELS_test_gif corpus)
  set(ZARIZ_LABELS_test_wav corpus)
  set(ZARIZ_LABELS_test_game_golden golden)
  set(ZARIZ_LABELS_LEFT_OUT "")
  if(WIN32)
    list(APPEND ZARIZ_LABELS_LEFT_OUT posix malloc-hook)
  endif()
  # A child is started through the cross build's emulator, as ctest starts the
  # test itself: the test is built with its words (ZARIZ_EMULATOR, "" here).
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " ZARIZ_EMULATOR_WORDS)
  # The SDL video driver of the tests' windows, where the machine's own cannot
  # serve them: under qemu-user the target's SDL2 has no window system to
  # load, and SDL's offscreen driver (the window and its surface in memory,
  # with events as SDL queues them) stands in.
  set(default_driver "")
  if(CMAKE_CROSSCOMPILING AND NOT WIN32)
    set(default_driver offscreen)
  endif()
  set(ZARIZ_TEST_VIDEO_DRIVER "${default_driver}" CACHE STRING
      "SDL_VIDEODRIVER for the tests' windows (empty: SDL's own choice)")
  set(ZARIZ_TEST_ENVIRONMENT "")
  set(ZARIZ_TEST_ENVIRONMENT_QUOTED "")
  if(ZARIZ_TEST_VIDEO_DRIVER)
    set(ZARIZ_TEST_ENVIRONMENT ENVIRONMENT "SDL_VIDEODRIVER=${ZARIZ_TEST_VIDEO_DRIVER}")
    set(ZARIZ_TEST_ENVIRONMENT_QUOTED "ENVIRONMENT \"SDL_VIDEODRIVER=${ZARIZ_TEST_VIDEO_DRIVER}\"")
    message(STATUS "The tests' windows use SDL's ${ZARIZ_TEST_VIDEO_DRIVER} video driver")
  endif()
  if(ZARIZ_LABELS_LEFT_OUT)
    message(STATUS "Tests left out here, by label: ${ZARIZ_LABELS_LEFT_OUT}")
  endif()
  set(properties "")
  file(GLOB ZARIZ_TEST_SOURCES CONFIGURE_DEPENDS ${ZARIZ_DIR}/tests/test_*.cpp)
  foreach(src ${ZARIZ_TEST_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    foreach(label ${ZARIZ_LABELS_${name}})
      if(label IN_LIST ZARIZ_LABELS_LEFT_OUT)
        list(REMOVE_ITEM ZARIZ_TEST_SOURCES ${src})
      endif()
    endforeach()
  endforeach()
  foreach(src ${ZARIZ_TEST_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    if(name MATCHES "^test_game")
      target_link_libraries(${name} PRIVATE zariz_game)
    else()
      target_link_libraries(${name} PRIVATE zariz_test_game)
    endif()
    target_link_libraries(${name} PRIVATE zariz_winmain zariz_test_support GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE ZARIZ_SOURCE_DIR="${ZARIZ_DIR}"
                                               ZARIZ_GIF_CORPUS="${ZARIZ_GIF_CORPUS}"
                                               ZARIZ_WAV_CORPUS="${ZARIZ_WAV_CORPUS}"
                                               ZARIZ_EMULATOR="${ZARIZ_EMULATOR_WORDS}")
    set(lock "")
    if(name STREQUAL "test_display")
      # Its windows share one X server: two at once take the focus from each
      # other, and a window that loses it pauses its game until it comes back.
      set(lock RESOURCE_LOCK x_display)
    endif()
    set(labels unit)
    if(ZARIZ_LABELS_${name})
      set(labels ${ZARIZ_LABELS_${name}})
    endif()
    set(timeout ${ZARIZ_TEST_TIMEOUT})
    if(name IN_LIST ZARIZ_LONG_TESTS)
      math(EXPR timeout "2 * ${ZARIZ_TEST_TIMEOUT}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${timeout} ${lock})
    # Labels and environment are set on the discovered tests by the file
    # below, once ctest has read their list: given to gtest_discover_tests, a
    # list of two labels or more is split, and its second label taken for the
    # name of a property (test_cli and test_signals lost `posix` that way).
    string(APPEND properties "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES "
                             "LABELS \"${labels}\" ${ZARIZ_TEST_ENVIRONMENT_QUOTED})\nendif()\n")
  endforeach()
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/zariz_test_properties.cmake "${properties}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/zariz_test_properties.cmake)
  # The tests that look into SDL or giflib themselves, or use the program's services.
  target_link_libraries(test_display PRIVATE zariz_sdl zariz_program PkgConfig::SDL2)
  # The image tests write their PNG files with libpng.
  target_link_libraries(test_gfx PRIVATE ${ZARIZ_PNG})
  # The stop-signal tests run the program itself.
  if(TARGET test_signals)
    add_dependencies(test_signals zariz)
    target_compile_definitions(test_signals PRIVATE ZARIZ_PROGRAM="$<TARGET_FILE:zariz>")
    target_link_libraries(test_signals PRIVATE zariz_program GIF::GIF)
  endif()
  target_link_libraries(test_recorder PRIVATE zariz_program GIF::GIF)
  target_link_libraries(test_desktop_input PRIVATE zariz_program)
  target_link_libraries(test_game_desktop PRIVATE zariz_program GIF::GIF PNG::PNG)
  target_link_libraries(test_game_replay PRIVATE zariz_program)
  target_link_libraries(test_author_input PRIVATE zariz_program)
  if(TARGET test_best_score)
    # Its folders come from the saved values' (the program's).
    target_link_libraries(test_best_score PRIVATE zariz_desktop zariz_program)
  endif()
  target_link_libraries(test_strip PRIVATE zariz_desktop)
  # The program itself, run as a user would.
  if(TARGET test_cli)
    target_compile_definitions(test_cli PRIVATE ZARIZ_PROGRAM="$<TARGET_FILE:zariz>" ZARIZ_VERSION="${PROJECT_VERSION}")
    add_dependencies(test_cli zariz)
  endif()
  target_link_libraries(test_text PRIVATE GIF::GIF)
  # The README and the manual page checked against the option table.
  target_link_libraries(test_game_options PRIVATE zariz_options_table zariz_program)
  # Each example's picture after 100 headless frames equals the one its README shows.
  if(ZARIZ_EXAMPLES)
    # The script runs the program itself: through the emulator in a cross build.
    string(REPLACE ";" "|" ZARIZ_EMULATOR "${CMAKE_CROSSCOMPILING_EMULATOR}")
    foreach(src ${ZARIZ_EXAMPLE_SOURCES})
      get_filename_component(name ${src} NAME_WE)
      add_test(NAME example_${name}_picture
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:example_${name}> "-DEMULATOR=${ZARIZ_EMULATOR}"
                -DPICTURE=${ZARIZ_DIR}/examples/pictures/${name}.png -DAUDIO=${ZARIZ_DIR}/examples/pictures/${name}.audio
                -DOUT=${CMAKE_CURRENT_BINARY_DIR}/example_${name}.png -P ${ZARIZ_DIR}/examples/picture.cmake)
      set_tests_properties(example_${name}_picture PROPERTIES LABELS golden TIMEOUT ${ZARIZ_TEST_TIMEOUT})
    endforeach()
  endif()
endif()

# zariz_add_game refuses a wrong call at configuration, with what is wrong.
if(ZARIZ_TESTS AND NOT CMAKE_CROSSCOMPILING)
  foreach(case_message
      "name|NAME 'My Game' is not 1 to 32 of a-z"
      "name-long|NAME 'x+' is not 1 to 32 of a-z"
      "version|VERSION '1.x' is not a version"
      "title|TITLE 'x+' is not 1 to 64 printable ASCII characters"
      "description|DESCRIPTION is one line of text"
      "unknown|unknown arguments ASSET;assets"
      "no-sources|no SOURCES"
      "assets-missing|ASSETS .*/nowhere is not a folder"
      "assets-twice|two assets are named 'ship'"
      "icon-missing|ICON .*/nothere.png does not exist"
      "icon-kind|a .png, .svg or .ico is needed"
      "icon-not-png|icon.png is not a PNG file"
      "icon-size|is 240 x 320: square, 16 to 512, is needed")
    string(REPLACE "|" ";" case_message "${case_message}")
    list(GET case_message 0 case)
    list(GET case_message 1 message)
    # CMake wraps a long message across lines.
    string(REPLACE " " "[ \n]+" message "${message}")
    add_test(NAME add_game_refuses_${case}
      COMMAND ${CMAKE_COMMAND} -S ${ZARIZ_DIR}/tests/add_game -B ${CMAKE_CURRENT_BINARY_DIR}/add_game/${case}
              -DZARIZ_DIR=${ZARIZ_DIR} -DCASE=${case})
    set_tests_properties(add_game_refuses_${case} PROPERTIES LABELS unit TIMEOUT 120
                         PASS_REGULAR_EXPRESSION "zariz_add_game\\(game\\): .*${message}")
  endforeach()
endif()

# The floors: no include runs up or beside (scripts/check-layers.py, and its
# own check that it finds planted faults), and an engine file that includes
# SDL, in either spelling, does not build.
if(ZARIZ_TESTS AND NOT CMAKE_CROSSCOMPILING)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME layering COMMAND Python3::Interpreter ${ZARIZ_DIR}/scripts/check-layers.py ${ZARIZ_DIR})
  add_test(NAME layering_finds_planted_faults COMMAND Python3::Interpreter ${ZARIZ_DIR}/scripts/check-layers.py --self-test)
  foreach(spelling SDL_h SDL2_SDL_h)
    add_library(zariz_probe_${spelling} OBJECT EXCLUDE_FROM_ALL ${ZARIZ_DIR}/tests/layering/engine_includes_${spelling}.cpp)
    target_include_directories(zariz_probe_${spelling} PRIVATE $<TARGET_PROPERTY:zariz_engine,INCLUDE_DIRECTORIES>)
    add_test(NAME layering_engine_without_sdl_${spelling}
             COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target zariz_probe_${spelling})
    set_tests_properties(layering_engine_without_sdl_${spelling} PROPERTIES
                         PASS_REGULAR_EXPRESSION "SDL is not for this floor" LABELS layering TIMEOUT 120)
  endforeach()
  set_tests_properties(layering layering_finds_planted_faults PROPERTIES LABELS layering TIMEOUT ${ZARIZ_TEST_TIMEOUT})
endif()

# A game's return is the process's exit code, headless and with a window; and a
# game may name its own DWORD, POINT, RECT, HWND and pal beside the engine's
# headers.
if(ZARIZ_TESTS)
  add_executable(own_names ${ZARIZ_DIR}/tests/consumer/own_names.cpp)
  target_link_libraries(own_names PRIVATE zariz_main)
  string(REPLACE ";" "|" ZARIZ_EMULATOR "${CMAKE_CROSSCOMPILING_EMULATOR}")
  foreach(mode headless window)
    set(args "--frames|50")
    set(window 0)
    if(mode STREQUAL headless)
      set(args "--headless|--frames|50")
    else()
      set(window 1)
    endif()
    add_test(NAME game_return_is_exit_code_${mode}
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:own_names> -DARGS=${args} -DEXPECT=3 -DWINDOW=${window}
                     "-DEMULATOR=${ZARIZ_EMULATOR}" -DSUPPRESSIONS=${ZARIZ_DIR}/scripts/lsan-sdl.supp
                     -P ${ZARIZ_DIR}/tests/exit_code.cmake)
    set_tests_properties(game_return_is_exit_code_${mode} PROPERTIES SKIP_REGULAR_EXPRESSION "no display: skipped" TIMEOUT 120
                         ${ZARIZ_TEST_ENVIRONMENT})
  endforeach()
  set_tests_properties(game_return_is_exit_code_window PROPERTIES LABELS window RESOURCE_LOCK x_display)
  # A game that names itself gives --version its own name and version: the
  # line (ending in CR LF on Windows, where wine may say more on stderr).
  add_test(NAME game_names_itself_in_version COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:own_names> --version)
  set_tests_properties(game_names_itself_in_version PROPERTIES PASS_REGULAR_EXPRESSION "(^|\n)own-names 2\\.5\r?\n"
                       LABELS unit TIMEOUT ${ZARIZ_TEST_TIMEOUT})
  # The speakers play the run's sound: SDL's disk driver against --audio-out.
  if(NOT CMAKE_CROSSCOMPILING AND TARGET zariz)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME sound_reaches_the_speakers
             COMMAND Python3::Interpreter ${ZARIZ_DIR}/tests/audio_device.py $<TARGET_FILE:zariz>
                     ${CMAKE_CURRENT_BINARY_DIR}/audio_device ${ZARIZ_DIR}/scripts/lsan-sdl.supp)
    set_tests_properties(sound_reaches_the_speakers PROPERTIES LABELS window RESOURCE_LOCK x_display
                         SKIP_REGULAR_EXPRESSION "no display: skipped" TIMEOUT 120)
  endif()
  set_tests_properties(game_return_is_exit_code_headless PROPERTIES LABELS unit)
endif()

# The replay corpus (tests/replays: real play recorded in a window): each file
# plays to the score, frames and hashes its row in MANIFEST.tsv gives, here
# and through the emulator of a cross build, so every machine checks the same.
if(ZARIZ_TESTS AND TARGET zariz)
  string(REPLACE ";" "|" ZARIZ_EMULATOR "${CMAKE_CROSSCOMPILING_EMULATOR}")
  file(STRINGS ${ZARIZ_DIR}/tests/replays/MANIFEST.tsv ZARIZ_REPLAYS REGEX "^[^#]")
  foreach(row ${ZARIZ_REPLAYS})
    string(REPLACE "\t" ";" row "${row}")
    list(GET row 0 file)
    list(GET row 1 score)
    list(GET row 2 frames)
    list(GET row 3 hash)
    list(GET row 4 audio)
    get_filename_component(name ${file} NAME_WE)
    add_test(NAME replay_corpus_${name}
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:zariz> "-DEMULATOR=${ZARIZ_EMULATOR}"
                     -DFILE=${ZARIZ_DIR}/tests/replays/${file} -DSCORE=${score} -DFRAMES=${frames} -DHASH=${hash}
                     -DAUDIO=${audio} -P ${ZARIZ_DIR}/tests/replays/verify.cmake)
    set_tests_properties(replay_corpus_${name} PROPERTIES LABELS golden TIMEOUT 240)
  endforeach()
endif()
