#!/usr/bin/env bash
# Builds an example (examples/follow.cpp) as a project outside the tree would,
# in four ways, and checks that each program draws the example's picture:
#   installed package with find_package, installed package with pkg-config,
#   add_subdirectory, and FetchContent from this checkout's git repository.
# Usage: tests/consumer/check.sh BUILD_DIR   (an already built top-level build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
here="$root/tests/consumer"
args=(-DCMAKE_BUILD_TYPE=Release)
[ -n "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && args+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$CMAKE_CXX_COMPILER_LAUNCHER")

# The engine's component alone, as an author installs it: nothing of the game is needed.
cmake --install "$build" --prefix "$work/prefix" --component dev >/dev/null

cmake -S "$here" -B "$work/package" "${args[@]}" -DZARIZ_FROM=package -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/package" -j2 >/dev/null

PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" \
  c++ -std=c++20 -O2 "$root/examples/follow.cpp" -o "$work/example-pkgconfig" \
  $(PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" pkg-config --cflags --libs --static zariz)

cmake -S "$here" -B "$work/subdirectory" "${args[@]}" -DZARIZ_FROM=subdirectory -DZARIZ_SOURCE="$root" >/dev/null
cmake --build "$work/subdirectory" -j2 >/dev/null

cmake -S "$here" -B "$work/fetchcontent" "${args[@]}" -DZARIZ_FROM=fetchcontent -DZARIZ_SOURCE="$root" \
  -DZARIZ_REV="$(git -C "$root" rev-parse HEAD)" >/dev/null
cmake --build "$work/fetchcontent" -j2 >/dev/null

# Neither the engine's tests nor its benchmarks came along.
for b in subdirectory fetchcontent; do
  if grep -qE "^(GTest_DIR|GTEST_[A-Z_]+|benchmark_DIR)[:=]" "$work/$b/CMakeCache.txt"; then
    echo "consumer ($b): GoogleTest or Google Benchmark was looked for" >&2
    exit 1
  fi
done

# Each draws the example's checked-in picture.
for program in package/example example-pkgconfig subdirectory/example fetchcontent/example; do
  cmake -DPROGRAM="$work/$program" -DPICTURE="$root/examples/pictures/follow.png" -DOUT="$work/${program//\//-}.png" \
    -P "$root/examples/picture.cmake"
  echo "consumer ${program%/example}: the example's picture"
done
# The engine alone links no SDL, whichever way it was taken; a game's own DWORD,
# POINT, RECT, HWND and pal build beside the installed headers, and its return
# is the exit code.
for b in package subdirectory fetchcontent; do
  if ldd "$work/$b/headless_tool" | grep -i sdl; then
    echo "consumer ($b): a program on ZAriz::engine alone links SDL" >&2
    exit 1
  fi
  "$work/$b/headless_tool" | grep -q "^picture "
  code=0
  "$work/$b/own_names" --headless --frames 5 || code=$?
  if [ "$code" != 3 ]; then
    echo "consumer ($b): the game returned 3, the program exited $code" >&2
    exit 1
  fi
done
echo "consumer: ZAriz::engine alone links no SDL ($(ldd "$work/package/headless_tool" | wc -l) shared libraries)"
echo "consumers: ok"
