#!/usr/bin/env bash
# Sets up (packages, configure, build) and runs every test:
#   ./test.sh            on this machine
#   ./test.sh arm64      cross-built for 64-bit ARM Linux, run under qemu-user
#   ./test.sh armhf      cross-built for 32-bit ARM Linux, run under qemu-user
#   ./test.sh s390x      cross-built for big-endian 64-bit s390x Linux, run under qemu-user
#   ./test.sh windows    cross-built for 64-bit Windows, run under wine
set -euo pipefail
cd "$(dirname "$0")"
target=${1:-native}
case $target in
  native)
    ./scripts/setup.sh
    # The builds are named in CMakePresets.json: this one is build/.
    cmake --preset default ${ZARIZ_CMAKE_ARGS:-} >/dev/null
    cmake --build --preset default
    ctest --preset default
    ;;
  arm64|armhf|s390x|windows)
    case $target in
      arm64)   ./scripts/setup.sh g++-aarch64-linux-gnu qemu-user dpkg-dev ;;
      armhf)   ./scripts/setup.sh g++-arm-linux-gnueabihf qemu-user dpkg-dev ;;
      s390x)   ./scripts/setup.sh g++-s390x-linux-gnu qemu-user dpkg-dev ;;
      windows) ./scripts/setup.sh windows ;;
    esac
    deps=$(./scripts/cross-deps.sh "$target")
    # The presets (CMakePresets.json) name the toolchain file and build-$target.
    cmake --preset "$target" -DZARIZ_CROSS_DEPS="$deps" ${ZARIZ_CMAKE_ARGS:-} >/dev/null
    run=()
    if [ "$target" != windows ]; then
      # Its SDL2 has no window system to load under qemu: the window tests run
      # on SDL's offscreen driver (cmake/tests.cmake gives it to them), which
      # needs no display, so they must open their windows.
      run=(env ZARIZ_REQUIRE_DISPLAY=1)
    else
      # The window tests need a display: wine's own goes to an Xvfb of its own,
      # started before wine's first program so that its whole session has it.
      . scripts/xvfb.sh
      start_xvfb
      # Make wine's prefix once before the build's test discovery starts two at a time.
      WINEDEBUG=-all wine cmd /c exit >/dev/null 2>&1 || true
      # wine's server quits a few seconds after its last program ends, and a
      # program that starts as it quits fails ("recvmsg: Connection reset by
      # peer"): the build's test discovery met that once. It is kept running
      # until this script ends (the prefix's making left one that will quit).
      wineserver -k 2>/dev/null || true
      wineserver -p
      trap 'wineserver -k 2>/dev/null || true; stop_xvfb' EXIT
      # The server's first program starts wine's services, which stay as long
      # as it does and keep that program's output open: started by a test
      # discovery, they held its pipe, and the build waited out the
      # discovery's time and stopped. They are started here, on no pipe.
      WINEDEBUG=-all wine cmd /c exit >/dev/null 2>&1 || true
    fi
    cmake --build --preset "$target"
    repeat=()
    if [ "$target" = windows ]; then
      # wine now and then fails as a test program exits ("Inconsistency
      # detected by ld.so: dl-fini.c"), after the test has passed: a failed
      # test is run once more before it counts.
      repeat=(--repeat until-pass:2)
    fi
    "${run[@]}" ctest --preset "$target" "${repeat[@]}"
    ;;
  *)
    echo "test.sh: unknown target '$target' (arm64, armhf, s390x or windows, or none for this machine)" >&2
    exit 2
    ;;
esac
