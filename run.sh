#!/usr/bin/env bash
# Sets up (packages, configure, build) and starts the game. Options are passed
# on: ./run.sh --scale 2, ./run.sh --help. The game runs in the folder it was
# started from (a relative --screenshot name is taken from there), not in the
# repository.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
(
  cd "$root"
  ./scripts/setup.sh
  cmake --preset default ${ZARIZ_CMAKE_ARGS:-} >/dev/null
  cmake --build --preset default --target zariz
)
exec "$root/build/zariz" "$@"
