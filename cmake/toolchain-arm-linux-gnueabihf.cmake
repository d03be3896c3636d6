# Cross build for 32-bit ARM Linux (hard-float ABI) with Debian's cross
# compiler; programs (the tests included) run under qemu-user against the cross
# compiler's own libraries. Pointers, size_t and long have 32 bits here.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm-linux-gnueabihf.cmake -DZARIZ_CROSS_DEPS=<prefix>
# ZARIZ_CROSS_DEPS (or the environment variable of that name) is the prefix where
# scripts/cross-deps.sh built what the target has no package for.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(ZARIZ_CROSS_SYSROOT /usr/arm-linux-gnueabihf)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L ${ZARIZ_CROSS_SYSROOT})
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
