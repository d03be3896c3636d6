
# ---- fuzzing (clang only) -------------------------------------------------------------
if(ZARIZ_FUZZ)
  # The engine carries coverage instrumentation so that the fuzzers can steer by it.
  target_compile_options(zariz_engine PRIVATE -fsanitize=fuzzer-no-link)
  # One fuzzer per GIF entry point, all from one harness; the WAV reader's, the
  # replay reader's and the image loader's (PNG).
  set(ZARIZ_FUZZ_ENTRIES decode sprite bg8 bg16 font)
  foreach(name ${ZARIZ_FUZZ_ENTRIES} wav replay png)
    if(name MATCHES "^(wav|replay|png)$")
      add_executable(fuzz_${name} ${ZARIZ_DIR}/fuzz/fuzz_${name}.cpp)
    else()
      list(FIND ZARIZ_FUZZ_ENTRIES ${name} entry)
      add_executable(fuzz_${name} ${ZARIZ_DIR}/fuzz/fuzz_gif.cpp)
      target_compile_definitions(fuzz_${name} PRIVATE ZARIZ_FUZZ_ENTRY=${entry})
    endif()
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE zariz_engine)
    target_include_directories(fuzz_${name} PRIVATE ${ZARIZ_DIR})
  endforeach()
  # The replay reader is the program's.
  target_compile_options(zariz_program PRIVATE -fsanitize=fuzzer-no-link)
  target_link_libraries(fuzz_replay PRIVATE zariz_program ${ZARIZ_GIF})
endif()
