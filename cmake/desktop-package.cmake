
# ---- installing the game as a desktop program, and the .debs ------------------------
# Component "game": the program, its icons in the hicolor theme, the desktop
# entry and the AppStream metainfo (zariz_add_game), the manual page, and the
# copyright and changelog under share/doc/zariz; the .deb zariz holds just these. The
# engine's files are the component "dev" (install.cmake), the .deb
# libzariz-dev. (Windows has its zip instead: windows-package.cmake.)
if(PROJECT_IS_TOP_LEVEL AND NOT WIN32 AND TARGET zariz)
  # The program, its icons, desktop entry and metainfo: zariz_add_game
  # (game.cmake) installs them in the component "game".
  include(GNUInstallDirs)
  # The manual page, its synopsis and options written anew from the option
  # table. A cross build cannot run zariz_options: it takes the checked-in ones,
  # which test_game_options keeps current.
  set(all "")
  if(ZARIZ_GAME OR ZARIZ_TESTS)
    set(all ALL)
  endif()
  if(CMAKE_CROSSCOMPILING)
    configure_file(${ZARIZ_DIR}/dist/zariz.6.in ${CMAKE_CURRENT_BINARY_DIR}/zariz.6 @ONLY)
  else()
    configure_file(${ZARIZ_DIR}/dist/zariz.6.in ${CMAKE_CURRENT_BINARY_DIR}/zariz.6.configured @ONLY)
    add_custom_command(
      OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/zariz.6
      COMMAND zariz_options -o ${CMAKE_CURRENT_BINARY_DIR}/zariz.6 ${CMAKE_CURRENT_BINARY_DIR}/zariz.6.configured
      DEPENDS zariz_options ${CMAKE_CURRENT_BINARY_DIR}/zariz.6.configured
      COMMENT "Writing the manual page's options from the option table"
      VERBATIM)
    # Built with the program, and for the test of the page below.
    add_custom_target(zariz_manual ${all} DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/zariz.6)
  endif()
  if(ZARIZ_TESTS)
    find_program(ZARIZ_GROFF groff)
    if(ZARIZ_GROFF)
      # Any word from groff about the page fails it.
      add_test(NAME manual_page_warnings COMMAND ${ZARIZ_GROFF} -Tutf8 -ww -z -man ${CMAKE_CURRENT_BINARY_DIR}/zariz.6)
      set_tests_properties(manual_page_warnings PROPERTIES FAIL_REGULAR_EXPRESSION "." LABELS unit TIMEOUT 60)
    endif()
  endif()
  # Compressed as Debian wants them: gzip -9, without the name and time stamp.
  find_program(ZARIZ_GZIP gzip REQUIRED)
  set(ZARIZ_CHANGELOG ${ZARIZ_DIR}/packaging/debian/changelog)
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/zariz.6.gz
    COMMAND ${ZARIZ_GZIP} -9nc ${CMAKE_CURRENT_BINARY_DIR}/zariz.6 > ${CMAKE_CURRENT_BINARY_DIR}/zariz.6.gz
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/zariz.6
    COMMENT "Compressing the manual page")
  add_custom_target(zariz_manual_gz ${all} DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/zariz.6.gz)
  # The engine's package has it too: built in every build.
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    COMMAND ${ZARIZ_GZIP} -9nc ${ZARIZ_CHANGELOG} > ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DEPENDS ${ZARIZ_CHANGELOG}
    COMMENT "Compressing the changelog")
  add_custom_target(zariz_changelog_gz ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zariz.6.gz COMPONENT game DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  # Each package's own copyright and changelog (Debian's machine-readable
  # copyright format).
  foreach(component_package game:zariz dev:libzariz-dev)
    string(REPLACE ":" ";" component_package ${component_package})
    list(GET component_package 0 component)
    list(GET component_package 1 package)
    install(FILES ${ZARIZ_DIR}/packaging/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
            COMPONENT ${component} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package})
  endforeach()

  # Two packages from one cpack: zariz (the game) and libzariz-dev (the
  # engine for authors); scripts/check-packages.sh runs lintian on both. Made
  # from a build configured for /usr (README.md), they are laid out as Debian
  # lays out its own. CPack puts a space before each line of a description
  # and makes an empty line " .".
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME zariz)
  set(CPACK_PACKAGE_VENDOR "ZAriz")
  set(CPACK_PACKAGE_CONTACT "ZAriz maintainers <maintainers@zariz.net>")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_COMPONENTS_ALL game dev)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_GAME_PACKAGE_NAME zariz)
  set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_GAME_DESCRIPTION "touch arcade game: lead homing balls into the squares
Sparkbox, a touch arcade game from a 240 x 320 handheld, on the desktop with
its original pictures and rules. Balls come in from the edges and home in on
your cursor; lead them into the grey squares to burst them into sparks.
Quick bursts build a chain that raises the points and tints the screen.

Play with the mouse or a touch screen. The best score, the sound setting and
a replay of each round are kept between runs.")
  set(CPACK_DEBIAN_DEV_PACKAGE_NAME libzariz-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  # Static libraries: what they call comes from these at a game's link.
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libsdl2-dev, libgif-dev, libpng-dev, zlib1g-dev")
  set(CPACK_DEBIAN_DEV_DESCRIPTION "2D engine for 240 x 320 touch games - development files
ZAriz is a small 2D engine for games written for a 240 x 320 RGB565
handheld: sprites with rotation, zoom and per-pixel opacity, layers, text,
GIF pictures, sound, stylus and keys. Its programs run in an SDL2 window,
headless for tests, or in a web page.

This package holds the headers, the static libraries, the CMake package
(find_package(ZAriz)) and zariz.pc.")
  include(CPack)
endif()
