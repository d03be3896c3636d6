#!/usr/bin/env bash
# The same frames on every machine: a seeded demo run's last picture, hashed,
# from this machine's build, the ARM64 build under qemu-user and the Windows
# build under wine (build/, build-arm64/, build-windows/, as ./test.sh leaves
# them). Prints the three lines; fails unless they are the same.
set -euo pipefail
cd "$(dirname "$0")/.."
args=(--headless --demo --seed 3 --frames 2000 --hash)
native=$(build/zariz "${args[@]}")
arm64=$(qemu-aarch64 -L /usr/aarch64-linux-gnu build-arm64/zariz "${args[@]}")
# Windows ends its lines with a carriage return.
windows=$(WINEDEBUG=-all wine build-windows/zariz.exe "${args[@]}" | tr -d '\r')
printf 'native:  %s\narm64:   %s\nwindows: %s\n' "$native" "$arm64" "$windows"
if [ "$native" != "$arm64" ] || [ "$native" != "$windows" ]; then
  echo "frame parity: the machines disagree" >&2
  exit 1
fi
echo "frame parity: ok"
