#!/usr/bin/env bash
# Click fuzzing of the real program under Xvfb (1920 x 1080): seeded random
# clicks and short drags over the whole window, across all four screens,
# never on the menu's Exit button. Then the program must still be alive and
# answering (back to the menu, Theory leaves it, Back returns), and Exit must
# end it with status 0.
#   click_fuzz.sh PROGRAM IMAGE_FOLDER OUTPUT_FOLDER [SEED] [ACTIONS]
set -euo pipefail
prog=$1 images=$2 out=$3 seed=${4:-20240817} actions=${5:-2000}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
e2e="$here/../e2e"

source "$e2e/lib.sh"
run_under_xvfb 560 "$@"

mkdir -p "$out"

log="$out/program.log"
fail() {
  echo "FAIL: $*" >&2
  if [ -s "$log" ]; then echo "--- program output (last 40 lines) ---" >&2; tail -n 40 "$log" >&2; fi
  exit 1
}

alive() { kill -0 "$pid" 2>/dev/null || fail "the program died ($1)"; }

pixel() { "$py" "$e2e/shot.py" "$1" pixel "$2" "$3"; }
is() { [ "$(pixel "$shot" "$1" "$2")" = "$3" ]; }

# wait_for NAME TEST...: screenshots until the test holds, for up to 60 s.
wait_for() {
  local name=$1; shift
  shot="$out/$name.png"
  for _ in $(seq 1 300); do
    alive "$name"
    import -window root "$shot"
    if eval "$*"; then echo "ok: $name"; return 0; fi
    sleep 0.2
  done
  fail "$name: the screen never showed what it should ($*)"
}

GREY="240 240 240"  # the menu's Demonstration button

(cd "$images" && exec "$prog") >"$log" 2>&1 &
pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --class dipole-demo | head -n 1) ||
  fail "no window appeared"
read -r width height < <(xdotool getwindowgeometry --shell "$wid" | awk -F= '/^WIDTH/{w=$2} /^HEIGHT/{h=$2} END{print w, h}')
echo "window $wid: ${width} x ${height}"
wait_for start 'is 760 610 "$GREY"'

# --- The fuzz ---------------------------------------------------------------
started=$(date +%s)
batches=0
while read -r chain; do
  # shellcheck disable=SC2086  # the chain is a list of xdotool words
  xdotool $chain
  batches=$((batches + 1))
  alive "after batch $batches"
  if [ $((batches % 10)) -eq 0 ]; then import -window root "$out/fuzz_$batches.png"; fi
done < <("$py" "$here/fuzz_plan.py" "$wid" "$width" "$height" "$seed" "$actions" 20)
echo "ok: $actions actions in $batches batches, $(( $(date +%s) - started )) s, seed $seed"

# --- Still answering ----------------------------------------------------------
xdotool search --onlyvisible --class dipole-demo >/dev/null || fail "the window is gone"
# A demonstration left at x1000 with a dense gas takes seconds a frame, and
# a press acts where the pointer is when its frame reads it; a press may
# also only close what the fuzz left open (a value box, a chooser). So the
# way back is tried in rounds: Escape (out of a value box) and 1 (x1), time
# for the slow frame to end, then Back on whichever screen this is (the
# demonstration's Back at its right part, the theory's, the authors'; on
# the menu these places are empty), until the menu shows.
shot="$out/menu_after.png"
for round in 1 2 3 4; do
  alive "way back, round $round"
  xdotool key --window "$wid" Escape 1
  sleep 5
  for p in "1200 935" "1500 960" "1450 940"; do
    # shellcheck disable=SC2086
    xdotool mousemove --window "$wid" $p click 1
    sleep 2
  done
  back=no
  for _ in $(seq 1 20); do
    import -window root "$shot"
    if is 760 610 "$GREY"; then back=yes; break; fi
    sleep 0.5
  done
  [ "$back" = yes ] && break
  echo "menu not back after round $round (pixels at Back places:" \
    "$(pixel "$shot" 1200 935) / $(pixel "$shot" 1500 960) / $(pixel "$shot" 1450 940))"
done
wait_for menu_after 'is 760 610 "$GREY"'
xdotool mousemove --window "$wid" 950 740 click 1   # Theory
wait_for theory_after '! is 760 610 "$GREY"'
xdotool mousemove --window "$wid" 1500 960 click 1  # Back
wait_for menu_again 'is 760 610 "$GREY"'

xdotool mousemove --window "$wid" 950 940 click 1   # Exit
expect_status_zero "Exit"
echo "ok: exit status 0"
