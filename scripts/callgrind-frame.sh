#!/bin/sh
# Instructions for each part of the busy frame, the engine's and SDL2's two
# ways (run-length surfaces and plain colour-keyed ones), counted by callgrind
# (one run of each part after two that settle caches and lazily built data).
# Each part of ours is divided by the cheaper of SDL's two; the last line adds
# up SDL's cheaper way of each part of the frame. Counts do not depend on the
# machine's load.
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
        printf "%-20s %10s %10s %10s %8s\n", "part", "ours", "sdl_rle", "sdl_key", "ours/min"
        for (i = 1; i <= parts; i++) {
            p = order[i]; o = count[p " ours"]; r = count[p " sdl_rle"]; k = count[p " sdl_key"]
            m = r < k ? r : k
            printf "%-20s %10d %10d %10d %8.2f\n", p, o, r, k, o / m
            if (p != "whole" && p != "glyphs_wide_sheet") { best += m; frame += o }
        }
        printf "%-20s %10d %10s %10d %8.2f\n", "parts, SDL cheaper", frame, "", best, frame / best
    }'
