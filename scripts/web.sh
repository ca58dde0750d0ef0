#!/usr/bin/env bash
# The browser build: compiles the program with Debian's emscripten into
# dist/web/, a folder any static web server can serve: index.html, the
# program's .js and .wasm, its .data (the images and the free faces, packed)
# and the faces' licences in fonts/.
#   bash scripts/web.sh          build dist/web
#   bash scripts/web.sh --test   build it, then run the browser tests on
#                                dist/web in headless Chromium
# Installs what is missing first (scripts/install-deps.sh --web); the
# libraries are built once into ${DIPOLE_DEPS_CACHE:-~/.cache/dipole-demo}
# (scripts/cross-deps.sh). DIPOLE_JOBS sets the build's jobs (default 2).
set -euo pipefail
main() {  # read whole before it runs: an edit during the build changes nothing
source "$(dirname "${BASH_SOURCE[0]}")/cross-lib.sh"
cross_begin web.sh "$@"

bash scripts/install-deps.sh --web
# emcc's JavaScript tools load acorn, which Debian's node-acorn keeps there
# (a Node from elsewhere does not look there by itself).
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
jobs=${DIPOLE_JOBS:-2}
DIPOLE_WEB_PREFIX=$(bash scripts/cross-deps.sh web "$jobs" | tail -n 1)
export DIPOLE_WEB_PREFIX
build=build/web
emcmake cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs" --target dipole-demo

# --- The folder ---------------------------------------------------------------
out=dist/web
rm -rf "$out" && mkdir -p "$out/fonts"
cp "$build/src/app/dipole-demo.html" "$out/index.html"
cp "$build/src/app/dipole-demo.js" "$build/src/app/dipole-demo.wasm" "$build/src/app/dipole-demo.data" "$out/"
while read -r pkg _; do
  case "$pkg" in ""|"#"*) continue ;; esac
  cp "/usr/share/doc/$pkg/copyright" "$out/fonts/$pkg.copyright.txt"
done <packaging/fonts.txt
echo "web.sh: $out ($(du -k "$out/dipole-demo.wasm" | cut -f1) kB of .wasm, $(du -ks "$out" | cut -f1) kB in all)"

[ "$run_tests" -eq 1 ] || return 0
bash tests/web/suite.sh "$out" "$build"
}
main "$@"
