
# ---- installing the game as a desktop program, and its .deb --------------------------
# Component "game": the program, its icons in the hicolor theme, the desktop
# entry, the AppStream metainfo and the manual page. The .deb holds just these.
# (Windows has its zip instead, above.)
if(PROJECT_IS_TOP_LEVEL AND NOT WIN32)
  include(GNUInstallDirs)
  install(TARGETS zariz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${ZARIZ_DIR}/dist/icons/zariz-${size}.png RENAME zariz.png COMPONENT game
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${ZARIZ_DIR}/dist/icons/zariz.svg COMPONENT game
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${ZARIZ_DIR}/dist/zariz.desktop COMPONENT game DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(${ZARIZ_DIR}/dist/net.zariz.zariz.metainfo.xml.in
                 ${CMAKE_CURRENT_BINARY_DIR}/net.zariz.zariz.metainfo.xml @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/net.zariz.zariz.metainfo.xml COMPONENT game
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The manual page, its synopsis and options written anew from the option
  # table. A cross build cannot run zariz_options: it takes the checked-in ones,
  # which test_game_options keeps current.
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
    set(all "")
    if(ZARIZ_GAME OR ZARIZ_TESTS)
      set(all ALL)
    endif()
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
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zariz.6 COMPONENT game DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME zariz)
  set(CPACK_PACKAGE_VENDOR "ZAriz")
  set(CPACK_PACKAGE_CONTACT "ZAriz maintainers <zariz@localhost>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sparkbox: a touch arcade game (lead homing balls into the squares)")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_COMPONENTS_ALL game)
  set(CPACK_DEB_COMPONENT_INSTALL OFF)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  include(CPack)
endif()
