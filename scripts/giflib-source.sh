#!/usr/bin/env bash
# Unpacks Debian's giflib source package, with Debian's patches applied, into
# DIR/giflib and prints that path. apt reads a private deb-src list kept under
# DIR, so the machine's own package sources stay as they are.
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)
[ -f "$dir/giflib/gif_lib.h" ] && { echo "$dir/giflib"; exit 0; }
"$(dirname "$0")/setup.sh" dpkg-dev >&2
apt="$dir/apt"
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f"
  echo
done > "$apt/debian.sources"
opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt" -o "Dir::State::Lists=$apt/lists"
      -o "Dir::Cache=$apt/cache")
apt-get "${opts[@]}" update -qq >&2
(cd "$dir" && apt-get "${opts[@]}" source --download-only giflib >&2)
rm -rf "$dir/giflib"
dpkg-source --no-check -x "$dir"/giflib_*.dsc "$dir/giflib" >&2
echo "$dir/giflib"
