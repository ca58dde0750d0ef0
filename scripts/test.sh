#!/usr/bin/env bash
# Installs what is missing, builds the Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer (tests and benchmarks included) and runs every
# test through CTest; then builds the Windows zip and runs its tests under
# wine (scripts/windows.sh --test), then the browser build and its tests in
# headless Chromium (scripts/web.sh --test). Exits non-zero on any failure.
# Tests labelled "long" or "soak" are opt-in: run them with
#   ctest --preset debug-asan -L long
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
cmake --preset debug-asan
cmake --build --preset debug-asan -j "$(nproc)"
linux=0
ctest --preset debug-asan -LE "long|soak" -j "$(nproc)" || linux=$?
# The Windows suite runs whatever the Linux one gave.
windows=0
bash scripts/windows.sh --test || windows=$?
web=0
bash scripts/web.sh --test || web=$?
if [ "$linux" -ne 0 ] || [ "$windows" -ne 0 ] || [ "$web" -ne 0 ]; then
  echo "test.sh: Linux suite status $linux, Windows suite status $windows, web suite status $web" >&2
  exit 1
fi
