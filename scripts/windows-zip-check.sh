#!/usr/bin/env bash
# The Windows zip as a player meets it: one folder, zariz-VERSION, holding
# zariz.exe (with its icon and version resources, importing no DLL but
# SDL2.dll and Windows' own), SDL2.dll and README.txt; unpacked on its own and
# started under wine on a virtual X display, the window opens with the
# program's title, a click starts a round, Alt+F4 closes the window and the
# program ends with exit code 0. Then, with HOME unset as on Windows, a round
# played by the demo leaves its best score in %APPDATA%\zariz, and the next run
# reads it back. Pictures of the window before and after the click go to OUT
# (default: the folder the zip is in). WINEPREFIX, if set, is the wine prefix.
#   scripts/windows-zip-check.sh ZIP [OUT]
set -euo pipefail
"$(dirname "$0")/setup.sh" wine wine64 xvfb xdotool imagemagick unzip binutils-mingw-w64-x86-64
. "$(dirname "$0")/xvfb.sh"
zip=$(realpath "$1")
out=$(realpath "${2:-$(dirname "$zip")}")
# The title, and after it what the program adds (" - best 40", " - paused").
title="Coded using ZAriz"
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine}
work=$(mktemp -d)
game=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "windows zip: $*" >&2; exit 1; }

mkdir "$work/unpacked"
(cd "$work/unpacked" && unzip -q "$zip")
top=$(ls -A "$work/unpacked")
[ "$(echo "$top" | wc -l)" = 1 ] && [ -d "$work/unpacked/$top" ] && [[ $top == zariz-[0-9]* ]] ||
  fail "the zip does not hold one folder zariz-VERSION: $(echo "$top" | tr '\n' ' ')"
dir=$work/unpacked/$top
for f in zariz.exe SDL2.dll README.txt; do [ -f "$dir/$f" ] || fail "$top/$f missing"; done
grep -q $'\r$' "$dir/README.txt" || fail "README.txt has no Windows line ends"
! grep -q "^@@" "$dir/README.txt" || fail "README.txt kept its marker lines"
for word in F12 Escape "--scale" "%APPDATA%" "pauses"; do
  grep -qF -- "$word" "$dir/README.txt" || fail "README.txt does not mention $word"
done

# The program file: its icon resource by name, its version, its imports.
objdump=x86_64-w64-mingw32-objdump
headers=$($objdump -p "$dir/zariz.exe")
# Resource type 14 is a group icon, 16 a version.
grep -qE "Entry: name: .*: GAME_ICON," <<<"$headers" && grep -q "Entry: ID: 0x00000e," <<<"$headers" ||
  fail "zariz.exe has no icon resource named GAME_ICON"
version=${top#zariz-}
grep -q "Entry: ID: 0x000010," <<<"$headers" &&
  x86_64-w64-mingw32-strings -el "$dir/zariz.exe" | grep -A1 -x "ProductVersion" | grep -qx "$version" ||
  fail "zariz.exe has no version resource saying $version"
for exe in zariz.exe SDL2.dll; do
  for dll in $($objdump -p "$dir/$exe" | sed -n 's/^\s*DLL Name: //p'); do
    [ -f "$dir/$dll" ] && continue
    [ -n "$(find "$WINEPREFIX/drive_c/windows/system32" -maxdepth 1 -iname "$dll" 2>/dev/null)" ] ||
      fail "$exe needs $dll, which is neither in the folder nor Windows' own"
  done
done
echo "windows zip: one folder $top: zariz.exe (icon GAME_ICON, version), SDL2.dll, README.txt"

start_xvfb || fail "Xvfb did not start"

(cd "$dir" && WINEDEBUG=-all exec wine zariz.exe --scale 2 >"$work/log" 2>&1) &
game=$!
window=""
for _ in $(seq 120); do
  window=$(xdotool search --onlyvisible --name "^$title( - .*)?\$" 2>/dev/null | head -n 1) || true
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

# The best score without HOME: in %APPDATA%\zariz, kept from one run to the next.
appdata=$(WINEDEBUG=-all wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
appdata_unix=$(WINEDEBUG=-all winepath -u "$appdata" 2>/dev/null)
[ -d "$appdata_unix" ] || fail "wine's %APPDATA% ($appdata) is no folder"
kept=$appdata_unix/zariz
[ ! -e "$kept" ] || mv "$kept" "$work/kept-before"   # a player's own, put back below
restore() { rm -rf "$kept"; [ ! -e "$work/kept-before" ] || mv "$work/kept-before" "$kept"; }
run_unhomed() { (cd "$dir" && env -u HOME WINEDEBUG=-all wine zariz.exe --scale 1 "$@" 2>&1 | tr -d '\r'); }
first=$(run_unhomed --demo --seed 3 --frames 400) || { restore; fail "the demo run failed: $first"; }
# The game's saved values hold it: a line "n best-score N".
best=$(tr -d '\r' <"$kept/saved" 2>/dev/null | sed -n 's/^n best-score \([0-9][0-9]*\)$/\1/p') || true
second=$(run_unhomed --frames 5) || true
restore
[ -n "$best" ] && [ "$best" -gt 0 ] || fail "no best score in %APPDATA%\\zariz after a round: $first"
grep -qx "best score $best" <<<"$first" || fail "the first run said '$first', the file holds $best"
grep -qx "best score $best" <<<"$second" || fail "the next run did not read the best score back: '$second'"
echo "windows zip: without HOME the best score ($best) is kept in $appdata\\zariz and read back"
