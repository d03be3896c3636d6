#!/usr/bin/env bash
# The Windows zip as a player meets it: unpacked on its own and started under
# wine on a virtual X display, the window opens with the program's title, a
# click starts a round, Alt+F4 closes the window and the program ends with
# exit code 0. Pictures of the window before and after the click go to
# OUT (default: the folder the zip is in).
#   scripts/windows-zip-check.sh ZIP [OUT]
set -euo pipefail
"$(dirname "$0")/setup.sh" wine wine64 xvfb xdotool imagemagick unzip
. "$(dirname "$0")/xvfb.sh"
zip=$(realpath "$1")
out=$(realpath "${2:-$(dirname "$zip")}")
title="Coded using ZAriz"
work=$(mktemp -d)
game=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "windows zip: $*" >&2; exit 1; }

(cd "$work" && unzip -q "$zip")
[ -f "$work/zariz.exe" ] && [ -f "$work/SDL2.dll" ] && [ -f "$work/README.txt" ] || fail "zariz.exe, SDL2.dll or README.txt missing"

start_xvfb || fail "Xvfb did not start"

(cd "$work" && WINEDEBUG=-all exec wine zariz.exe --scale 2 >"$work/log" 2>&1) &
game=$!
window=""
for _ in $(seq 120); do
  window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  kill -0 "$game" 2>/dev/null || fail "the program ended before its window opened: $(cat "$work/log")"
  sleep 0.5
done
[ -n "$window" ] || fail "no window titled '$title' within a minute"
sleep 1
import -window root "$out/windows-title.png"
# A press held for a few frames: the stylus is read once a frame.
xdotool mousemove --window "$window" 240 320 mousedown 1 sleep 0.3 mouseup 1
sleep 1.5
import -window root "$out/windows-round.png"
changed=$(compare -metric AE "$out/windows-title.png" "$out/windows-round.png" null: 2>&1) || true
[ "${changed%% *}" != 0 ] || fail "the click changed nothing on the screen"
xdotool key --window "$window" alt+F4 2>/dev/null
rc=""
for _ in $(seq 60); do
  if ! kill -0 "$game" 2>/dev/null; then
    set +e; wait "$game"; rc=$?; set -e
    break
  fi
  sleep 0.5
done
game_pid=$game
game=""
[ -n "$rc" ] || { kill "$game_pid" 2>/dev/null; fail "the program did not end after Alt+F4"; }
[ "$rc" = 0 ] || fail "the program ended with exit code $rc"
echo "windows zip: window '$title' opened, took a click and closed with exit code 0"
