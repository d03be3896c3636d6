
# ---- benchmarks --------------------------------------------------------------------
if(ZARIZ_BENCH)
  find_package(benchmark REQUIRED)
  pkg_check_modules(SDL2GFX IMPORTED_TARGET SDL2_gfx)
  file(GLOB ZARIZ_BENCH_SOURCES CONFIGURE_DEPENDS ${ZARIZ_DIR}/bench/bench_*.cpp)
  foreach(src ${ZARIZ_BENCH_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    if(name MATCHES "^bench_(game|record)")
      # The whole game through WinMain.
      target_link_libraries(${name} PRIVATE zariz_game zariz_winmain zariz_test_support)
    endif()
    # The peers measured beside the engine use SDL and giflib directly.
    target_link_libraries(${name} PRIVATE zariz_engine zariz_program benchmark::benchmark PkgConfig::SDL2 GIF::GIF)
    # Like the tests, benchmarks may time the engine's internal steps.
    target_include_directories(${name} PRIVATE ${ZARIZ_DIR})
    if(SDL2GFX_FOUND)
      target_link_libraries(${name} PRIVATE PkgConfig::SDL2GFX)
      target_compile_definitions(${name} PRIVATE ZARIZ_HAVE_SDL2GFX=1)
    endif()
    target_compile_definitions(${name} PRIVATE ZARIZ_SOURCE_DIR="${ZARIZ_DIR}"
                                               ZARIZ_GIF_CORPUS="${ZARIZ_GIF_CORPUS}")
  endforeach()
endif()
