# zariz_add_game: one call that makes a game of your sources, wherever the
# engine builds: the desktop program with its desktop entry, metainfo, icons,
# install rules and a .deb; under emcmake the game's web page; with the
# Windows toolchain file the program and a zip with the DLL it needs.
#
#   zariz_add_game(<target> SOURCES <file>...
#                  [ASSETS <folder>]        every file in it embedded, as game::<name> and game::<name>_size
#                                           (declared in "game_assets.h"; <name>: the file's name
#                                           without its extension, other characters than letters,
#                                           digits and _ made _)
#                  [NAME <name>]            the program's file name, its saved values' folder and
#                                           --version's name: 1 to 32 of a-z 0-9 _ . - (default: the
#                                           target's name in lower case)
#                  [TITLE <text>]           what players see: the window's title, the desktop entry's
#                                           and the page's name (default: NAME)
#                  [WINDOW_TITLE <text>]    a window title other than TITLE
#                  [VERSION <x.y.z>]        (default: the project's version)
#                  [DESCRIPTION <text>]     one line: the desktop entry's comment, the page's
#                                           description, the package's summary (default: TITLE)
#                  [ICON <file>...]         PNG files of square sizes (16 to 512), an SVG, and for
#                                           Windows an .ico (else the PNGs up to 256 are packed
#                                           into one, with python3)
#                  [ID <id>]                the AppStream id (default: net.zariz.<NAME>)
#                  [CONTACT <text>]         the package's maintainer, "Name <address>"
#                  [LIBRARIES <lib>...]     linked before the engine's process entry
#                  [DESKTOP_FILE <file>] [METAINFO <file>]   your own, in place of the written ones
#                  [PAGE_DIR <folder>]      where the page is put together (default: <build>/<NAME>-page)
#                  [PAGE_WAITS <function>...]  the game's functions that reach KZ_Refresh only through
#                                           a pointer, as the page's link names them (e.g.
#                                           "play_level(int)"), and those that reach it only
#                                           through a function listed (callers of a listed
#                                           function are not found from it)

#                  [NO_PACKAGE]             no .deb or zip (the project packages itself)
#                  [NO_INSTALL])            no install rules (nor packages)
#
# It makes the targets <target> (the program), <target>_game (an object
# library of your sources and assets, for tests of your own) and, in a web
# build, <target>_page. The .deb (cpack in a build configured with
# -DCMAKE_INSTALL_PREFIX=/usr) and the zip (cpack in a Windows build) hold the
# install component "game": only the game.
include_guard(GLOBAL)

# A string as a C++ string literal's contents, as XML text, as JSON text.
function(_zariz_escape out text)
  string(REPLACE "\\" "\\\\" c "${text}")
  string(REPLACE "\"" "\\\"" c "${c}")
  string(REPLACE "&" "&amp;" x "${text}")
  string(REPLACE "<" "&lt;" x "${x}")
  string(REPLACE ">" "&gt;" x "${x}")
  set(${out}_C "${c}" PARENT_SCOPE)
  set(${out}_XML "${x}" PARENT_SCOPE)
  set(${out}_JSON "${c}" PARENT_SCOPE)  # the same two escapes
endfunction()

