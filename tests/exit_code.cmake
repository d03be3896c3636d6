# Runs PROGRAM with ARGS ("|" between them) and requires exit code EXPECT.
# WINDOW=1: it opens a window; without a display (and unless one is required,
# ZARIZ_REQUIRE_DISPLAY=1) the test is skipped with code 77.
string(REPLACE "|" ";" args "${ARGS}")
if(WINDOW AND NOT DEFINED ENV{DISPLAY} AND NOT "$ENV{ZARIZ_REQUIRE_DISPLAY}" STREQUAL "1")
  message("no display: skipped")
  cmake_language(EXIT 77)
endif()
execute_process(COMMAND ${PROGRAM} ${args} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT code STREQUAL EXPECT)
  message(FATAL_ERROR "${PROGRAM} ${args}: exit code ${code}, expected ${EXPECT}\n${out}${err}")
endif()
