#!/usr/bin/env bash
# Builds the browser benchmark (bench_web.cpp) with the web preset and runs
# it in headless Chromium: frames per second with a full history and the
# fastest time-warp's simulated time per second, 2000 gas particles.
# Run scripts/web.sh once first (the libraries, the preset's configuration).
#   bash bench/web/run.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
cmake --build --preset web -j "${DIPOLE_JOBS:-2}" --target dipole-bench-web
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node bench/web/run.mjs build/web/bench/web
