
# ---- fuzzing (clang only) -------------------------------------------------------------
if(ZARIZ_FUZZ)
  # The engine carries coverage instrumentation so that the fuzzers can steer by it.
  target_compile_options(zariz_engine PRIVATE -fsanitize=fuzzer-no-link)
  # One fuzzer per GIF entry point, all from one harness; and the WAV reader's.
  set(ZARIZ_FUZZ_ENTRIES decode sprite bg8 bg16 font)
  foreach(name ${ZARIZ_FUZZ_ENTRIES} wav)
    if(name STREQUAL "wav")
      add_executable(fuzz_wav ${ZARIZ_DIR}/fuzz/fuzz_wav.cpp)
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
endif()
