# Runs PROGRAM with ARGS ("|" between them), through EMULATOR ("|" between its
# words) in a cross build, and requires exit code EXPECT. SUPPRESSIONS: the
# LeakSanitizer suppressions for a window's run.
# WINDOW=1: it opens a window; without a display (an X server, or SDL's
# offscreen driver named in SDL_VIDEODRIVER) and unless one is required
# (ZARIZ_REQUIRE_DISPLAY=1), or when the program finds no window to open there,
# it says "no display: skipped" and the test is skipped.
string(REPLACE "|" ";" args "${ARGS}")
string(REPLACE "|" ";" emulator "${EMULATOR}")
if(WINDOW AND NOT DEFINED ENV{DISPLAY} AND NOT "$ENV{SDL_VIDEODRIVER}" STREQUAL "offscreen"
   AND NOT "$ENV{ZARIZ_REQUIRE_DISPLAY}" STREQUAL "1")
  message("no display: skipped")
  return()
endif()
# In a sanitizer build a window's run meets the one block libdbus keeps for
# SDL, which LeakSanitizer sees only with the slow unwinder.
if(WINDOW AND SUPPRESSIONS)
  foreach(var ASAN_OPTIONS LSAN_OPTIONS)
    if(NOT "$ENV{${var}}" STREQUAL "")
      set(ENV{${var}} "$ENV{${var}}:")
    endif()
  endforeach()
  set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}fast_unwind_on_malloc=0")
  set(ENV{LSAN_OPTIONS} "$ENV{LSAN_OPTIONS}suppressions=${SUPPRESSIONS}")
endif()
execute_process(COMMAND ${emulator} ${PROGRAM} ${args} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(WINDOW AND "${err}" MATCHES "cannot open a window" AND NOT "$ENV{ZARIZ_REQUIRE_DISPLAY}" STREQUAL "1")
  message("no display: skipped (${err})")
  return()
endif()
if(NOT code STREQUAL EXPECT)
  message(FATAL_ERROR "${PROGRAM} ${args}: exit code ${code}, expected ${EXPECT}\n${out}${err}")
endif()
