# Runs an example headless and compares its last picture with the checked-in
# one, byte for byte (libpng at a fixed level over the same zlib writes equal
# pictures as equal files), and, given AUDIO (a file holding the line
# `audio <16 hex>` that --hash prints), the fingerprint of its sound.
#   cmake -DPROGRAM=example -DPICTURE=checked-in.png -DOUT=new.png [-DAUDIO=file] [-DEMULATOR=a|b] -P picture.cmake
# EMULATOR runs a cross-built program (its words separated by |).
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --headless --frames 100 --seed 1 --screenshot ${OUT} --hash
                RESULT_VARIABLE rc OUTPUT_VARIABLE said)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${PICTURE} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${OUT} differs from ${PICTURE}; look at both, and if the new one is meant, copy it over")
endif()
if(AUDIO AND EXISTS ${AUDIO})
  file(STRINGS ${AUDIO} expected REGEX "^audio ")
  string(REGEX MATCH "audio [0-9a-f]+" heard "${said}")
  if(NOT heard STREQUAL expected)
    message(FATAL_ERROR "${PROGRAM}'s sound: '${heard}', not '${expected}' as ${AUDIO} says; listen to both "
                        "(--audio-out), and if the new one is meant, write its line there")
  endif()
endif()
