#!/usr/bin/env bash
# Builds, once, what a cross target has no Debian package for, into a prefix of
# its own, and prints that prefix:
#   scripts/cross-deps.sh arm64|armhf|s390x|windows
# SDL2, giflib, zlib and libpng come from Debian's source packages, GoogleTest from Debian's
# googletest sources. SDL2 is cut down to what the program uses (video, events,
# timers); the prefix is kept and reused until this script or the toolchain
# files change. ZARIZ_CROSS_CACHE moves the cache (default ~/.cache/zariz-cross).
set -euo pipefail
target=${1:?usage: cross-deps.sh arm64|armhf|s390x|windows}
root=$(cd "$(dirname "$0")/.." && pwd)
case $target in
  arm64)   toolchain=$root/cmake/toolchain-aarch64-linux-gnu.cmake; cc=aarch64-linux-gnu-gcc; ar=aarch64-linux-gnu-ar ;;
  armhf)   toolchain=$root/cmake/toolchain-arm-linux-gnueabihf.cmake; cc=arm-linux-gnueabihf-gcc; ar=arm-linux-gnueabihf-ar ;;
  s390x)   toolchain=$root/cmake/toolchain-s390x-linux-gnu.cmake;     cc=s390x-linux-gnu-gcc; ar=s390x-linux-gnu-ar ;;
  windows) toolchain=$root/cmake/toolchain-mingw-w64-x86_64.cmake;  cc=x86_64-w64-mingw32-gcc-posix; ar=x86_64-w64-mingw32-ar ;;
  *) echo "cross-deps.sh: unknown target '$target' (arm64, armhf, s390x or windows)" >&2; exit 2 ;;
esac
cache=${ZARIZ_CROSS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zariz-cross}
prefix=$cache/$target
# One build of a target's prefix at a time: a second caller waits, then finds it built.
mkdir -p "$cache"
exec 9>"$cache/$target.lock"
flock 9
# Rebuilt when this script, the compilers or their flags change.
key=$( (cat "$0" "$root/cmake/cross-common.cmake"; grep -E 'COMPILER|FLAGS|SYSTEM' "$toolchain") | sha256sum | cut -c1-16)
if [ -f "$prefix/.built-$key" ]; then
  echo "$prefix"
  exit 0
fi

log() { echo "cross-deps ($target): $*" >&2; }
elapsed() { echo "$(( $(date +%s) - $1 )) s"; }
rm -rf "$prefix"
mkdir -p "$prefix" "$cache/src"
work=$(mktemp -d "$cache/work-$target.XXXXXX")
trap 'rm -rf "$work"' EXIT
jobs=${ZARIZ_JOBS:-2}
cmake_cross=(-G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZARIZ_CROSS_DEPS="$prefix"
             -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib)

t=$(date +%s)
sdl_src=$("$root/scripts/debian-source.sh" libsdl2 "$cache/src")
gif_src=$("$root/scripts/debian-source.sh" giflib "$cache/src")
zlib_src=$("$root/scripts/debian-source.sh" zlib "$cache/src")
log "sources fetched in $(elapsed "$t")"

# SDL2: the window, its surface, events, timers and, on Windows (a player's
# build: the zip), the sound through WASAPI and the system's older interfaces;
# no input devices, renderers or GPU interfaces, which the program never asks
# for. The Linux builds run under an emulator only, where no sound card is: a
# program there says it has no sound and plays on.
t=$(date +%s)
audio=(-DSDL_AUDIO=OFF -DSDL_WASAPI=OFF)
[ "$target" = windows ] && audio=(-DSDL_AUDIO=ON -DSDL_WASAPI=ON)
sdl_opts=(-DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_UNINSTALL=ON -DSDL_CCACHE=OFF
          "${audio[@]}" -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF
          -DSDL_POWER=OFF -DSDL_SENSOR=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF
          -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF -DSDL_DIRECTX=OFF -DSDL_RENDER_D3D=OFF
          -DSDL_XINPUT=OFF -DSDL_WAYLAND=OFF -DSDL_KMSDRM=OFF -DSDL_RPI=OFF
          -DSDL_VIVANTE=OFF -DSDL_DBUS=OFF -DSDL_IBUS=OFF -DSDL_LIBUDEV=OFF -DSDL_LIBSAMPLERATE=OFF
          -DSDL_SYSTEM_ICONV=OFF)
cmake -S "$sdl_src" -B "$work/sdl2" "${cmake_cross[@]}" "${sdl_opts[@]}" >"$work/sdl2.log" 2>&1 ||
  { cat "$work/sdl2.log" >&2; exit 1; }
cmake --build "$work/sdl2" -j"$jobs" >>"$work/sdl2.log" 2>&1 || { tail -50 "$work/sdl2.log" >&2; exit 1; }
cmake --install "$work/sdl2" >/dev/null
log "SDL2 $(basename "$sdl_src") built in $(elapsed "$t")"

# giflib: the library's sources (the recorder uses its colour reduction); its
# own makefile builds tools and documents too.
t=$(date +%s)
mkdir -p "$work/gif" "$prefix/include" "$prefix/lib"
for f in dgif_lib egif_lib gifalloc gif_err gif_hash quantize openbsd-reallocarray; do
  "$cc" -O2 -c "$gif_src/$f.c" -o "$work/gif/$f.o"
done
"$ar" rcs "$prefix/lib/libgif.a" "$work"/gif/*.o
cp "$gif_src/gif_lib.h" "$prefix/include/"
log "giflib $(basename "$gif_src") built in $(elapsed "$t")"

# zlib (replays are packed with it) and libpng (the compressed PNG pictures):
# their library sources, found by CMake's FindZLIB and FindPNG. libpng's ARM
# NEON code is left out: the one picture a key press writes needs no speed.
t=$(date +%s)
png_src=$("$root/scripts/debian-source.sh" libpng1.6 "$cache/src")
mkdir -p "$work/zlib" "$work/png"
for f in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
  "$cc" -O2 -c "$zlib_src/$f.c" -o "$work/zlib/$f.o"
done
"$ar" rcs "$prefix/lib/libz.a" "$work"/zlib/*.o
cp "$zlib_src/zlib.h" "$zlib_src/zconf.h" "$prefix/include/"
cp "$png_src/scripts/pnglibconf.h.prebuilt" "$prefix/include/pnglibconf.h"
cp "$png_src/png.h" "$png_src/pngconf.h" "$prefix/include/"
for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio pngwrite \
         pngwtran pngwutil; do
  "$cc" -O2 -DPNG_ARM_NEON_OPT=0 -I"$prefix/include" -c "$png_src/$f.c" -o "$work/png/$f.o"
done
"$ar" rcs "$prefix/lib/libpng.a" "$work"/png/*.o
log "zlib $(basename "$zlib_src") and libpng $(basename "$png_src") built in $(elapsed "$t")"

# GoogleTest from Debian's sources.
t=$(date +%s)
cmake -S /usr/src/googletest -B "$work/gtest" "${cmake_cross[@]}" -DBUILD_GMOCK=OFF >"$work/gtest.log" 2>&1 ||
  { cat "$work/gtest.log" >&2; exit 1; }
cmake --build "$work/gtest" -j"$jobs" >>"$work/gtest.log" 2>&1 || { tail -50 "$work/gtest.log" >&2; exit 1; }
cmake --install "$work/gtest" >/dev/null
log "GoogleTest built in $(elapsed "$t")"

touch "$prefix/.built-$key"
echo "$prefix"
