# Cross build for 64-bit s390x Linux with Debian's cross compiler: the
# big-endian machine, where every value wider than a byte lies in memory with
# its high byte first. Programs (the tests included) run under qemu-user
# against the cross compiler's own libraries.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-s390x-linux-gnu.cmake -DZARIZ_CROSS_DEPS=<prefix>
# ZARIZ_CROSS_DEPS (or the environment variable of that name) is the prefix where
# scripts/cross-deps.sh built what the target has no package for.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(ZARIZ_CROSS_SYSROOT /usr/s390x-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L ${ZARIZ_CROSS_SYSROOT})
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
