#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need;
# with --windows also what the Windows cross build and its tests under wine
# need (scripts/windows.sh), with --web what the browser build and its tests
# in headless Chromium need (scripts/web.sh), with --slurm the single-node
# Slurm that the job-array test of dipole-sim's sweeps starts for itself
# (tests/physics/sweep_slurm.sh). Installs only what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-gfx-dev
  libfontconfig-dev fontconfig fonts-crosextra-carlito fonts-liberation2 fonts-dejavu-core
  libeigen3-dev libspdlog-dev libfmt-dev libstb-dev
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
  # The test starts the daemons itself, under a folder of its own.
  --slurm) PACKAGES=(slurmctld slurmd slurm-client munge) ;;
  "") ;;
  *) echo "usage: bash scripts/install-deps.sh [--windows|--web|--slurm]" >&2; exit 2 ;;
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

# Another package manager (unattended upgrades, often for minutes after a
# fresh boot; a software centre) may hold apt's locks. apt-get install waits
# for dpkg's lock itself (DPkg::Lock::Timeout), with a line each time;
# apt-get update does not wait for the lock of its lists, so it is tried
# again while another holds that, with a line saying so. Up to
# DIPOLE_APT_LOCK_WAIT seconds (30 minutes), every DIPOLE_APT_LOCK_POLL (5).
lock_wait=${DIPOLE_APT_LOCK_WAIT:-1800}
lock_poll=${DIPOLE_APT_LOCK_POLL:-5}
apt_update() {
  local waited=0 err status holder
  err=$(mktemp)
  while true; do
    status=0
    $SUDO apt-get -o DPkg::Lock::Timeout="$lock_wait" update -q 2>"$err" || status=$?
    if [ "$status" -eq 0 ] || ! grep -q "Could not get lock" "$err" || [ "$waited" -ge "$lock_wait" ]; then
      cat "$err" >&2
      rm -f "$err"
      return "$status"
    fi
    holder=$(sed -n 's/.*It is held by \(process [0-9]* ([^)]*)\).*/\1/p' "$err" | head -n 1)
    echo "Waiting for another package manager${holder:+ ($holder)} to release apt's lock (${waited} s so far)..."
    sleep "$lock_poll"
    waited=$((waited + lock_poll))
  done
}

# The Slurm and MUNGE packages would start their system services; the test
# runs daemons of its own, so the packages' are kept from starting (a
# policy-rc.d that refuses, for the install only, where there is none).
policy=/usr/sbin/policy-rc.d
own_policy=0
if [ "${1:-}" = "--slurm" ] && [ "${#missing[@]}" -gt 0 ] && [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
  $SUDO chmod 755 "$policy"
  own_policy=1
  trap '$SUDO rm -f "$policy"' EXIT
fi

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt_update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout="$lock_wait" install -y -q \
    --no-install-recommends "${missing[@]}"
fi
if [ "$own_policy" -eq 1 ]; then
  $SUDO rm -f "$policy"
  trap - EXIT
fi
