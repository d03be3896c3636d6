# Cross build for 64-bit Windows with Debian's MinGW-w64; programs (the tests
# included) run under wine. The build puts SDL2.dll beside them.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake [-DZARIZ_CROSS_DEPS=<prefix>]
# ZARIZ_CROSS_DEPS (or the environment variable of that name) is the prefix where
# scripts/cross-deps.sh built SDL2, giflib, zlib, libpng and GoogleTest; this
# file runs it when neither is given.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(ZARIZ_CROSS_SYSROOT /usr/x86_64-w64-mingw32)
# The posix thread model gives std::mutex (GoogleTest needs it). The compiler's
# runtime, its thread library included, goes into each program, so that a
# program needs no DLL but SDL2's.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
# Without a prefix given, the one scripts/cross-deps.sh builds for Windows
# (once; later runs print its folder at once): an author's build needs no more
# than this file.
if(NOT ZARIZ_CROSS_DEPS AND NOT DEFINED ENV{ZARIZ_CROSS_DEPS})
  message(STATUS "SDL2, giflib, zlib and libpng for Windows: built once, the first time for a minute or a few, "
                 "into ~/.cache/zariz-cross (ZARIZ_CROSS_CACHE moves it)")
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/cross-deps.sh windows
                  OUTPUT_VARIABLE ZARIZ_CROSS_DEPS OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed OR NOT IS_DIRECTORY "${ZARIZ_CROSS_DEPS}")
    message(FATAL_ERROR "scripts/cross-deps.sh windows could not build SDL2, giflib, zlib and libpng for Windows")
  endif()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
# Only wine's own faults on the tests' output: not its notes on what it leaves
# out, nor its complaint that a prefix without services has no RPC service.
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=fixme-all,err-ole wine)
