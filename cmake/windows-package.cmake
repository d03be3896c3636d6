# The Windows download: zariz_add_game's zip, one folder zariz-VERSION holding
# zariz.exe and SDL2.dll (scripts/windows-zip-check.sh checks its imports),
# with a short README beside them, made by `cpack` in a build with the
# MinGW-w64 toolchain file.

# The tests find SDL2.dll beside them, as the player does in the zip.
configure_file(${ZARIZ_SDL2_DLL} ${CMAKE_CURRENT_BINARY_DIR}/SDL2.dll COPYONLY)

# The README: its keys and options are written into it from the program's
# tables (scripts/gen-options.sh); the zip's copy leaves out the marker lines,
# and its lines end as Notepad expects.
set(ZARIZ_README_TXT_IN ${CMAKE_CURRENT_LIST_DIR}/../packaging/windows/README.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZARIZ_README_TXT_IN})
file(READ ${ZARIZ_README_TXT_IN} ZARIZ_README_TXT)
string(REGEX REPLACE "@@[^\n]*\n" "" ZARIZ_README_TXT "${ZARIZ_README_TXT}")
set(ZARIZ_VERSION ${PROJECT_VERSION})
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/README.txt CONTENT "${ZARIZ_README_TXT}" @ONLY NEWLINE_STYLE DOS)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION ${ZARIZ_GAME_FOLDER} COMPONENT game)