# A PNG's width and height, from its header.
function(_zariz_png_size target file out_w out_h)
  file(READ ${file} head LIMIT 24 HEX)
  if(NOT head MATCHES "^89504e470d0a1a0a........49484452")
    message(FATAL_ERROR "zariz_add_game(${target}): ICON ${file} is not a PNG file")
  endif()
  string(SUBSTRING "${head}" 32 8 w)
  string(SUBSTRING "${head}" 40 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  set(${out_w} ${w} PARENT_SCOPE)
  set(${out_h} ${h} PARENT_SCOPE)
endfunction()

function(zariz_add_game target)
  # Where this file lies: the embedding tool and the Windows resources' template lie beside it.
  set(ZARIZ_GAME_CMAKE_DIR ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  cmake_parse_arguments(PARSE_ARGV 1 G "NO_PACKAGE;NO_INSTALL"
    "ASSETS;NAME;TITLE;WINDOW_TITLE;VERSION;DESCRIPTION;ID;CONTACT;DESKTOP_FILE;METAINFO;PAGE_DIR"
    "SOURCES;ICON;LIBRARIES;PAGE_WAITS")
  if(G_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zariz_add_game(${target}): unknown arguments ${G_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT G_SOURCES)
    message(FATAL_ERROR "zariz_add_game(${target}): no SOURCES")
  endif()
  if(NOT DEFINED G_NAME)
    string(TOLOWER "${target}" G_NAME)
  endif()
  string(LENGTH "${G_NAME}" length)
  if(NOT G_NAME MATCHES "^[a-z0-9][a-z0-9_.-]*$" OR length GREATER 32)
    message(FATAL_ERROR "zariz_add_game(${target}): NAME '${G_NAME}' is not 1 to 32 of a-z, 0-9, '_', '.', '-' "
                        "starting with a letter or digit (it names the program's file; capitals and spaces go "
                        "in TITLE)")
  endif()
  if(NOT DEFINED G_VERSION)
    set(G_VERSION "${PROJECT_VERSION}")
  endif()
  if(NOT G_VERSION MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?$")
    message(FATAL_ERROR "zariz_add_game(${target}): VERSION '${G_VERSION}' is not a version of one to three numbers "
                        "(set the project's VERSION or give one)")
  endif()
  if(NOT DEFINED G_TITLE)
    set(G_TITLE "${G_NAME}")
  endif()
  if(NOT DEFINED G_WINDOW_TITLE)
    set(G_WINDOW_TITLE "${G_TITLE}")
  endif()
  foreach(text TITLE WINDOW_TITLE)
    string(LENGTH "${G_${text}}" length)
    if(NOT G_${text} MATCHES "^[ -~]+$" OR length GREATER 64)
      message(FATAL_ERROR "zariz_add_game(${target}): ${text} '${G_${text}}' is not 1 to 64 printable ASCII characters")
    endif()
  endforeach()
  if(NOT DEFINED G_DESCRIPTION)
    set(G_DESCRIPTION "${G_TITLE}")
  endif()
  if(G_DESCRIPTION STREQUAL "" OR G_DESCRIPTION MATCHES "[\r\n\t]")
    message(FATAL_ERROR "zariz_add_game(${target}): DESCRIPTION is one line of text")
  endif()
  if(NOT DEFINED G_ID)
    set(G_ID "net.zariz.${G_NAME}")
  endif()
  if(NOT DEFINED G_PAGE_DIR)
    set(G_PAGE_DIR ${CMAKE_CURRENT_BINARY_DIR}/${G_NAME}-page)
  endif()
  _zariz_escape(TITLE "${G_TITLE}")
  _zariz_escape(WINDOW_TITLE "${G_WINDOW_TITLE}")
  _zariz_escape(DESCRIPTION "${G_DESCRIPTION}")
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/${target}_generated)

  # ---- the sources and the embedded assets ----
  set(asset_cpp "")
  if(DEFINED G_ASSETS)
    get_filename_component(assets_dir "${G_ASSETS}" ABSOLUTE)
    if(NOT IS_DIRECTORY "${assets_dir}")
      message(FATAL_ERROR "zariz_add_game(${target}): ASSETS ${assets_dir} is not a folder")
    endif()
    file(GLOB_RECURSE assets CONFIGURE_DEPENDS LIST_DIRECTORIES false ${assets_dir}/*)
    list(SORT assets)
    set(pairs "")
    set(names "")
    foreach(asset ${assets})
      get_filename_component(name ${asset} NAME_WE)
      string(MAKE_C_IDENTIFIER "${name}" name)
      if(name IN_LIST names)
        message(FATAL_ERROR "zariz_add_game(${target}): two assets are named '${name}' (${asset})")
      endif()
      list(APPEND names ${name})
      list(APPEND pairs "${name}=${asset}")
    endforeach()
    string(REPLACE ";" "|" pairs "${pairs}")
    set(asset_cpp ${gen}/game_assets.cpp)
    add_custom_command(
      OUTPUT ${asset_cpp} ${gen}/game_assets.h
      COMMAND ${CMAKE_COMMAND} -DOUT=${asset_cpp} -DHEADER=${gen}/game_assets.h -DASSETS=${pairs}
              -P ${ZARIZ_GAME_CMAKE_DIR}/embed.cmake
      DEPENDS ${assets} ${ZARIZ_GAME_CMAKE_DIR}/embed.cmake
      COMMENT "Embedding ${target}'s assets"
      VERBATIM)
  endif()
  add_library(${target}_game OBJECT ${G_SOURCES} ${asset_cpp})
  # The game's code sees the process entry's header (kz_main.h) but links the
  # entry only in the program: a test of its own brings its own main().
  target_include_directories(${target}_game PUBLIC ${gen} $<TARGET_PROPERTY:ZAriz::main,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(${target}_game PUBLIC ZAriz::engine)
  target_compile_features(${target}_game PUBLIC cxx_std_20)

  # ---- the program: the game, its name, version and title, the process entry ----
  file(CONFIGURE OUTPUT ${gen}/game_identity.cpp @ONLY CONTENT
"// Written by zariz_add_game; do not edit.
#include \"kz_game.h\"

namespace {
const int named = KZ_SetGameIdentity(\"@G_NAME@\", \"@G_VERSION@\");
const int titled = KZ_SetWindowTitle(\"@WINDOW_TITLE_C@\");
}  // namespace
")
  add_executable(${target} ${gen}/game_identity.cpp)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${G_NAME})
  target_link_libraries(${target} PRIVATE ${target}_game ${G_LIBRARIES} ZAriz::main)

  # ---- icons ----
  set(pngs "")
  set(svg "")
  set(ico "")
  foreach(icon ${G_ICON})
    get_filename_component(icon "${icon}" ABSOLUTE)
    if(NOT EXISTS "${icon}" OR IS_DIRECTORY "${icon}")
      message(FATAL_ERROR "zariz_add_game(${target}): ICON ${icon} does not exist")
    endif()
    if(icon MATCHES "\\.png$")
      _zariz_png_size(${target} ${icon} w h)
      if(NOT w EQUAL h OR w LESS 16 OR w GREATER 512)
        message(FATAL_ERROR "zariz_add_game(${target}): ICON ${icon} is ${w} x ${h}: square, 16 to 512, is needed")
      endif()
      list(APPEND pngs "${w}=${icon}")
    elseif(icon MATCHES "\\.svg$")
      set(svg ${icon})
    elseif(icon MATCHES "\\.ico$")
      set(ico ${icon})
    else()
      message(FATAL_ERROR "zariz_add_game(${target}): ICON ${icon}: a .png, .svg or .ico is needed")
    endif()
  endforeach()

  if(EMSCRIPTEN)
    _zariz_page(${target})
    set(made "the page in ${G_PAGE_DIR}")
  elseif(WIN32)
    _zariz_windows(${target})
    set(made "${G_NAME}.exe; the target 'package' zips it")
  else()
    if(NOT G_NO_INSTALL)
      _zariz_desktop(${target})
    endif()
    set(made "the program ${G_NAME}")
  endif()
  if(PROJECT_IS_TOP_LEVEL AND NOT G_NO_INSTALL)
    message(STATUS "zariz_add_game(${target}): ${made}")
  endif()
endfunction()

# ---- the web page: the program with the engine's page around it ----
macro(_zariz_page target)
  # The page's link options; the functions Asyncify is told of beside those it
  # finds (the engine's list, deps.cmake) take the game's own PAGE_WAITS, and
  # a change of either links again.
  get_property(link_options GLOBAL PROPERTY ZARIZ_PAGE_LINK_OPTIONS)
  set(options "")
  foreach(option ${link_options})
    if(option MATCHES "^-sASYNCIFY_ADD=@(.+)$")
      set(engine_waits ${CMAKE_MATCH_1})
      file(STRINGS ${engine_waits} waits)
      list(APPEND waits ${G_PAGE_WAITS})
      string(REPLACE ";" "\n" waits "${waits}")
      file(WRITE ${gen}/page-asyncify.txt.new "${waits}\n")
      file(COPY_FILE ${gen}/page-asyncify.txt.new ${gen}/page-asyncify.txt ONLY_IF_DIFFERENT)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${engine_waits})
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${gen}/page-asyncify.txt)
      set(option "-sASYNCIFY_ADD=@${gen}/page-asyncify.txt")
    endif()
    list(APPEND options "${option}")
  endforeach()
  target_link_options(${target} PRIVATE ${options})
  # emcc's tools find their node modules where Debian keeps them.
  if(NOT DEFINED ENV{NODE_PATH} AND IS_DIRECTORY /usr/share/nodejs)
    set_property(TARGET ${target} PROPERTY CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
  endif()
  set(ZARIZ_GAME_NAME ${G_NAME})
  set(ZARIZ_PAGE_TITLE "${TITLE_XML}")
  set(ZARIZ_PAGE_TITLE_JSON "${TITLE_JSON}")
  set(ZARIZ_PAGE_DESCRIPTION_JSON "${DESCRIPTION_JSON}")
  set(links "")
  set(manifest_icons "")
  set(largest 0)
  set(icon_files "")
  foreach(pair ${pngs})
    string(REGEX REPLACE "=.*" "" w "${pair}")
    string(REGEX REPLACE "^[0-9]+=" "" file "${pair}")
    list(APPEND icon_files "${file}=${G_NAME}-${w}.png")
    if(w EQUAL 32)
      string(APPEND links "<link rel=\"icon\" href=\"icons/${G_NAME}-32.png\" sizes=\"32x32\" type=\"image/png\">\n")
    endif()
    if(w GREATER largest)
      set(largest ${w})
    endif()
    if(w GREATER_EQUAL 128)
      string(APPEND manifest_icons
             "    { \"src\": \"icons/${G_NAME}-${w}.png\", \"sizes\": \"${w}x${w}\", \"type\": \"image/png\" },\n")
    endif()
  endforeach()
  if(svg)
    list(APPEND icon_files "${svg}=${G_NAME}.svg")
    string(APPEND links "<link rel=\"icon\" href=\"icons/${G_NAME}.svg\" type=\"image/svg+xml\">\n")
    string(APPEND manifest_icons "    { \"src\": \"icons/${G_NAME}.svg\", \"sizes\": \"any\", \"type\": \"image/svg+xml\" },\n")
  endif()
  if(largest GREATER 0)
    string(APPEND links "<link rel=\"apple-touch-icon\" href=\"icons/${G_NAME}-${largest}.png\">\n")
  endif()
  string(REGEX REPLACE "\n$" "" ZARIZ_PAGE_ICON_LINKS "${links}")
  string(REGEX REPLACE ",\n$" "" ZARIZ_PAGE_MANIFEST_ICONS "${manifest_icons}")
  get_property(shell GLOBAL PROPERTY ZARIZ_PAGE_SHELL)
  set(shell_files ${shell}/index.html.in ${shell}/sw.js.in ${shell}/manifest.webmanifest.in)
  foreach(in ${shell_files})
    get_filename_component(out ${in} NAME)
    string(REGEX REPLACE "\\.in$" "" out ${out})
    configure_file(${in} ${gen}/page/${out} @ONLY)
  endforeach()
  set(copy_icons "")
  foreach(pair ${icon_files})
    string(REGEX REPLACE "=[^=]*$" "" from "${pair}")
    string(REGEX REPLACE "^.*=" "" to "${pair}")
    list(APPEND copy_icons COMMAND ${CMAKE_COMMAND} -E copy_if_different ${from} ${G_PAGE_DIR}/icons/${to})
  endforeach()
  add_custom_target(${target}_page ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${G_PAGE_DIR}/icons
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> $<TARGET_FILE_DIR:${target}>/${G_NAME}.wasm
            ${gen}/page/index.html ${gen}/page/sw.js ${gen}/page/manifest.webmanifest ${shell}/page.js ${G_PAGE_DIR}
    ${copy_icons}
    DEPENDS ${target} ${shell}/page.js ${shell_files}
    COMMENT "Putting ${G_NAME}'s web page together in ${G_PAGE_DIR}"
    VERBATIM)
endmacro()

# ---- Windows: the icon and version resources, SDL2.dll beside the program, the zip ----
macro(_zariz_windows target)
  # PNG icons without an .ico: packed into one (each picture up to 256 pixels).
  if(NOT ico AND pngs)
    find_package(Python3 COMPONENTS Interpreter)
    set(small "")
    foreach(pair ${pngs})
      string(REGEX REPLACE "=.*" "" w "${pair}")
      string(REGEX REPLACE "^[0-9]+=" "" file "${pair}")
      if(w LESS_EQUAL 256)
        list(APPEND small ${file})
      endif()
    endforeach()
    if(Python3_Interpreter_FOUND AND small)
      execute_process(COMMAND ${Python3_EXECUTABLE} ${ZARIZ_GAME_CMAKE_DIR}/png-ico.py ${gen}/${G_NAME}.ico ${small}
                      RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "zariz_add_game(${target}): the icons could not be packed into ${gen}/${G_NAME}.ico")
      endif()
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${small})
      set(ico ${gen}/${G_NAME}.ico)
    else()
      message(WARNING "zariz_add_game(${target}): no python3 to pack the PNG icons into an .ico: "
                      "${G_NAME}.exe gets no icon (give an .ico in ICON)")
    endif()
  endif()
  if(ico)
    enable_language(RC)
    string(REPLACE "." "," G_VERSION_NUMBERS "${G_VERSION}.0.0.0")
    string(REGEX MATCH "^[0-9]+,[0-9]+,[0-9]+,[0-9]+" G_VERSION_NUMBERS "${G_VERSION_NUMBERS}")
    string(REPLACE "\\" "\\\\" G_ICO "${ico}")
    # windres's strings: a quote is written twice.
    string(REPLACE "\"" "\"\"" G_TITLE_RC "${G_TITLE}")
    string(REPLACE "\"" "\"\"" G_DESCRIPTION_RC "${G_DESCRIPTION}")
    configure_file(${ZARIZ_GAME_CMAKE_DIR}/game.rc.in ${gen}/game.rc @ONLY)
    target_sources(${target} PRIVATE ${gen}/game.rc)
    set_source_files_properties(${gen}/game.rc PROPERTIES OBJECT_DEPENDS ${ico})
  endif()
  # The compiler's runtime is linked into the program (the toolchain file):
  # SDL2.dll is the one DLL it needs beyond Windows' own. Beside the program
  # in the build, for running it there, and in the zip.
  find_file(ZARIZ_SDL2_DLL SDL2.dll HINTS ${SDL2_PREFIX}/bin REQUIRED)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZARIZ_SDL2_DLL} $<TARGET_FILE_DIR:${target}>
    VERBATIM)
  # One folder, <name>-<version>: what a player moves, or deletes, whole.
  set(folder ${G_NAME}-${G_VERSION})
  set(ZARIZ_GAME_FOLDER ${folder} PARENT_SCOPE)
  if(NOT G_NO_INSTALL)
    install(TARGETS ${target} RUNTIME DESTINATION ${folder} COMPONENT game)
    install(FILES ${ZARIZ_SDL2_DLL} DESTINATION ${folder} COMPONENT game)
  endif()
  if(NOT G_NO_PACKAGE AND NOT G_NO_INSTALL AND PROJECT_IS_TOP_LEVEL)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_STRIP_FILES ON)
    set(CPACK_PACKAGE_NAME ${G_NAME})
    set(CPACK_PACKAGE_VERSION ${G_VERSION})
    set(CPACK_SYSTEM_NAME windows-x86_64)
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)  # the folder is the install's own
    set(CPACK_COMPONENTS_ALL game)
    set(CPACK_ARCHIVE_GAME_FILE_NAME ${G_NAME}-${G_VERSION}-windows-x86_64)
    set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
    include(CPack)
  endif()
endmacro()

# ---- the desktop: install rules for the program, its icons, desktop entry and metainfo; the .deb ----
macro(_zariz_desktop target)
  include(GNUInstallDirs)
  # Debian keeps games in /usr/games (its policy, 11.11): a build for /usr,
  # the packages', puts the program there; any other prefix in bin/, which is
  # on the user's PATH (~/.local/bin).
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(bindir games)
  else()
    set(bindir ${CMAKE_INSTALL_BINDIR})
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${bindir} COMPONENT game)
  set(icondir ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  foreach(pair ${pngs})
    string(REGEX REPLACE "=.*" "" w "${pair}")
    string(REGEX REPLACE "^[0-9]+=" "" file "${pair}")
    install(FILES ${file} RENAME ${G_NAME}.png DESTINATION ${icondir}/${w}x${w}/apps COMPONENT game)
  endforeach()
  if(svg)
    install(FILES ${svg} RENAME ${G_NAME}.svg DESTINATION ${icondir}/scalable/apps COMPONENT game)
  endif()
  if(DEFINED G_DESKTOP_FILE)
    get_filename_component(desktop_file ${G_DESKTOP_FILE} ABSOLUTE)
  else()
    set(desktop_file ${gen}/${G_NAME}.desktop)
    set(icon_line "")
    if(pngs OR svg)
      set(icon_line "Icon=${G_NAME}\n")
    endif()
    file(WRITE ${desktop_file}.new "[Desktop Entry]\nType=Application\nName=${G_TITLE}\nComment=${G_DESCRIPTION}\n"
         "Exec=${G_NAME}\n${icon_line}Terminal=false\nCategories=Game;\nStartupWMClass=${G_NAME}\n")
    file(COPY_FILE ${desktop_file}.new ${desktop_file} ONLY_IF_DIFFERENT)
  endif()
  install(FILES ${desktop_file} RENAME ${G_NAME}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          COMPONENT game)
  if(DEFINED G_METAINFO)
    get_filename_component(metainfo ${G_METAINFO} ABSOLUTE)
    if(metainfo MATCHES "\\.in$")
      configure_file(${metainfo} ${gen}/${G_ID}.metainfo.xml @ONLY)
      set(metainfo ${gen}/${G_ID}.metainfo.xml)
    endif()
  else()
    set(metainfo ${gen}/${G_ID}.metainfo.xml)
    file(CONFIGURE OUTPUT ${metainfo} @ONLY CONTENT
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<component type=\"desktop-application\">
  <id>@G_ID@</id>
  <metadata_license>CC0-1.0</metadata_license>
  <name>@TITLE_XML@</name>
  <summary>@DESCRIPTION_XML@</summary>
  <launchable type=\"desktop-id\">@G_NAME@.desktop</launchable>
  <provides>
    <binary>@G_NAME@</binary>
  </provides>
  <categories>
    <category>Game</category>
  </categories>
</component>
")
  endif()
  install(FILES ${metainfo} RENAME ${G_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)

  if(NOT G_NO_PACKAGE AND PROJECT_IS_TOP_LEVEL)
    # The game's .deb, from a build configured for /usr: `cpack` in the build folder.
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGE_NAME ${G_NAME})
    set(CPACK_PACKAGE_VERSION ${G_VERSION})
    if(DEFINED G_CONTACT)
      set(CPACK_PACKAGE_CONTACT "${G_CONTACT}")
    else()
      set(CPACK_PACKAGE_CONTACT "${G_NAME}'s author <${G_NAME}@localhost>")
    endif()
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_STRIP_FILES ON)
    set(CPACK_COMPONENTS_ALL game)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_GAME_PACKAGE_NAME ${G_NAME})
    set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
    set(CPACK_DEBIAN_GAME_DESCRIPTION "${G_DESCRIPTION}")
    set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
    include(CPack)
  endif()
endmacro()
