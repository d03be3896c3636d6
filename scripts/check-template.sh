#!/usr/bin/env bash
# The starter game (examples/template) as an author takes it, following the
# README's "Make your own game": copied out of the tree, built on the desktop
# against the installed engine, as a .deb, as a web page and for Windows, each
# through zariz_add_game; every build draws and sounds the same (the --hash
# lines of 100 headless frames: in headless chromium for the page, under wine
# for Windows).
#   scripts/check-template.sh BUILD_DIR   (a built top-level build: its engine is installed)
# needs: the web stage's playwright-core (build-web/npm) and the Windows prefix
# (scripts/cross-deps.sh windows; the toolchain file runs it when needed).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "template: $*" >&2; exit 1; }
export NODE_PATH=/usr/share/nodejs
say() { echo "template: $*"; }
run=(--headless --frames 100 --seed 1 --hash)
lines() { grep -E '^(hash|audio) ' | tr -d '\r'; }

cp -r "$root/examples/template" "$work/mygame"
cd "$work/mygame"

# ---- the desktop, against the installed engine ---------------------------------
t=$(date +%s)
cmake --install "$build" --prefix "$work/prefix" --component dev >/dev/null
cmake -S . -B build -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 >/dev/null
native=$(build/mygame "${run[@]}" | lines)
[ "$(echo "$native" | wc -l)" = 2 ] || fail "the desktop program printed no hash: $native"
[ "$(build/mygame --version)" = "mygame 0.1.0" ] || fail "--version says '$(build/mygame --version)'"
say "desktop: $(echo $native) ($(( $(date +%s) - t )) s)"

# ---- the .deb: the game alone, laid out as Debian lays out a game ---------------
t=$(date +%s)
cmake -S . -B build-deb -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-deb -j2 >/dev/null
(cd build-deb && cpack >/dev/null)
deb=build-deb/package/mygame_0.1.0_amd64.deb
[ -f "$deb" ] || fail "no $deb: $(ls build-deb/package)"
files=$(dpkg-deb -c "$deb" | awk '{print $NF}' | grep -v '/$' | sort)
expected="./usr/games/mygame
./usr/share/applications/mygame.desktop
./usr/share/icons/hicolor/64x64/apps/mygame.png
./usr/share/metainfo/net.zariz.mygame.metainfo.xml"
[ "$files" = "$expected" ] || fail "the .deb holds: $files"
dpkg-deb -x "$deb" "$work/deb"
grep -qx "Name=My game" "$work/deb/usr/share/applications/mygame.desktop" || fail "the desktop entry's name"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work/deb/usr/share/applications/mygame.desktop"
fi
say "deb: $(echo "$files" | wc -l) files, the program in /usr/games ($(( $(date +%s) - t )) s)"

# ---- the page, in headless chromium ----------------------------------------------
t=$(date +%s)
emcmake cmake -S . -B build-web -DZARIZ_SOURCE="$root" >/dev/null
cmake --build build-web -j2 >/dev/null
page=$(ZARIZ_NODE_MODULES="$root/build-web/npm/node_modules/" node "$root/web/page-hash.mjs" build-web/mygame-page \
  "${run[@]}")
[ "$(echo "$page" | lines)" = "$native" ] || fail "the page printed '$page', the desktop '$native'"
echo "$page" | grep -qx "title My game" || fail "the page's title: $page"
say "page: the same lines, title 'My game' ($(( $(date +%s) - t )) s)"
# Unoptimised too, as an author debugging it builds it (the sources the first
# build fetched are given, not fetched again).
t=$(date +%s)
sources=$(grep -E '^ZARIZ_(GIFLIB|ZLIB|PNG)_SOURCE:' build-web/CMakeCache.txt | sed 's/^\([A-Z_]*\):[A-Z]*=/-D\1=/')
emcmake cmake -S . -B build-web-debug -DZARIZ_SOURCE="$root" -DCMAKE_BUILD_TYPE=Debug $sources >/dev/null
cmake --build build-web-debug -j2 >/dev/null
page=$(ZARIZ_NODE_MODULES="$root/build-web/npm/node_modules/" node "$root/web/page-hash.mjs" build-web-debug/mygame-page \
  "${run[@]}")
[ "$(echo "$page" | lines)" = "$native" ] || fail "the unoptimised page printed '$page', the desktop '$native'"
say "unoptimised page: the same lines ($(( $(date +%s) - t )) s)"

# ---- Windows, under wine ------------------------------------------------------------
t=$(date +%s)
cmake -S . -B build-windows -DZARIZ_SOURCE="$root" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64-x86_64.cmake" >/dev/null
cmake --build build-windows -j2 --target package >/dev/null
zip=build-windows/package/mygame-0.1.0-windows-x86_64.zip
[ -f "$zip" ] || fail "no $zip"
mkdir "$work/zip" && (cd "$work/zip" && cmake -E tar xf "$work/mygame/$zip")
[ "$(cd "$work/zip" && find . -type f | sort | tr '\n' ' ')" = "./mygame-0.1.0/SDL2.dll ./mygame-0.1.0/mygame.exe " ] ||
  fail "the zip holds: $(cd "$work/zip" && find . -type f)"
# Its icon (packed from icon.png) and version, as Explorer shows them.
x86_64-w64-mingw32-objdump -p "$work/zip/mygame-0.1.0/mygame.exe" | grep -q GAME_ICON || fail "mygame.exe has no icon"
x86_64-w64-mingw32-strings -el "$work/zip/mygame-0.1.0/mygame.exe" | grep -A1 -x ProductVersion | grep -qx 0.1.0 ||
  fail "mygame.exe has no version resource"
windows=$(cd "$work/zip/mygame-0.1.0" && WINEDEBUG=-all wine mygame.exe "${run[@]}" | lines)
[ "$windows" = "$native" ] || fail "under wine: '$windows', on the desktop '$native'"
say "windows: the zip's mygame.exe (its icon, its version) prints the same lines ($(( $(date +%s) - t )) s)"
echo "template: ok"
