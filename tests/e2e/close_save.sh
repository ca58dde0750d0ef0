#!/usr/bin/env bash
# A close while a save is being written, under Xvfb (1920 x 1080): a run of
# the two dipoles alone at the fastest time-warp until its history spans
# SPAN time units (5: 50,000 points, a save of some 9 MB that takes the
# sanitizer build seconds to write; 20 fills the history), then Ctrl+S and
# at once
#   close   the window manager's close: the save is finished first;
#   term    SIGTERM: likewise;
#   exit    Back, then Exit on the menu: likewise;
#   twice   two closes: the second may abandon the save.
# Each ends with status 0 and leaves in the save folder either the whole
# save (the run's CSV with every point, its PNG, the histograms) or, only
# after a second close, nothing at all; never a hidden part file.
#   close_save.sh PROGRAM IMAGE_FOLDER OUTPUT_FOLDER [DOCS_FOLDER [CASE...]]
#   (DOCS_FOLDER, the README screenshots' folder, is not written; SPAN from
#   the environment)
set -euo pipefail
prog=$1 images=$2 out=$3 docs=${4:-}
shift $(($# < 4 ? $# : 4))
cases=("$@")
span=${SPAN:-5}
[ ${#cases[@]} -gt 0 ] || cases=(close term exit twice)
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

source "$here/lib.sh"
export SPAN=$span
run_under_xvfb 900 "$prog" "$images" "$out" "$docs" "${cases[@]}"

mkdir -p "$out"
GREY=240,240,240
count() { python3 "$here/colors.py" count "$shot" "$@"; }
is() { [ "$(count "$1" "$2" $(($1 + 1)) $(($2 + 1)) "$3")" = 1 ]; }

# The last time in the newest saved run, 0 without one.
elapsed() {
  local f
  f=$(ls -t "$saves"/*[0-9].csv 2>/dev/null | head -n 1) || true
  [ -n "$f" ] && tail -n 1 "$f" | cut -d, -f1 || echo 0
}

# full_run NAME: the program on a run whose history is full; sets pid, wid
# and saves (empty).
full_run() {
  saves="$out/$1"
  rm -rf "$saves" && mkdir -p "$saves"
  (cd "$images" && DIPOLE_SAVE_DIR="$saves" exec "$prog") &
  pid=$!
  wid=$(timeout 60 xdotool search --sync --onlyvisible --class dipole-demo | head -n 1) || fail "no window appeared"
  wait_for "$1-menu" 'is 760 610 $GREY'
  click 950 640  # Demonstration
  wait_for "$1-demo" 'is 1010 810 $GREY'
  click 1125 835  # Start
  xdotool key 5   # the fastest time-warp
  for _ in $(seq 1 60); do
    sleep 5
    rm -f "$saves"/*
    xdotool key ctrl+s
    for _ in $(seq 1 50); do [ -n "$(ls "$saves"/*[0-9].png 2>/dev/null)" ] && break; sleep 0.2; done
    if python3 -c "import sys; sys.exit(0 if float('$(elapsed)') >= $span else 1)"; then break; fi
  done
  python3 -c "import sys; sys.exit(0 if float('$(elapsed)') >= $span else 1)" || fail "$1: the history never filled"
  rm -f "$saves"/* "$saves"/.[!.]*
  echo "ok: $1: the history spans $span time units"
}

# check_left NAME MAY_BE_EMPTY: what the save folder holds after the end.
check_left() {
  local hidden files
  hidden=$(find "$saves" -name '.*' -type f)
  [ -z "$hidden" ] || fail "$1: part files left behind: $hidden"
  files=$(find "$saves" -type f | sort)
  if [ -z "$files" ]; then
    [ "$2" = yes ] || fail "$1: the save was lost"
    echo "ok: $1: the save was abandoned and left nothing"
    return
  fi
  local csv png hist
  csv=$(ls "$saves"/*[0-9].csv) png=$(ls "$saves"/*[0-9].png) hist=$(ls "$saves"/*-histograms.csv) ||
    fail "$1: an incomplete save: $files"
  python3 - "$csv" "$span" <<'PY' || fail "$1: the saved run is cut short"
import sys
lines = open(sys.argv[1]).read().splitlines()
span = float(sys.argv[2])
first, last = float(lines[1].split(",")[0]), float(lines[-1].split(",")[0])
assert len(lines) > span * 9900 and last - first > span - 0.1, (len(lines), first, last)
PY
  [ "$(identify -format '%wx%h' "$png")" = 1000x500 ] || fail "$1: the saved chart is no picture"
  echo "ok: $1: the whole save is there ($(du -h "$csv" | cut -f1) CSV)"
}

for c in "${cases[@]}"; do
  case $c in close | term | exit | twice) ;; *) fail "no case $c" ;; esac
done
for c in "${cases[@]}"; do
  full_run "$c"
  xdotool key ctrl+s
  case $c in
    close) "$py" "$here/close_window.py" "$wid" ;;
    term)
      # A signal overtakes the key still on its way: sent once the save has
      # begun its files.
      for _ in $(seq 1 100); do [ -n "$(find "$saves" -name '.*part*')" ] && break; sleep 0.05; done
      kill -TERM "$pid"
      ;;
    exit)
      click 1125 935  # Back
      sleep 0.2
      click 950 940  # Exit
      ;;
    twice)
      "$py" "$here/close_window.py" "$wid"
      sleep 0.3
      "$py" "$here/close_window.py" "$wid" || true
      ;;
  esac
  expect_status_zero "$c"
  check_left "$c" "$([ "$c" = twice ] && echo yes || echo no)"
done
