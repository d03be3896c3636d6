# The Windows download: a zip with zariz.exe, SDL2.dll and a short README,
# made by `cpack` in a build with the MinGW-w64 toolchain file.

# Programs find SDL2.dll beside them: the tests in the build, as the player in the zip.
find_file(ZARIZ_SDL2_DLL SDL2.dll HINTS ${SDL2_PREFIX}/bin REQUIRED)
configure_file(${ZARIZ_SDL2_DLL} ${CMAKE_CURRENT_BINARY_DIR}/SDL2.dll COPYONLY)

# A component of its own, so that nothing else the project installs goes into the zip.
install(TARGETS zariz RUNTIME DESTINATION . COMPONENT player)
install(FILES ${ZARIZ_SDL2_DLL} DESTINATION . COMPONENT player)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../packaging/windows/README.txt DESTINATION . COMPONENT player)

set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_NAME zariz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x86_64)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL player)
set(CPACK_ARCHIVE_PLAYER_FILE_NAME zariz-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/package)
include(CPack)
