# The Windows download: a zip with one folder, zariz-VERSION, holding zariz.exe,
# SDL2.dll and a short README, made by `cpack` in a build with the MinGW-w64
# toolchain file. The compiler's runtime is linked into the program
# (toolchain-mingw-w64-x86_64.cmake): SDL2.dll is the one DLL it needs beyond
# Windows' own (scripts/windows-zip-check.sh checks its imports).

# Programs find SDL2.dll beside them: the tests in the build, as the player in the zip.
find_file(ZARIZ_SDL2_DLL SDL2.dll HINTS ${SDL2_PREFIX}/bin REQUIRED)
configure_file(${ZARIZ_SDL2_DLL} ${CMAKE_CURRENT_BINARY_DIR}/SDL2.dll COPYONLY)

# A component of its own, so that nothing else the project installs goes into the zip.
# Unpacked, it is one folder: what a player moves, or deletes, whole.
set(ZARIZ_ZIP_FOLDER zariz-${PROJECT_VERSION})
install(TARGETS zariz RUNTIME DESTINATION ${ZARIZ_ZIP_FOLDER} COMPONENT player)
install(FILES ${ZARIZ_SDL2_DLL} DESTINATION ${ZARIZ_ZIP_FOLDER} COMPONENT player)
# The README: its keys and options are written into it from the program's
# tables (scripts/gen-options.sh); the zip's copy leaves out the marker lines,
# and its lines end as Notepad expects.
set(ZARIZ_README_TXT_IN ${CMAKE_CURRENT_LIST_DIR}/../packaging/windows/README.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZARIZ_README_TXT_IN})
file(READ ${ZARIZ_README_TXT_IN} ZARIZ_README_TXT)
string(REGEX REPLACE "@@[^\n]*\n" "" ZARIZ_README_TXT "${ZARIZ_README_TXT}")
set(ZARIZ_VERSION ${PROJECT_VERSION})
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/README.txt CONTENT "${ZARIZ_README_TXT}" @ONLY NEWLINE_STYLE DOS)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION ${ZARIZ_ZIP_FOLDER} COMPONENT player)

set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_NAME zariz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x86_64)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)  # the folder is the install's own
set(CPACK_COMPONENTS_ALL player)
set(CPACK_ARCHIVE_PLAYER_FILE_NAME zariz-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/package)
include(CPack)
