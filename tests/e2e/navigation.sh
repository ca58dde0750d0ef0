#!/usr/bin/env bash
# Drives the real program under Xvfb (1920 x 1080): menu -> Theory -> ">"
# four times -> Back -> Authors -> RUS/ENG -> Back -> Exit, checking a
# screenshot at each stop; then a second run closed by WM_DELETE_WINDOW.
# Both runs must end with status 0.
#   navigation.sh PROGRAM IMAGE_FOLDER OUTPUT_FOLDER DOCS_FOLDER
set -euo pipefail
prog=$1 images=$2 out=$3 docs=$4
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

source "$here/lib.sh"
run_under_xvfb 220 "$@"

mkdir -p "$out" "$docs"



start() {
  (cd "$images" && exec "$prog") &
  pid=$!
  wid=$(timeout 60 xdotool search --sync --onlyvisible --class dipole-demo | head -n 1) ||
    fail "no window appeared"
}


pixel() { "$py" "$here/shot.py" "$1" pixel "$2" "$3"; }
ink() { "$py" "$here/shot.py" "$1" ink "$2" "$3" "$4" "$5"; }

near() { [ "$1" -ge $(($2 - 4)) ] && [ "$1" -le $(($2 + 6)) ]; }  # text starts near a design x
is() { [ "$(pixel "$shot" "$1" "$2")" = "$3" ]; }

NAVY="28 48 88" WHITE="255 255 255" GREY="240 240 240"

# --- Run 1: the menu path, ending with Exit ---------------------------------
start
wait_for menu 'is 760 610 "$GREY" && near "$(ink "$shot" 340 100 1500 145)" 400'
cp "$out/menu.png" "$docs/menu.png"

click 950 740   # Theory
# The page fills the room between the title and the buttons, in the middle:
# (365, 122), 1188 x 780, its header band navy across.
wait_for theory_page1 'is 367 124 "$NAVY" && is 1550 124 "$NAVY" && is 360 124 "$WHITE" && is 1560 124 "$WHITE"'
for _ in 1 2 3 4; do click 1185 955; sleep 0.1; done   # ">" four times
wait_for theory_page5 'is 367 124 "$NAVY" && [ "$(python3 "$here/colors.py" same "$shot" "$out/theory_page1.png" 365 122 1553 902)" = 0 ]'

click 1500 960  # Back
wait_for menu_again 'is 760 610 "$GREY" && near "$(ink "$shot" 340 100 1500 145)" 400'

click 950 840   # Authors
wait_for authors 'is 10 10 "$WHITE" && near "$(ink "$shot" 600 850 1400 890)" 670'

click 1795 935  # RUS/ENG
wait_for authors_english 'near "$(ink "$shot" 600 850 1400 890)" 720 && near "$(ink "$shot" 600 790 1400 830)" 710'

click 1450 940  # Back
wait_for menu_english 'is 760 610 "$GREY" && near "$(ink "$shot" 340 100 1500 145)" 650'

click 950 940   # Exit
expect_status_zero "Exit"
echo "ok: exit status 0"

# --- Run 2: closed by the window manager's request ---------------------------
start
wait_for second_start 'is 760 610 "$GREY"'
"$py" "$here/close_window.py" "$wid"
expect_status_zero "closing the window"
echo "ok: window close, status 0"
