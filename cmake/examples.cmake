
# ---- examples: one file each, on the shared process entry --------------------------
if(ZARIZ_EXAMPLES)
  file(GLOB ZARIZ_EXAMPLE_SOURCES CONFIGURE_DEPENDS ${ZARIZ_DIR}/examples/*.cpp)
  foreach(src ${ZARIZ_EXAMPLE_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(example_${name} ${src})
    target_link_libraries(example_${name} PRIVATE zariz_main)
  endforeach()
endif()
