#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# As root it runs apt-get; otherwise it prints the one line to run.
#   tools/deps.sh [PACKAGE...]         those and the build's own
#   tools/deps.sh --no-window [PACKAGE...]
#                                      the same for a build without the window
#                                      (-DORVELLA_WINDOW=OFF): no Qt, no X
#   tools/deps.sh --only PACKAGE...    just those (bench, fuzz, package)
# ORVELLA_WINDOW=OFF in the environment does what --no-window does.
set -euo pipefail

window=${ORVELLA_WINDOW:-ON}
case "${1:-}" in
  --only)
    shift
    packages=("$@")
    window=only
    ;;
  --no-window)
    shift
    window=OFF
    ;;
esac

if [ "$window" != only ]; then
packages=(
  cmake ninja-build g++ pkg-config
  libcurl4-openssl-dev ca-certificates openssl libunistring-dev libtag1-dev
  libgtest-dev
  python3
  "$@"
)
# The window, its tests' screens and fonts.
if [ "$window" != OFF ]; then
  packages+=(
    qt6-base-dev qt6-base-dev-tools libgl-dev
    fonts-dejavu-core fonts-paratype
    xvfb xauth x11-utils imagemagick
  )
fi
# Further packages, one list per area (one name a line, # comments); the
# areas in window_only are the window's alone.
window_only=(desktop.txt translations.txt)
for list in "$(dirname "$0")"/deps.d/*.txt; do
  [ -f "$list" ] || continue
  if [ "$window" = OFF ] && [[ " ${window_only[*]} " == *" $(basename "$list") "* ]]; then
    continue
  fi
  while read -r p _; do
    case "$p" in ''|'#'*) ;; *) packages+=("$p") ;; esac
  done < "$list"
done
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Missing Debian packages. Run:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
