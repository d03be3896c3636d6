#!/usr/bin/env bash
# Installs the Debian packages the build needs, if any is missing:
#   scripts/setup.sh [web] [windows] [PACKAGE ...]
# web adds what a game's page is built with (emscripten, node) and
# windows what builds and runs a Windows program (MinGW-w64, wine).
set -euo pipefail
packages=(cmake g++ make pkg-config libsdl2-dev libgif-dev zlib1g-dev libpng-dev libgtest-dev libbenchmark-dev libsdl2-gfx-dev xvfb)
asked=()
for a in "$@"; do
  case $a in
    web) asked+=(emscripten nodejs dpkg-dev) ;;
    windows) asked+=(g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev python3) ;;
    *) asked+=("$a") ;;
  esac
done
missing=()
for p in "${packages[@]}" "${asked[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # Another apt at work is waited for (up to ten minutes) rather than failed on.
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
fi
