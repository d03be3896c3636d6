
# Install: the public headers, the three libraries, a CMake package and zariz.pc,
# as the component "dev" (an author's: `cmake --install build --component dev`;
# the .deb libzariz-dev). The game's program is the component "game"
# (desktop-package.cmake): installing one brings nothing of the other.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
set(ZARIZ_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/zariz)
set(ZARIZ_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZAriz)
target_include_directories(zariz_engine PUBLIC $<INSTALL_INTERFACE:${ZARIZ_INCLUDEDIR}>)
set_target_properties(zariz_engine PROPERTIES EXPORT_NAME engine)
set_target_properties(zariz_main PROPERTIES EXPORT_NAME main)
target_include_directories(zariz_main PUBLIC $<INSTALL_INTERFACE:${ZARIZ_INCLUDEDIR}>)
if(TARGET zariz_sdl)
  set_target_properties(zariz_sdl PROPERTIES EXPORT_NAME sdl)
else()
  set_target_properties(zariz_browser PROPERTIES EXPORT_NAME browser)
endif()
install(TARGETS zariz_engine ${ZARIZ_WINDOW_DISPLAY} zariz_main EXPORT ZArizTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
# The engine's face and the process entry's: nothing of the device, the
# engine's internals or the displays.
install(FILES ${ZARIZ_DIR}/engine/ZAriz.h ${ZARIZ_DIR}/engine/kz_types.h ${ZARIZ_DIR}/engine/kz_sound.h ${ZARIZ_DIR}/engine/kz_gfx.h
              ${ZARIZ_DIR}/engine/kz_game.h ${ZARIZ_DIR}/program/include/kz_main.h
        DESTINATION ${ZARIZ_INCLUDEDIR} COMPONENT dev)
install(EXPORT ZArizTargets NAMESPACE ZAriz:: DESTINATION ${ZARIZ_CMAKEDIR} COMPONENT dev)
set(ZARIZ_PAGE_SHELL_DIR ${CMAKE_INSTALL_DATADIR}/zariz/page)
configure_package_config_file(${ZARIZ_DIR}/cmake/ZArizConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/ZArizConfig.cmake
                              INSTALL_DESTINATION ${ZARIZ_CMAKEDIR} PATH_VARS ZARIZ_PAGE_SHELL_DIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/ZArizConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ZArizConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/ZArizConfigVersion.cmake
        DESTINATION ${ZARIZ_CMAKEDIR} COMPONENT dev)
# zariz_add_game with what it takes: the embedding tool, the Windows
# resources' template and the page's shell.
install(FILES ${ZARIZ_DIR}/cmake/ZArizGame.cmake ${ZARIZ_DIR}/cmake/embed.cmake ${ZARIZ_DIR}/cmake/game.rc.in
              ${ZARIZ_DIR}/cmake/png-ico.py
        DESTINATION ${ZARIZ_CMAKEDIR} COMPONENT dev)
install(FILES ${ZARIZ_DIR}/web/index.html.in ${ZARIZ_DIR}/web/page.js ${ZARIZ_DIR}/web/sw.js.in
              ${ZARIZ_DIR}/web/manifest.webmanifest.in
        DESTINATION ${ZARIZ_PAGE_SHELL_DIR} COMPONENT dev)
# pkg-config: the libraries are static, so their own needs are private
# requirements (pkg-config --static --libs zariz).
# The file finds its prefix from where it lies, so the tree can be installed anywhere.
file(RELATIVE_PATH ZARIZ_PC_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" ZARIZ_PC_PREFIX "${ZARIZ_PC_PREFIX}")
configure_file(${ZARIZ_DIR}/cmake/zariz.pc.in ${CMAKE_CURRENT_BINARY_DIR}/zariz.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zariz.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
