#!/usr/bin/env bash
# A lecture hall's projector, 1366 x 768, under Xvfb: the window is the whole
# display (scale 0.7115), the binding scenario runs at ×max for six seconds;
# the box (300 x 300, drawn at the height of its area: 355 x 355), the chart
# (711 x 355 from y 355) and the buttons where the scale puts them. Then P:
# projector mode outlines the buttons. Its screenshots are the README's
# docs/demo-1366.png and docs/projector.png. Exit: status 0.
#   small_screen.sh PROGRAM IMAGE_FOLDER OUTPUT_FOLDER DOCS_FOLDER
set -euo pipefail
prog=$1 images=$2 out=$3 docs=$4
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

export E2E_SCREEN=1366x768
source "$here/lib.sh"
run_under_xvfb 240 "$@"
mkdir -p "$out" "$docs"

count() { python3 "$here/colors.py" count "$shot" "$@"; }
is() { [ "$(count "$1" "$2" $(($1 + 1)) $(($2 + 1)) "$3")" = 1 ]; }
GREY=240,240,240 BLACK=0,0,0
BOX="3 3 351 351"
CHART="0 355 711 710"
SERIES="255,227,77 0,128,0 128,0,128"  # dipole 1 drawn translucent over white

(cd "$images" && exec "$prog" --scenario binding --seed 7 --lang en) &
pid=$!
timeout 60 xdotool search --sync --onlyvisible --class dipole-demo >/dev/null || fail "no window appeared"
size=$(xdotool search --onlyvisible --class dipole-demo getwindowgeometry | sed -n 's/.*Geometry: //p' | head -n 1)
[ "$size" = 1366x768 ] || fail "the window is $size"
# Start (711, 569) and the box's outline at x 354.
wait_for opened 'is 720 580 $GREY && is 354 180 $BLACK && [ "$(count $BOX $BLACK)" -gt 100 ]'
xdotool key space
sleep 6
wait_for running '[ "$(count $BOX $BLACK)" -gt 100 ] && c=($(count $CHART $SERIES)) && [ "${c[0]}" -gt 20 ]'
cp "$shot" "$docs/demo-1366.png"
xdotool key p
# The Finish button (711, 569), 177 x 49: outlined.
wait_for projector 'is 712 570 $BLACK && is 720 580 $GREY'
cp "$shot" "$docs/projector.png"
xdotool key space
click 800 664  # Back (711, 640)
wait_for menu 'is 540 430 $GREY'
click 675 668  # Exit (533, 640)
expect_status_zero "Exit"
echo "ok: exit status 0"
