#!/usr/bin/env bash
# Drives the real program under Xvfb (1920 x 1080) through a demonstration
# run: menu -> Demonstration -> drag the particle-count slider to about 1000
# -> Start -> two seconds -> Stop -> Back -> Theory -> RUS/ENG -> Back ->
# Demonstration (the paused run is still there, in English) -> Continue ->
# Finish -> Back -> Exit, checking a screenshot at each stop. The program
# must end with status 0.
#   demonstration.sh PROGRAM IMAGE_FOLDER OUTPUT_FOLDER DOCS_FOLDER
set -euo pipefail
prog=$1 images=$2 out=$3 docs=$4
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

source "$here/lib.sh"
run_under_xvfb 220 "$@"

mkdir -p "$out" "$docs"

count() { python3 "$here/colors.py" count "$shot" "$@"; }
same() { [ "$(python3 "$here/colors.py" same "$1" "$2" "${@:3}")" = 1 ]; }
is() { [ "$(count "$1" "$2" $(($1 + 1)) $(($2 + 1)) "$3")" = 1 ]; }
# Every given count is at least $1.
all_at_least() { local min=$1; shift; for n in "$@"; do [ "$n" -ge "$min" ] || return 1; done; }

GREY=240,240,240 BLACK=0,0,0
BOX="1 1 1499 499"          # inside the 1500 x 500 box outline
CHART="0 500 1000 1000"     # the energy chart
# Dipole ends and lines; chart series gold (translucent, as on white),
# green, purple, brown.
DIPOLES="0,0,255 255,0,0 255,215,0 0,255,0"
SERIES="255,227,77 0,128,0 128,0,128 165,42,42"

(cd "$images" && exec "$prog") &
pid=$!
timeout 60 xdotool search --sync --onlyvisible --class dipole-demo >/dev/null || fail "no window appeared"
wait_for menu 'is 760 610 $GREY'

click 950 640   # Demonstration
wait_for demo 'is 1010 810 $GREY && is 0 250 $BLACK && [ "$(count $BOX $BLACK)" = 0 ]'

# Drag the particle-count slider (track x 1600..1849, y 50..59) to ~1000.
xdotool mousemove 1602 55 mousedown 1
for x in 1630 1660 1690 1710 1725; do xdotool mousemove "$x" 55; sleep 0.05; done
xdotool mouseup 1
sleep 0.3

click 1125 835  # Start
sleep 2
wait_for running 'all_at_least 500 $(count $BOX $BLACK) && all_at_least 3 $(count $BOX $DIPOLES) && all_at_least 20 $(count $CHART $SERIES)'
cp "$out/running.png" "$docs/demo.png"

click 1425 835  # Stop: the box stands still
sleep 0.5
wait_for paused 'import -window root "$out/paused_later.png"; same "$shot" "$out/paused_later.png" $BOX'

# A new language chosen on the theory page rebuilds the demonstration
# screen; the run goes with it: the same gas and dipoles, the chart kept.
click 1125 935  # Back
wait_for menu_paused 'is 760 610 $GREY'
click 950 740   # Theory
wait_for theory 'is 367 124 28,48,88 && is 360 124 255,255,255'
click 1795 955  # RUS/ENG
sleep 0.3
click 1500 960  # Back
wait_for menu_english 'is 760 610 $GREY'
click 950 640   # Demonstration
wait_for run_kept 'same "$shot" "$out/paused_later.png" $BOX && all_at_least 20 $(count $CHART $SERIES)'

click 1425 835  # Continue: the gas moves again
sleep 0.5
wait_for continued 'sleep 0.3; import -window root "$out/continued_later.png"; ! same "$shot" "$out/continued_later.png" $BOX'

click 1125 835  # Finish: the box keeps the run's end, the chart of the run stays
wait_for finished 'all_at_least 500 $(count $BOX $BLACK) && all_at_least 20 $(count $CHART $SERIES) && is 1010 810 $GREY'

click 1125 935  # Back
wait_for menu_again 'is 760 610 $GREY && is 10 10 255,255,255'

click 950 940   # Exit
expect_status_zero "Exit"
echo "ok: exit status 0"
