#!/usr/bin/env bash
# Installs what is missing, builds the Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer (tests and benchmarks included) and runs every
# test through CTest. Exits non-zero on any failure.
# Tests labelled "long" or "soak" are opt-in: run them with
#   ctest --preset debug-asan -L long
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
cmake --preset debug-asan
cmake --build --preset debug-asan -j "$(nproc)"
ctest --preset debug-asan -LE "long|soak" -j "$(nproc)"
