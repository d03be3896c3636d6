
# ---- the web page: zariz.js and zariz.wasm with the page's own files and icons ----
if(EMSCRIPTEN)
  target_link_options(zariz PRIVATE ${ZARIZ_PAGE_LINK_OPTIONS})
  set(ZARIZ_PAGE_DIR ${CMAKE_CURRENT_BINARY_DIR}/page CACHE PATH "Where the web page is put together")
  set(ZARIZ_PAGE_FILES ${ZARIZ_DIR}/web/index.html ${ZARIZ_DIR}/web/page.js ${ZARIZ_DIR}/web/sw.js
      ${ZARIZ_DIR}/web/manifest.webmanifest)
  add_custom_target(zariz_page ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZARIZ_PAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:zariz> $<TARGET_FILE_DIR:zariz>/zariz.wasm
            ${ZARIZ_PAGE_FILES} ${ZARIZ_PAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZARIZ_DIR}/dist/icons ${ZARIZ_PAGE_DIR}/icons
    DEPENDS zariz ${ZARIZ_PAGE_FILES}
    COMMENT "Putting the web page together in ${ZARIZ_PAGE_DIR}"
    VERBATIM)
endif()
