#!/usr/bin/env bash
# Installs what is missing, builds the Release program and starts it from the
# folder that holds its images.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
cd "$root/assets"
exec "$root/build/release/src/app/dipole-demo"
