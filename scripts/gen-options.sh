#!/usr/bin/env bash
# Writes the options' and keys' documentation anew from the program's option
# and key tables: the README's tables, the manual page's synopsis, controls and
# options (dist/zariz.6.in) and the Windows zip's README.txt, between their
# marker comments. Run it after changing an
# option or a key; test_game_options fails until then. Uses a build tree for this
# machine (default: build), configured here when it is not yet.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ZARIZ_CMAKE_ARGS:-} >/dev/null
fi
cmake --build "$build" -j2 --target zariz_options >/dev/null
"$build/zariz_options" README.md dist/zariz.6.in packaging/windows/README.txt
