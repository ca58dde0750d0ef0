#!/usr/bin/env bash
# A lecture's set-up under Xvfb (1920 x 1080): the program opened on the
# equipartition scenario with seed 5 in English (the demonstration, not
# started, its sliders set); Space starts, Space stops, Ctrl+S saves; Finish,
# Repeat, Space stops, Ctrl+S saves again: both saved runs begin with the same
# 1000 points, which are dipole-sim's for the same scenario and seed. F1
# shows the keys' line; F11 turns full screen on and off. Back, Exit:
# status 0.
#   lecture.sh PROGRAM IMAGE_FOLDER OUTPUT_FOLDER DIPOLE_SIM
set -euo pipefail
prog=$1 images=$2 out=$3 sim=$4
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

source "$here/lib.sh"
run_under_xvfb 300 "$@"

saves="$out/saves"
rm -rf "$saves"
mkdir -p "$out" "$saves"

count() { python3 "$here/colors.py" count "$shot" "$@"; }
is() { [ "$(count "$1" "$2" $(($1 + 1)) $(($2 + 1)) "$3")" = 1 ]; }
GREY=240,240,240 BLACK=0,0,0
BOX="3 3 497 497"  # inside the scenario's 300 x 300 box, drawn 500 x 500 (its area's height)

(cd "$images" && DIPOLE_SAVE_DIR="$saves" exec "$prog" --scenario equipartition --seed 5 --lang en) &
pid=$!
timeout 60 xdotool search --sync --onlyvisible --class dipole-demo >/dev/null || fail "no window appeared"
# The demonstration at once, not started: the box shows the set-up that
# Start builds, its gas included.
wait_for opened 'is 1010 810 $GREY && is 0 250 $BLACK && is 499 250 $BLACK && [ "$(count $BOX $BLACK)" -gt 100 ]'
cp "$shot" "$out/set_up.png"
same_box() { [ "$(python3 "$here/colors.py" same "$1" "$2" $BOX)" = 1 ]; }

# run_and_save NAME: Space starts (or Repeat already did), two seconds at
# x100 (thousands of steps, far from filling the window), Space stops,
# Ctrl+S; the run's CSV is left in $saves/NAME.csv.
run_and_save() {
  xdotool key 3
  [ "$1" = first ] && xdotool key space
  wait_for "$1_running" '[ "$(count $BOX $BLACK)" -gt 100 ] && ! same_box "$shot" "$out/set_up.png"'
  sleep 2
  xdotool key space
  sleep 0.5
  xdotool key ctrl+s
  local csv=""
  for _ in $(seq 1 50); do
    csv=$(ls "$saves"/dipoles-*[0-9].csv 2>/dev/null | head -n 1) && [ -n "$csv" ] && break
    sleep 0.2
  done
  [ -n "$csv" ] || fail "$1: nothing saved"
  mv "$csv" "$out/$1.csv"
  rm -f "$saves"/*
}
run_and_save first
click 1125 835  # Finish
wait_for finished '[ "$(count $BOX $BLACK)" -gt 100 ]'
click 1425 835  # Repeat
run_and_save repeat

"$sim" --scenario equipartition --seed 5 --steps 1000 --csv >"$out/sim.csv" 2>/dev/null
for f in first repeat; do
  lines=$(wc -l <"$out/$f.csv")
  [ "$lines" -gt 1001 ] || fail "$f: only $lines lines saved"
  cmp -s <(head -n 1001 "$out/$f.csv") "$out/sim.csv" || fail "$f: its first 1000 points are not dipole-sim's"
done
echo "ok: the run and its repeat begin with dipole-sim's 1000 points, to the bit"

# F1: the keys on a panel over the chart, its black border at x 40.
wait_for before_help 'true'
xdotool key F1
wait_for help 'is 41 700 $BLACK && is 60 700 255,255,255'

# F11 twice: full screen on and off, the window's own (the screen does not
# take it as a key); the demonstration is drawn as before all the while.
for state in on off; do
  xdotool key F11
  sleep 0.5
  wait_for "fullscreen_$state" '[ "$(python3 "$here/colors.py" same "$shot" "$out/help.png" 0 0 1920 1080)" = 1 ]'
done
echo "ok: F11 on and off, the picture unchanged"

click 1125 935  # Back
wait_for menu 'is 760 610 $GREY'
click 950 940   # Exit
expect_status_zero "Exit"
echo "ok: exit status 0"
