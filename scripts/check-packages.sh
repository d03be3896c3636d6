#!/usr/bin/env bash
# Checks the two Debian packages and both ways of installing, from two built
# trees: BUILD (default build) for the README's install to a prefix, and
# PACKAGE_BUILD (default build-deb), configured for /usr as the README says,
# for the packages:
#   - cpack makes zariz (the game) and libzariz-dev (the engine), each holding
#     only its own files, and lintian passes on both (errors and warnings fail;
#     the overrides in packaging/debian/ say why each one is there);
#   - the README's install to a prefix, component by component, and its
#     removal through the install manifest leave nothing, not an empty folder;
#   - the .debs installed with dpkg and purged leave nothing (as root only, and
#     only when neither package is installed already: the machine is left as
#     it was found).
#   scripts/check-packages.sh [BUILD] [PACKAGE_BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
package_build=$(realpath "${2:-build-deb}")
work=$(mktemp -d)
installed=()
cleanup() {
  for p in "${installed[@]}"; do dpkg --purge "$p" >/dev/null 2>&1 || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "packages: $*" >&2; exit 1; }

# ---- the packages and lintian ----------------------------------------------------------
cpack --config "$package_build/CPackConfig.cmake" -G DEB -B "$work/debs" >/dev/null
game=$(ls "$work"/debs/zariz_*.deb)
dev=$(ls "$work"/debs/libzariz-dev_*.deb)
dpkg-deb -c "$game" | awk '{print $6}' >"$work/game.txt"
dpkg-deb -c "$dev" | awk '{print $6}' >"$work/dev.txt"
for f in ./usr/games/zariz ./usr/share/man/man6/zariz.6.gz ./usr/share/doc/zariz/copyright \
         ./usr/share/doc/zariz/changelog.gz ./usr/share/applications/zariz.desktop; do
  grep -qx "$f" "$work/game.txt" || fail "zariz: $f missing"
done
! grep -E '/include/|\.a$|/cmake/|\.pc$' "$work/game.txt" || fail "zariz holds the engine's files"
for f in include/zariz/ZAriz.h cmake/ZAriz/ZArizConfig.cmake pkgconfig/zariz.pc libzariz_engine.a \
         share/doc/libzariz-dev/copyright; do
  grep -q "/$f\$" "$work/dev.txt" || fail "libzariz-dev: $f missing"
done
! grep -E 'bin/|/man/|/applications/|/icons/' "$work/dev.txt" || fail "libzariz-dev holds the game's files"
dpkg-deb -x "$game" "$work/game-root"
file "$work/game-root/usr/games/zariz" | grep -q ", stripped" || fail "zariz's program is not stripped"
lintian --fail-on error,warning --tag-display-limit 0 "$game" "$dev"
echo "packages: zariz and libzariz-dev made, lintian passes"

# ---- the README's install to a prefix and its removal -----------------------------------
# Exactly the README's commands, with the prefix a folder of this check's own:
# its removal goes up to the prefix, which must go too.
prefix=$work/prefix
for component in game dev; do
  cmake --install "$build" --prefix "$prefix" --component "$component" >/dev/null
  manifest=$build/install_manifest_$component.txt
  [ -s "$manifest" ] || fail "no $manifest"
  diff <(find "$prefix" -type f | sort) <(sort "$manifest") >/dev/null ||
    fail "$component: the manifest lists other files than were installed"
  if [ "$component" = game ]; then
    [ -x "$prefix/bin/zariz" ] && [ ! -e "$prefix/include" ] || fail "the game's install is not the game alone"
  else
    [ -f "$prefix/include/zariz/ZAriz.h" ] && [ ! -e "$prefix/bin" ] || fail "the engine's install is not the engine alone"
  fi
  xargs -d '\n' rm -f <"$manifest"
  sed 's|/[^/]*$||' "$manifest" | sort -u | xargs -d '\n' rmdir -p --ignore-fail-on-non-empty
  [ ! -e "$prefix" ] || fail "$component: removal left $(find "$prefix" | head -5 | tr '\n' ' ')"
done
echo "packages: the README's install and removal leave nothing"

# ---- dpkg: install, purge, nothing left -------------------------------------------------
if [ "$(id -u)" != 0 ]; then
  echo "packages: not root, the .debs are not installed"
  exit 0
fi
for p in zariz libzariz-dev; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "installed"; then
    echo "packages: $p is installed on this machine already; the dpkg check is left out"
    exit 0
  fi
done
# What the packages would bring that is not there yet: all of it must go again.
cat "$work/game.txt" "$work/dev.txt" | sed 's|^\.||; s|/$||' | grep -v '^$' | sort -u | while read -r path; do
  [ -e "$path" ] || echo "$path"
done >"$work/new-paths.txt"
installed=(zariz libzariz-dev)
dpkg -i "$game" "$dev" >/dev/null
/usr/games/zariz --version | grep -qx "zariz [0-9.]*" || fail "the installed program does not run"
[ -f /usr/lib/*/cmake/ZAriz/ZArizConfig.cmake ] || [ -f /usr/lib/cmake/ZAriz/ZArizConfig.cmake ] || fail "no CMake package"
dpkg --purge libzariz-dev zariz >/dev/null
installed=()
left=$(while read -r path; do [ -e "$path" ] && echo "$path"; done <"$work/new-paths.txt") || true
[ -z "$left" ] || fail "dpkg's removal left: $left"
echo "packages: dpkg installed both and removed them without a trace"
