#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need;
# with --windows also what the Windows cross build and its tests under wine
# need (scripts/windows.sh), with --web what the browser build and its tests
# in headless Chromium need (scripts/web.sh). Installs only what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-gfx-dev
  libfontconfig-dev fontconfig fonts-crosextra-carlito fonts-liberation2 fonts-dejavu-core
  libeigen3-dev libspdlog-dev libfmt-dev libstb-dev libcxxopts-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libxext-dev
  xvfb xauth xdotool imagemagick x11-utils python3 python3-xlib time
)
case "${1:-}" in
  --windows) PACKAGES+=(g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 wine wine64 zip unzip dpkg-dev) ;;
  # Debian's emscripten (its system libraries are built offline on first
  # use), Node and npm for the test driver, Debian's Chromium to drive.
  # npm comes with some builds of nodejs and as a package of its own with
  # Debian's: asked for below only when there is no npm command.
  --web) PACKAGES+=(emscripten nodejs chromium dpkg-dev) ;;
  "") ;;
  *) echo "usage: bash scripts/install-deps.sh [--windows|--web]" >&2; exit 2 ;;
esac

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${1:-}" = "--web" ] && ! command -v npm >/dev/null; then
  missing+=(npm)
fi

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
