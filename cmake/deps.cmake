# Warnings, sanitizers, and what the floors link: SDL2 for the desktop window
# only, giflib for the GIF loader and the recorder, libpng for the pictures.
add_compile_options(-Wall -Wextra)
if(ZARIZ_WERROR)
  add_compile_options(-Werror)
endif()
if(ZARIZ_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(EMSCRIPTEN)
  # In a web browser the page's canvas is the window (no SDL), and giflib is
  # built here from its source tree. Wasm SIMD makes the blitters' vectors
  # of eight pixels single instructions (without it each is split into its
  # lanes: a frame cost three times as much); bulk memory makes a block copy
  # one instruction (the library's copy loop was a fifth of a frame). Release
  # builds are -O3 already. Link-time optimisation made the module 8 %
  # smaller but the first frame 200 to 300 ms later, and is left out. No C++
  # exceptions: in the page each call that an exception could pass went
  # through the page's script (a closed window leaves the game by a jump
  # instead, engine/kz_w32main.cpp). docs/PERFORMANCE.md has the figures.
  add_compile_options(-fno-exceptions -msimd128 -mbulk-memory)
  add_link_options(-fno-exceptions -msimd128 -mbulk-memory)
  # The program's services (options, replays, files, the best score) and
  # zlib and libpng run at start-up or at a round's end, never in a frame:
  # they are built for size.
  file(GLOB ZARIZ_PAGE_COLD ${ZARIZ_DIR}/program/*.cpp)
  set_source_files_properties(${ZARIZ_PAGE_COLD} PROPERTIES COMPILE_OPTIONS -Os)
  # What every game's page links with. The frame loop waits inside its own
  # call; Asyncify lets that wait give the browser its turn, so the loop stays
  # as it is written. Asyncify rewrites each function that may be on the
  # stack at a wait. It finds those that reach the page's sleep by direct
  # calls itself (the frame loop and every function of a game that calls it:
  # the device's waits call the page's display directly, device/backend.h);
  # calls through pointers it does not follow (it would have to assume that
  # each may wait, and rewrite nearly every function). The functions that
  # reach a wait through a pointer (the entry's run of the game, the replay
  # window's and the headless display's calls of the display under them) are
  # listed in page-asyncify.txt; the calls a jump may cut short go through
  # the page's script (invoke_*, kz_run's run of the game among them) and
  # count as waits. The pass does not follow a listed function back to its
  # callers: one that reaches a wait only through a listed function is listed
  # too (or inlined), at every optimisation level (a Debug page has more of
  # them). A function missing from the list breaks the waits that pass
  # through it: the page's tests pause, seek and play replays, run headless
  # and end the game. A game adds its own (zariz_add_game's
  # PAGE_WAITS); a change of the list links again. The link's own
  # optimisation is for size, and the allocator the small one: neither made
  # the frame slower. The page reaches the files and the environment (the
  # saved values, the replays).
  set(ZARIZ_PAGE_LINK_OPTIONS -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT "-sASYNCIFY_IMPORTS=[\"invoke_*\"]"
      -sASYNCIFY_ADD=@${CMAKE_CURRENT_LIST_DIR}/page-asyncify.txt -Os -sMALLOC=emmalloc -sALLOW_MEMORY_GROWTH=1
      -sENVIRONMENT=web -sEXPORTED_RUNTIME_METHODS=FS,ENV)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
endif()
# giflib, written for 5.1 and later (an error code out of every call). Built
# here from its source tree (scripts/debian-source.sh giflib DIR) by the web build, which
# has no system giflib, and by a fuzz build if given one, with the fuzzer's
# coverage instrumentation so that the fuzzers steer inside the decoder too.
# A web build that is not given the source trees of giflib, zlib and libpng
# fetches them itself, once, from Debian's source packages into its build
# folder (an author's page needs no more than emcmake cmake).
if(EMSCRIPTEN)
  foreach(dep GIFLIB:giflib ZLIB:zlib PNG:libpng1.6)
    string(REPLACE ":" ";" dep ${dep})
    list(GET dep 0 var)
    list(GET dep 1 package)
    if(NOT ZARIZ_${var}_SOURCE)
      message(STATUS "Fetching ${package} from Debian's source packages")
      execute_process(COMMAND ${ZARIZ_DIR}/scripts/debian-source.sh ${package} ${CMAKE_BINARY_DIR}/zariz-sources
                      OUTPUT_VARIABLE tree RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(failed OR NOT IS_DIRECTORY "${tree}")
        message(FATAL_ERROR "Could not fetch ${package}'s source (scripts/debian-source.sh ${package}); "
                            "give its source tree as ZARIZ_${var}_SOURCE")
      endif()
      set(ZARIZ_${var}_SOURCE ${tree} CACHE PATH "${package} source tree for the web build" FORCE)
    endif()
  endforeach()
endif()
set(ZARIZ_GIFLIB_SOURCE "" CACHE PATH "giflib source tree for a web or fuzz build (scripts/debian-source.sh giflib DIR)")
if(NOT EMSCRIPTEN)
  find_package(GIF 5.1 REQUIRED)
  set(ZARIZ_GIF GIF::GIF)
endif()
if(ZARIZ_GIFLIB_SOURCE AND (EMSCRIPTEN OR ZARIZ_FUZZ))
  file(STRINGS ${ZARIZ_GIFLIB_SOURCE}/gif_lib.h ZARIZ_GIFLIB_VERSION REGEX "^#define GIFLIB_(MAJOR|MINOR|RELEASE) ")
  string(REGEX REPLACE "[^;]*GIFLIB_[A-Z]+ +([0-9]+)" "\\1" ZARIZ_GIFLIB_VERSION "${ZARIZ_GIFLIB_VERSION}")
  string(REPLACE ";" "." ZARIZ_GIFLIB_VERSION "${ZARIZ_GIFLIB_VERSION}")
  if(ZARIZ_GIFLIB_VERSION VERSION_LESS 5.1)
    message(FATAL_ERROR "giflib ${ZARIZ_GIFLIB_VERSION} in ${ZARIZ_GIFLIB_SOURCE}: 5.1 or later is needed")
  endif()
  message(STATUS "giflib ${ZARIZ_GIFLIB_VERSION} from ${ZARIZ_GIFLIB_SOURCE}")
  add_library(zariz_giflib STATIC
    ${ZARIZ_GIFLIB_SOURCE}/dgif_lib.c ${ZARIZ_GIFLIB_SOURCE}/egif_lib.c ${ZARIZ_GIFLIB_SOURCE}/gifalloc.c
    ${ZARIZ_GIFLIB_SOURCE}/gif_err.c ${ZARIZ_GIFLIB_SOURCE}/gif_hash.c ${ZARIZ_GIFLIB_SOURCE}/quantize.c
    ${ZARIZ_GIFLIB_SOURCE}/openbsd-reallocarray.c)
  target_include_directories(zariz_giflib SYSTEM PUBLIC ${ZARIZ_GIFLIB_SOURCE})
  target_compile_options(zariz_giflib PRIVATE -w)
  if(ZARIZ_FUZZ)
    target_compile_options(zariz_giflib PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  # For this build only: an installed engine links the system's giflib.
  set(ZARIZ_GIF $<BUILD_INTERFACE:zariz_giflib>)
endif()

# zlib, for replays. The web build takes it from its source tree
# (scripts/debian-source.sh zlib DIR), as giflib.
set(ZARIZ_ZLIB_SOURCE "" CACHE PATH "zlib source tree for a web build (scripts/debian-source.sh zlib DIR)")
if(EMSCRIPTEN AND ZARIZ_ZLIB_SOURCE)
  file(GLOB ZARIZ_ZLIB_C ${ZARIZ_ZLIB_SOURCE}/*.c)
  list(FILTER ZARIZ_ZLIB_C EXCLUDE REGEX "/(gz[a-z]*|example|minigzip)\\.c$")
  add_library(zariz_zlib STATIC ${ZARIZ_ZLIB_C})
  target_include_directories(zariz_zlib SYSTEM PUBLIC ${ZARIZ_ZLIB_SOURCE})
  target_compile_options(zariz_zlib PRIVATE -w -Os)
  set(ZARIZ_ZLIB $<BUILD_INTERFACE:zariz_zlib>)
else()
  find_package(ZLIB REQUIRED)
  set(ZARIZ_ZLIB ZLIB::ZLIB)
endif()

# libpng (with zlib): the engine reads PNG images with it, and the program
# compresses its PNG pictures (F12, --screenshot). The web build takes it from
# its source tree (scripts/debian-source.sh libpng1.6 DIR), as zlib, with the
# configuration the source ships; its page keeps storing pictures uncompressed.
set(ZARIZ_PNG_SOURCE "" CACHE PATH "libpng source tree for a web build (scripts/debian-source.sh libpng1.6 DIR)")
if(EMSCRIPTEN AND ZARIZ_PNG_SOURCE)
  set(ZARIZ_PNG_C png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio
      pngwrite pngwtran pngwutil)
  list(TRANSFORM ZARIZ_PNG_C PREPEND ${ZARIZ_PNG_SOURCE}/)
  list(TRANSFORM ZARIZ_PNG_C APPEND .c)
  add_library(zariz_libpng STATIC ${ZARIZ_PNG_C})
  configure_file(${ZARIZ_PNG_SOURCE}/scripts/pnglibconf.h.prebuilt ${CMAKE_CURRENT_BINARY_DIR}/libpng/pnglibconf.h
                 COPYONLY)
  target_include_directories(zariz_libpng SYSTEM PUBLIC ${ZARIZ_PNG_SOURCE} ${CMAKE_CURRENT_BINARY_DIR}/libpng)
  target_compile_options(zariz_libpng PRIVATE -w -Os)
  target_link_libraries(zariz_libpng PUBLIC zariz_zlib)
  set(ZARIZ_PNG $<BUILD_INTERFACE:zariz_libpng>)
else()
  find_package(PNG REQUIRED)
  set(ZARIZ_PNG PNG::PNG)
endif()
