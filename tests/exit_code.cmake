# Runs PROGRAM with ARGS ("|" between them), through EMULATOR ("|" between its
# words) in a cross build, and requires exit code EXPECT.
# WINDOW=1: it opens a window; without a display (and unless one is required,
# ZARIZ_REQUIRE_DISPLAY=1), or when the program finds no window to open there
# (an emulated machine's SDL without a window system), it says "no display:
# skipped" and the test is skipped.
string(REPLACE "|" ";" args "${ARGS}")
string(REPLACE "|" ";" emulator "${EMULATOR}")
if(WINDOW AND NOT DEFINED ENV{DISPLAY} AND NOT "$ENV{ZARIZ_REQUIRE_DISPLAY}" STREQUAL "1")
  message("no display: skipped")
  return()
endif()
execute_process(COMMAND ${emulator} ${PROGRAM} ${args} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(WINDOW AND "${err}" MATCHES "cannot open a window" AND NOT "$ENV{ZARIZ_REQUIRE_DISPLAY}" STREQUAL "1")
  message("no display: skipped (${err})")
  return()
endif()
if(NOT code STREQUAL EXPECT)
  message(FATAL_ERROR "${PROGRAM} ${args}: exit code ${code}, expected ${EXPECT}\n${out}${err}")
endif()
