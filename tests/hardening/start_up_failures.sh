#!/usr/bin/env bash
# Start-up failures that end the program at once with one line and status 1:
# no display (no DISPLAY, no WAYLAND_DISPLAY, no video driver chosen in the
# environment: SDL would fall back to its offscreen driver and run unseen),
# and no font at all (fontconfig given an empty configuration). A driver
# chosen by the user is taken as chosen.
#   start_up_failures.sh PROGRAM ASSET_FOLDER
set -uo pipefail
prog=$1 assets=$2
failed=0
# A session's runtime folder, as a login gives one (without it the Wayland
# library adds a line of its own); the chart backend's note at start-up is
# expected and left out.
runtime=$(mktemp -d)
conf=$(mktemp)
trap 'rm -rf "$runtime" "$conf"' EXIT
export XDG_RUNTIME_DIR=$runtime
ours() { grep -v '^chart.chart_backend is still in development'; }
# expect_one_line WHAT PATTERN COMMAND...: the command, run in the image
# folder, ends with status 1 and one line (ours) matching PATTERN.
expect_one_line() {
  local what=$1 pattern=$2 err status lines
  shift 2
  err=$(cd "$assets" && "$@" 2>&1 >/dev/null | ours)
  status=$?
  lines=$(grep -c '' <<<"$err")
  if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -q "$pattern" <<<"$err"; then
    echo "FAIL $what: status $status, stderr: $err"
    failed=1
  else
    echo "ok: $what: $err"
  fi
}
expect_one_line "without a display" '^dipole-demo: SDL_Init: no display found' \
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 30 "$prog"
# No font: the line names the family looked for.
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$conf"
expect_one_line "without fonts" '^dipole-demo: no font found for "' \
  env SDL_VIDEODRIVER=dummy FONTCONFIG_FILE="$conf" timeout 30 "$prog"
# Chosen: the dummy driver starts (and is stopped by the timeout).
status=0
(cd "$assets" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy timeout 5 "$prog" >/dev/null 2>&1) || status=$?
if [ "$status" -ne 124 ]; then
  echo "FAIL with SDL_VIDEODRIVER=dummy: status $status, not the timeout's 124"
  failed=1
else
  echo "ok: a driver the user chose starts"
fi
exit $failed
