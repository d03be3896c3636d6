# Plays one replay of the corpus with PROGRAM (through EMULATOR, "|" between
# its words, in a cross build) and requires what MANIFEST.tsv says of it: the
# score, the frames, the picture's and the sound's hashes, and --verify's
# exit code 0. FILE: the replay; SCORE, FRAMES, HASH, AUDIO: its row.
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${PROGRAM} --verify ${FILE} RESULT_VARIABLE code OUTPUT_VARIABLE out
                ERROR_VARIABLE err TIMEOUT 120)
if(NOT code STREQUAL "0")
  message(FATAL_ERROR "--verify ${FILE}: exit code ${code}\n${out}${err}")
endif()
execute_process(COMMAND ${emulator} ${PROGRAM} --replay ${FILE} --headless RESULT_VARIABLE code OUTPUT_VARIABLE out
                ERROR_VARIABLE err TIMEOUT 120)
string(REPLACE "\r" "" out "${out}")
set(expected "score ${SCORE}\nframes ${FRAMES}\nhash ${HASH}\naudio ${AUDIO}\n")
if(NOT code STREQUAL "0" OR NOT out STREQUAL expected)
  message(FATAL_ERROR "--replay ${FILE} --headless: exit code ${code}, printed\n${out}${err}expected\n${expected}")
endif()
