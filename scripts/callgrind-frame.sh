#!/bin/sh
# Instructions for each part of the busy frame, the engine's and SDL2's, counted
# by callgrind (one run of each part after two that settle caches and lazily
# built data). Counts do not depend on the machine's load.
#
#   scripts/callgrind-frame.sh [path/to/bench_frame]    (default build-rel/bench_frame)
set -eu
bench=${1:-build-rel/bench_frame}
command -v valgrind >/dev/null || { echo "callgrind-frame: valgrind is not installed" >&2; exit 1; }
[ -x "$bench" ] || { echo "callgrind-frame: no benchmark at $bench (build it first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$work/cg" --collect-atstart=no \
    --toggle-collect=zariz_counted --dump-after=zariz_counted "$bench" --count >"$work/order" 2>"$work/log" ||
    { cat "$work/log" >&2; exit 1; }
# The n-th dump counts the n-th line of the order.
n=0
while read -r part side; do
    n=$((n + 1))
    echo "$part $side $(sed -n 's/^totals: //p' "$work/cg.$n")"
done <"$work/order" | awk '
    { count[$1 " " $2] = $3; if (!($1 in seen)) { seen[$1] = 1; order[++parts] = $1 } }
    END {
        printf "%-20s %12s %12s %8s\n", "part", "ours", "SDL", "ratio"
        for (i = 1; i <= parts; i++) {
            p = order[i]; o = count[p " ours"]; s = count[p " sdl"]
            printf "%-20s %12d %12d %8.2f\n", p, o, s, o / s
        }
    }'
