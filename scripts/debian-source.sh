#!/usr/bin/env bash
# Fetches a Debian source package and unpacks it with Debian's patches applied:
#   scripts/debian-source.sh PACKAGE DIR
# prints the unpacked source directory. The deb-src list and its package lists
# are private to DIR/apt: the machine's own apt sources stay untouched.
set -euo pipefail
pkg=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)
"$(dirname "$0")/setup.sh" dpkg-dev >&2
apt_dir=$dir/apt
mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial"

# The machine's Debian entries, as source entries.
found=0
for f in /etc/apt/sources.list.d/*.sources; do
  [ -e "$f" ] || continue
  sed 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/sources/$(basename "$f")"
  found=1
done
if [ -f /etc/apt/sources.list ]; then
  grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$apt_dir/sources/list.list" || true
  [ -s "$apt_dir/sources/list.list" ] && found=1
fi
[ "$found" = 1 ] || { echo "debian-source: no Debian apt source found in /etc/apt" >&2; exit 1; }

opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources"
      -o "Dir::State::Lists=$apt_dir/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=)
# Root's downloads drop to the _apt user, which cannot reach a private folder under /root.
[ "$(id -u)" -eq 0 ] && opts+=(-o APT::Sandbox::User=root)
if [ ! -f "$apt_dir/updated" ]; then
  apt-get "${opts[@]}" update -qq >&2
  touch "$apt_dir/updated"
fi
cd "$dir"
if ! ls -d "$pkg"-*/ >/dev/null 2>&1; then
  # The newest version first; when a mirror lists an update it cannot serve
  # (a security update's files answer 404), the release's own version.
  # apt's words on the first try are shown only if the second fails too.
  if ! apt-get "${opts[@]}" source -qq "$pkg" >"$apt_dir/newest.log" 2>&1; then
    release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$release" ] || { cat "$apt_dir/newest.log" >&2; exit 1; }
    echo "debian-source: the newest $pkg is not served by the mirror; taking $release's" >&2
    rm -rf "$pkg"_* "$pkg"-*/
    apt-get "${opts[@]}" source -qq "$pkg/$release" >&2 || { cat "$apt_dir/newest.log" >&2; exit 1; }
  fi
fi
src=$(ls -d "$dir/$pkg"-*/ | head -n 1)
echo "${src%/}"
