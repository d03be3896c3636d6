#!/usr/bin/env bash
# How often the Windows program wakes while its title screen sits idle, under
# wine on a virtual X display: the zip's zariz.exe runs FRAMES frames (default
# 800, 20 s) with wine's relay trace of the calls its frame loop blocks in
# (SDL's wait: SetTimer, then GetMessageW until a message or the timer comes;
# SDL_Delay's Sleep), and the main thread's blocking calls are counted per
# second. PeekMessageW, which never blocks, is counted apart. The relay
# filter is set in the wine prefix's registry for the run and taken out after.
#   scripts/windows-wakes.sh ZIP [FRAMES]
set -euo pipefail
"$(dirname "$0")/setup.sh" wine wine64 xvfb unzip
. "$(dirname "$0")/xvfb.sh"
zip=$(realpath "$1")
frames=${2:-800}
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine}
work=$(mktemp -d)
key='HKCU\Software\Wine\Debug'
cleanup() {
  WINEDEBUG=-all wine reg delete "$key" /v RelayInclude /f >/dev/null 2>&1 || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
(cd "$work" && unzip -q "$zip")
dir=$(echo "$work"/zariz-*)
WINEDEBUG=-all wine reg add "$key" /v RelayInclude /t REG_SZ /f \
  /d 'user32.GetMessageW;user32.SetTimer;user32.PeekMessageW;user32.MsgWaitForMultipleObjects;user32.MsgWaitForMultipleObjectsEx;kernel32.Sleep;kernelbase.SleepEx' >/dev/null
start_xvfb
# A best score of its own, so that the player's is not touched.
(cd "$dir" && WINEDEBUG=+relay,+timestamp wine zariz.exe --scale 1 --frames "$frames" \
   --best-file "$(WINEDEBUG=-all winepath -w "$work/best-score")" >/dev/null 2>"$work/relay.log")
# Lines: SECONDS:THREAD:Call DLL.Function(...). The main thread is the one
# that calls GetMessageW most.
awk -F: -v frames="$frames" '
  /:Call (user32|KERNEL32|kernelbase)\./ {
    t = $1 + 0; split($3, a, "("); name = substr(a[1], 6); n[$2, name]++
    if (!($2 in first)) first[$2] = t; last[$2] = t
    if (name == "user32.GetMessageW" && n[$2, name] > most) { most = n[$2, name]; main = $2 }
  }
  END {
    span = last[main] - first[main]
    blocking = n[main, "user32.GetMessageW"] + n[main, "KERNEL32.Sleep"] + n[main, "user32.MsgWaitForMultipleObjects"]
    printf "windows wakes: %d frames in %.1f s; the frame loop blocked %d times (%.1f a second: GetMessageW %d, Sleep %d); PeekMessageW %d (%.1f a second)\n",
      frames, span, blocking, blocking / span, n[main, "user32.GetMessageW"], n[main, "KERNEL32.Sleep"],
      n[main, "user32.PeekMessageW"], n[main, "user32.PeekMessageW"] / span
  }' "$work/relay.log"
