#!/usr/bin/env bash
# Checks the game as a desktop program, from a configured and built tree
# (default: build): the installed files, the desktop entry and metainfo through
# their validators, the .deb's contents, and a 2,000-frame recording.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expected=(
  bin/zariz
  share/applications/zariz.desktop
  share/metainfo/net.zariz.zariz.metainfo.xml
  share/man/man6/zariz.6.gz
  share/icons/hicolor/scalable/apps/zariz.svg
)
for size in 16 32 48 64 128 256; do expected+=("share/icons/hicolor/${size}x${size}/apps/zariz.png"); done

cmake --install "$build" --prefix "$work/prefix" --component game >/dev/null
for f in "${expected[@]}"; do
  [ -f "$work/prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
"$work/prefix/bin/zariz" --version | grep -qx "zariz [0-9.]*"
desktop-file-validate "$work/prefix/share/applications/zariz.desktop"
appstreamcli validate --no-net "$work/prefix/share/metainfo/net.zariz.zariz.metainfo.xml"
man --warnings -l "$work/prefix/share/man/man6/zariz.6.gz" >/dev/null
echo "installed tree: ok"

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/zariz_*.deb | head -1)
dpkg-deb -c "$deb" | awk '{print $6}' | tee "$work/deb.txt"
for f in "${expected[@]}"; do
  grep -qx "./usr/$f" "$work/deb.txt" || { echo "not in the .deb: $f"; exit 1; }
done
echo ".deb: ok ($deb)"

# 2,000 frames of 25 ms: 2,000 images whose delays add up to 50 s.
"$build/zariz" --headless --demo --seed 1 --frames 2000 --record "$work/run.gif"
read -r frames centiseconds < <(identify -format "%T\n" "$work/run.gif" | awk '{n++; s+=$1} END {print n, s}')
echo "recording: $frames frames, $centiseconds cs"
[ "$frames" = 2000 ] && [ "$centiseconds" = 5000 ]
