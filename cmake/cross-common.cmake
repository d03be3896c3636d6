# Shared by the cross toolchain files: where the target's libraries are found.
if(NOT ZARIZ_CROSS_DEPS AND DEFINED ENV{ZARIZ_CROSS_DEPS})
  set(ZARIZ_CROSS_DEPS $ENV{ZARIZ_CROSS_DEPS})
endif()
# try_compile runs this file again in a project of its own: pass the prefix on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZARIZ_CROSS_DEPS)
set(CMAKE_FIND_ROOT_PATH ${ZARIZ_CROSS_SYSROOT} ${ZARIZ_CROSS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config looks only at the target's own .pc files, never at the host's.
if(ZARIZ_CROSS_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} ${ZARIZ_CROSS_DEPS}/lib/pkgconfig)
else()
  set(ENV{PKG_CONFIG_LIBDIR} ${ZARIZ_CROSS_SYSROOT}/lib/pkgconfig)
endif()
set(ENV{PKG_CONFIG_PATH} "")
