# Cross build for 64-bit ARM Linux with Debian's cross compiler; programs (the
# tests included) run under qemu-user against the cross compiler's own libraries.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux-gnu.cmake -DZARIZ_CROSS_DEPS=<prefix>
# ZARIZ_CROSS_DEPS (or the environment variable of that name) is the prefix where
# scripts/cross-deps.sh built what the target has no package for.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(ZARIZ_CROSS_SYSROOT /usr/aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${ZARIZ_CROSS_SYSROOT})
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
