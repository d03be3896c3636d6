#!/usr/bin/env bash
# The same run on every machine: a seeded demo run's whole output (its hash
# line, and any line a later --hash adds, the sound's among them) from this
# machine's build, the ARM64, 32-bit ARM and big-endian s390x builds under
# qemu-user and the Windows build under wine (build/, build-arm64/,
# build-armhf/, build-s390x/, build-windows/, as ./test.sh leaves them). The
# web stage holds the page to this machine's line. Prints each machine's
# output; fails unless they are all the same.
#   scripts/frame-parity.sh [MACHINE ...]   the machines to compare with this one
#                                           (arm64 armhf s390x windows by default)
set -euo pipefail
cd "$(dirname "$0")/.."
args=(--headless --demo --seed 3 --frames 2000 --hash)
machines=("$@")
[ ${#machines[@]} -gt 0 ] || machines=(arm64 armhf s390x windows)

run() {
  case $1 in
    native)  build/zariz "${args[@]}" ;;
    arm64)   qemu-aarch64 -L /usr/aarch64-linux-gnu build-arm64/zariz "${args[@]}" ;;
    armhf)   qemu-arm -L /usr/arm-linux-gnueabihf build-armhf/zariz "${args[@]}" ;;
    s390x)   qemu-s390x -L /usr/s390x-linux-gnu build-s390x/zariz "${args[@]}" ;;
    # Windows ends its lines with a carriage return.
    windows) WINEDEBUG=-all wine build-windows/zariz.exe "${args[@]}" | tr -d '\r' ;;
    *) echo "frame-parity: unknown machine '$1'" >&2; return 2 ;;
  esac
}

native=$(run native)
[ -n "$native" ] || { echo "frame parity: no output on this machine" >&2; exit 1; }
status=0
printf '%s:\n%s\n' native "$native" | sed '2,$s/^/  /'
for m in "${machines[@]}"; do
  out=$(run "$m") || { echo "frame parity: $m failed" >&2; status=1; continue; }
  printf '%s:\n%s\n' "$m" "$out" | sed '2,$s/^/  /'
  if [ "$out" != "$native" ]; then
    echo "frame parity: $m differs from this machine" >&2
    status=1
  fi
done
[ $status = 0 ] && echo "frame parity: ok"
exit $status
