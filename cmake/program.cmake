# The process entry (program/): main() with the options, the choice of display,
# capture (--screenshot, F12), recording (--record, F9), stop signals, and
# WinMain, which runs the game's game::main.

# WinMain alone, for programs that bring their own main() (tests, tools).
add_library(zariz_winmain OBJECT ${ZARIZ_DIR}/program/kz_winmain.cpp)
target_link_libraries(zariz_winmain PUBLIC zariz_engine)
target_include_directories(zariz_winmain PRIVATE ${ZARIZ_DIR})

# The program's services, each one header: the sound file, capture, the
# program's keys, recording, stop signals (the tests take them without the entry's main()).
add_library(zariz_program OBJECT
  ${ZARIZ_DIR}/program/audio_file.cpp
  ${ZARIZ_DIR}/program/capture.cpp
  ${ZARIZ_DIR}/program/keys.cpp
  ${ZARIZ_DIR}/program/output_file.cpp
  ${ZARIZ_DIR}/program/recorder.cpp
  ${ZARIZ_DIR}/program/replay.cpp
  ${ZARIZ_DIR}/program/replay_window.cpp
  ${ZARIZ_DIR}/program/saved_values.cpp
  ${ZARIZ_DIR}/program/signals.cpp)
# Replays are packed with zlib; libpng compresses the pictures.
target_link_libraries(zariz_program PUBLIC zariz_engine ${ZARIZ_ZLIB} PRIVATE ${ZARIZ_GIF} ${ZARIZ_PNG})
target_include_directories(zariz_program PRIVATE ${ZARIZ_DIR})
target_compile_definitions(zariz_program PRIVATE ZARIZ_VERSION="${PROJECT_VERSION}")
if(ZARIZ_PNG AND NOT EMSCRIPTEN)
  target_compile_definitions(zariz_program PRIVATE ZARIZ_LIBPNG)
endif()
if(WIN32)
  # The known folders: the pictures (capture.cpp), the application data (saved_values.cpp).
  target_link_libraries(zariz_program PRIVATE shell32 ole32 uuid)
endif()

add_library(zariz_main STATIC
  ${ZARIZ_DIR}/program/entry.cpp
  $<TARGET_OBJECTS:zariz_program>
  $<TARGET_OBJECTS:zariz_winmain>)
add_library(ZAriz::main ALIAS zariz_main)
target_link_libraries(zariz_main PUBLIC zariz_engine ${ZARIZ_WINDOW_DISPLAY} ${ZARIZ_ZLIB} PRIVATE ${ZARIZ_GIF} ${ZARIZ_PNG})
if(WIN32)
  target_link_libraries(zariz_main PRIVATE shell32 ole32 uuid)
endif()
target_include_directories(zariz_main PUBLIC $<BUILD_INTERFACE:${ZARIZ_DIR}/program/include> PRIVATE ${ZARIZ_DIR})
target_compile_definitions(zariz_main PRIVATE ZARIZ_VERSION="${PROJECT_VERSION}")
