# Runs an example headless and compares its last picture with the checked-in
# one, byte for byte (the PNG writer stores its pixels uncompressed, so equal
# pictures give equal files).
#   cmake -DPROGRAM=example -DPICTURE=checked-in.png -DOUT=new.png [-DEMULATOR=a|b] -P picture.cmake
# EMULATOR runs a cross-built program (its words separated by |).
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --headless --frames 100 --seed 1 --screenshot ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${PICTURE} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${OUT} differs from ${PICTURE}; look at both, and if the new one is meant, copy it over")
endif()
