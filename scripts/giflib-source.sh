#!/usr/bin/env bash
# Unpacks Debian's giflib source package, with Debian's patches applied, into
# DIR/giflib and prints that path. apt reads a private deb-src list and keeps
# its lists under DIR/apt, so the machine's own apt configuration is untouched.
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)
[ -f "$dir/giflib/gif_lib.h" ] && { echo "$dir/giflib"; exit 0; }
"$(dirname "$0")/setup.sh" dpkg-dev >&2
apt_dir=$dir/apt
rm -rf "$apt_dir"
mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$apt_dir/sources/debian.sources"
else
  grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$apt_dir/sources/debian.list"
fi
opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources"
      -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)
apt-get "${opts[@]}" update -qq >&2
(cd "$dir" && apt-get "${opts[@]}" source --download-only -qq giflib >&2)
rm -rf "$dir/giflib"
dpkg-source --no-check -x "$dir"/giflib_*.dsc "$dir/giflib" >/dev/null
echo "$dir/giflib"
