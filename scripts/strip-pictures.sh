#!/usr/bin/env bash
# The pictures of the strip below the game's picture in docs/, taken from the
# program in a real window (Xvfb with openbox as the window manager, xdotool
# for the player's hand):
#   docs/strip-first-run.png   a first run: the hint
#   docs/strip-paused.png      P pressed in a round
#   docs/strip-after-round.png the title after a round: its score and the best
#   docs/strip-fullscreen.png  the same in full screen on 1280 x 1024: the strip in the letterbox
# Usage: scripts/strip-pictures.sh [BUILD] (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
./scripts/setup.sh xvfb xdotool openbox imagemagick
. scripts/xvfb.sh
work=$(mktemp -d)
game="" wm=""
cleanup() {
  [ -z "$game" ] || kill "$game" 2>/dev/null || true
  [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb 1280x1024x24
openbox >/dev/null 2>&1 &
wm=$!
sleep 1

# Starts the game at scale 2 with its files in $work/$1; sets $window.
start() {
  XDG_DATA_HOME=$work/$1 XDG_PICTURES_DIR=$work "$build/zariz" --scale 2 >>"$work/log" 2>&1 &
  game=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name "^Coded using ZAriz" | head -1)
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus --sync "$window" || true
  sleep 1.5
}
stop() {
  xdotool key Escape
  wait "$game" || true
  game=""
}
shot() { import -window "${2:-$window}" "$1"; }

start first
shot docs/strip-first-run.png
stop

mkdir -p "$work/after/zariz"
echo 4040 >"$work/after/zariz/best-score"
echo yes >"$work/after/zariz/played"
start after
xdotool mousemove --window "$window" 240 320 mousedown 1
sleep 2
xdotool key p
sleep 1
shot docs/strip-paused.png
xdotool key p
sleep 8
xdotool mouseup 1
sleep 2
shot docs/strip-after-round.png
xdotool key F11
sleep 2
shot docs/strip-fullscreen.png root
stop
echo "pictures of the strip written to docs/"
