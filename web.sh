#!/usr/bin/env bash
# Builds the game for web browsers into build-web/page and serves it on the
# loopback address (the port is printed). Sets up what it needs first: Debian's
# emscripten, chromium and node, and giflib compiled from Debian's source
# package.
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

./scripts/setup.sh emscripten chromium nodejs dpkg-dev make
# Debian's npm, unless the node installed brings its own.
command -v npm >/dev/null || ./scripts/setup.sh npm
export NODE_PATH=/usr/share/nodejs   # emcc's tools find acorn there
out=$PWD/build-web
mkdir -p "$out"

# ---- giflib from Debian's source package ------------------------------------
# Fetched through a private deb-src list: the machine's own apt configuration
# is not touched.
gif_src=$out/giflib
if [ ! -f "$gif_src/lib/libgif.a" ]; then
  src=$(./scripts/giflib-source.sh "$gif_src")
  # Written for giflib 5.1 and later (error codes out of every call).
  major=$(sed -n 's/^#define GIFLIB_MAJOR[[:space:]]*//p' "$src/gif_lib.h")
  minor=$(sed -n 's/^#define GIFLIB_MINOR[[:space:]]*//p' "$src/gif_lib.h")
  release=$(sed -n 's/^#define GIFLIB_RELEASE[[:space:]]*//p' "$src/gif_lib.h")
  if [ "$major" != 5 ] || [ "$minor" -lt 1 ]; then
    echo "web.sh: giflib $major.$minor.$release from the source package; 5.1 or later is needed" >&2
    exit 1
  fi
  # The library's own makefile, with emscripten's compiler and archiver.
  emmake make -s -C "$src" libgif.a CFLAGS="-O2 -std=gnu99 -Wall" >/dev/null
  mkdir -p "$gif_src/lib" "$gif_src/include"
  cp "$src/libgif.a" "$gif_src/lib/"
  cp "$src/gif_lib.h" "$gif_src/include/"
  echo "giflib $major.$minor.$release built from Debian's source package $(basename "$gif_src"/*.dsc .dsc)"
fi

# ---- the page -----------------------------------------------------------------
# The tests, benchmarks and examples are the desktop build's.
emcmake cmake -S . -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release ${ZARIZ_CMAKE_ARGS:-} \
  -DZARIZ_TESTS=OFF -DZARIZ_BENCH=OFF -DZARIZ_EXAMPLES=OFF -DZARIZ_PAGE_DIR="$out/page" \
  -DGIF_INCLUDE_DIR="$gif_src/include" -DGIF_LIBRARY="$gif_src/lib/libgif.a" >/dev/null
cmake --build "$out/cmake" -j2 --target zariz_page

if [ "$mode" = serve ]; then
  exec node web/serve.mjs "$out/page" "${ZARIZ_WEB_PORT:-0}"
fi

# ---- the browser tests ----------------------------------------------------------
# The desktop program gives the parity line the page must match.
./scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ZARIZ_CMAKE_ARGS:-} >/dev/null
cmake --build build -j2 --target zariz
if [ ! -d "$out/npm/node_modules/playwright-core" ]; then
  npm install --prefix "$out/npm" --no-audit --no-fund --no-package-lock --loglevel=error playwright-core@1.49
fi
ZARIZ_NODE_MODULES=$out/npm/node_modules/ ZARIZ_PAGE=$out/page ZARIZ_DESKTOP=build/zariz \
  ZARIZ_SHOT=$out/screenshot.png node --test web/tests/
