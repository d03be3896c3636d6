#!/usr/bin/env bash
# Builds the game for web browsers into build-web/page and serves it on the
# loopback address (the port is printed). Sets up what it needs first: Debian's
# emscripten, chromium and node, and giflib, zlib and libpng from Debian's source packages.
#   ./web.sh          build and serve (ZARIZ_WEB_PORT picks the port)
#   ./web.sh --test   build, then run the browser tests in headless chromium
set -euo pipefail
cd "$(dirname "$0")"

mode=serve
case "${1:-}" in
  "") ;;
  --test) mode=test ;;
  *) echo "usage: ./web.sh [--test]" >&2; exit 2 ;;
esac

./scripts/setup.sh web chromium
# Debian's npm, unless the node installed brings its own.
command -v npm >/dev/null || ./scripts/setup.sh npm
export NODE_PATH=/usr/share/nodejs   # emcc's tools find acorn there
out=$PWD/build-web
mkdir -p "$out"

# ---- the page ------------------------------------------------------------------
# giflib from Debian's source package (its version is checked by the build);
# the tests, benchmarks and examples are the desktop build's. The preset "web"
# (CMakePresets.json) builds in $out/cmake and puts the page in $out/page.
giflib=$(./scripts/debian-source.sh giflib "$out/giflib-source")
zlib=$(./scripts/debian-source.sh zlib "$out/zlib-source")   # replays are packed with it
libpng=$(./scripts/debian-source.sh libpng1.6 "$out/libpng-source")   # the engine reads PNG images
emcmake cmake --preset web ${ZARIZ_CMAKE_ARGS:-} -DZARIZ_GIFLIB_SOURCE="$giflib" -DZARIZ_ZLIB_SOURCE="$zlib" \
  -DZARIZ_PNG_SOURCE="$libpng" |
  grep -E "^-- giflib"
cmake --build --preset web

if [ "$mode" = serve ]; then
  exec node web/serve.mjs "$out/page" "${ZARIZ_WEB_PORT:-0}"
fi

# ---- the browser tests ----------------------------------------------------------
# The desktop program gives the parity line the page must match.
./scripts/setup.sh
cmake --preset default ${ZARIZ_CMAKE_ARGS:-} >/dev/null
cmake --build --preset default --target zariz example_brick
if [ ! -d "$out/npm/node_modules/playwright-core" ]; then
  npm install --prefix "$out/npm" --no-audit --no-fund --no-package-lock --loglevel=error playwright-core@1.49
fi
ZARIZ_NODE_MODULES=$out/npm/node_modules/ ZARIZ_PAGE=$out/page ZARIZ_DESKTOP=build/zariz \
  ZARIZ_SHOT=$out/screenshot.png node --test web/tests/
