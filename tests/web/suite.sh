#!/usr/bin/env bash
# The browser tests, on the folder scripts/web.sh wrote:
#   suite.sh WEB_FOLDER BUILD_FOLDER
# Installs the test driver's pinned packages (package-lock.json) and drives
# the page in Debian's headless Chromium (browser_test.mjs); screenshots go
# to BUILD_FOLDER/test-output, the README's to docs/ with DIPOLE_DOCS_DIR set.
set -euo pipefail
dir=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$build/test-output"
rm -rf "$out" && mkdir -p "$out"
(cd "$here" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
# The Linux dipole-sim, whose numbers a run in the browser must repeat.
root="$(cd "$here/../.." && pwd)"
sim=""
for s in "${DIPOLE_LINUX_SIM:-}" "$root/build/debug-asan/tools/dipole_sim/dipole-sim" \
         "$root/build/release/tools/dipole_sim/dipole-sim"; do
  if [ -n "$s" ] && [ -x "$s" ]; then sim=$s; break; fi
done
if [ -z "$sim" ]; then
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release -j 1 --target dipole-sim >/dev/null)
  sim="$root/build/release/tools/dipole_sim/dipole-sim"
fi
echo "== web: browser"
timeout -k 10 300 node "$here/browser_test.mjs" "$dir" "$out" "$sim" ${DIPOLE_DOCS_DIR:+"$DIPOLE_DOCS_DIR"}
echo "== web: browser: ok"
