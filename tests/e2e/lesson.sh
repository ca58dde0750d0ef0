#!/usr/bin/env bash
# The lesson under Xvfb (1920 x 1080): 300 gas particles typed into their
# box, charge 0 (free dipoles), Start, the fastest time-warp until the
# history has relaxed, the total energy hidden from the chart by a press on
# its legend row, Ctrl+S; then, from the saved CSV, <K>/kT of both dipoles
# within 0.2 of equipartition's 1.5, and the saved PNG is the chart. Then
# the distributions view (V), its log axis (a click), Ctrl+S: the histogram
# file agrees with the laws, the view's PNG is the view and the slide holds
# the box and the view. Then the lesson view (V again), its picture for the
# README. Back, Exit: status 0.
#   lesson.sh PROGRAM IMAGE_FOLDER OUTPUT_FOLDER DOCS_FOLDER [SIMULATED_TIME]
set -euo pipefail
prog=$1 images=$2 out=$3 docs=$4 want_time=${5:-12}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

source "$here/lib.sh"
run_under_xvfb 560 "$@"

saves="$out/saves"
rm -rf "$saves"
mkdir -p "$out" "$docs" "$saves"

count() { python3 "$here/colors.py" count "$shot" "$@"; }
is() { [ "$(count "$1" "$2" $(($1 + 1)) $(($2 + 1)) "$3")" = 1 ]; }
GREY=240,240,240 BLACK=0,0,0
CHART="60 530 1000 950"  # the chart's plot area and legend
GOLD=255,215,0 GREEN=0,128,0 BROWN=165,42,42
CHART_GOLD=255,227,77  # the energy chart's dipole 1: translucent gold on white

# type_into X Y TEXT: a value box takes a typed number on Enter.
type_into() { click "$1" "$2"; xdotool type --delay 30 "$3"; xdotool key Return; sleep 0.3; }

(cd "$images" && DIPOLE_SAVE_DIR="$saves" exec "$prog") &
pid=$!
timeout 60 xdotool search --sync --onlyvisible --class dipole-demo >/dev/null || fail "no window appeared"
wait_for menu 'is 760 610 $GREY'

click 950 640   # Demonstration
wait_for demo 'is 1010 810 $GREY'
type_into 1730 85 300   # particles
type_into 1730 885 0    # charge
click 1125 835  # Start
xdotool key 5   # the fastest time-warp
wait_for running '[ "$(count 1 1 1499 499 $BLACK | tr -d " ")" -gt 500 ]'

# The history's own clock: the last time recorded, read from a save made
# for the purpose, until the run has covered want_time units.
elapsed() {
  local f
  f=$(ls -t "$saves"/*[0-9].csv 2>/dev/null | head -n 1) || true
  [ -n "$f" ] && tail -n 1 "$f" | cut -d, -f1 || echo 0
}
for _ in $(seq 1 40); do
  sleep 7
  xdotool key ctrl+s
  sleep 1
  if python3 -c "import sys; sys.exit(0 if float('$(elapsed)') >= $want_time else 1)"; then break; fi
done
echo "ok: simulated $(elapsed) time units"
# The last of those saves is written before the next one is asked for (one
# asked for meanwhile is refused): no temporary file of it is left.
sleep 3
for _ in $(seq 1 150); do
  [ -z "$(ls -A "$saves" | grep '^\.')" ] && break
  sleep 0.2
done

click 860 729   # the total's legend row (beside the plot): hidden
wait_for total_hidden '[ "$(count $CHART $BROWN)" = 0 ] && c=($(count $CHART $CHART_GOLD $GREEN)) && [ "${c[0]}" -gt 20 ] && [ "${c[1]}" -gt 20 ]'
# The last save of the loop written whole (its histograms come last), else
# the next one is refused and this one's files, total shown, land after the
# clean-up.
wait_for loop_saved '[ -z "$(find "$saves" -name ".*" -type f)" ] && [ "$(ls "$saves"/*[0-9].csv | wc -l)" = "$(ls "$saves"/*-histograms.csv | wc -l)" ]'
rm -f "$saves"/*
xdotool key ctrl+s
wait_for saved '[ -n "$(ls "$saves"/*-slide.png 2>/dev/null)" ] && [ -n "$(ls "$saves"/*-histograms.csv 2>/dev/null)" ]'
cp "$out/saved.png" "$docs/lesson.png"
[ -z "$(ls "$saves"/*-distributions.png 2>/dev/null)" ] || fail "the energies view saved a distributions picture"

csv=$(ls "$saves"/*[0-9].csv) png=$(ls "$saves"/*[0-9].png)
python3 - "$csv" <<'PY' || fail "the saved run is not at equipartition"
import csv, math, sys
rows = list(csv.DictReader(open(sys.argv[1])))
assert rows, "no points"
half = rows[len(rows) // 2:]  # the relaxed half
kt = sum(float(r["kT"]) for r in half) / len(half)
for k in ("kinetic1", "kinetic2"):
    ratio = sum(float(r[k]) for r in half) / len(half) / kt
    print(f"{k}: <K>/kT = {ratio:.3f} over {len(half)} points, t {half[0]['time'][:6]}..{half[-1]['time'][:6]}")
    assert abs(ratio - 1.5) < 0.2, ratio
for r in half[:3]:
    for k in (1, 2):  # the parts add up to the kinetic energy
        parts = float(r[f"kinetic{k}_trans"]) + float(r[f"kinetic{k}_rot"])
        assert math.isclose(parts, float(r[f"kinetic{k}"]), rel_tol=1e-12), r
PY
echo "ok: both dipoles at equipartition"
size=$(identify -format '%wx%h' "$png")
[ "$size" = 1000x500 ] || fail "the saved chart is $size"
shot=$png
c=($(count 0 0 1000 500 $CHART_GOLD $GREEN $BROWN))
[ "${c[0]}" -gt 20 ] && [ "${c[1]}" -gt 20 ] && [ "${c[2]}" = 0 ] || fail "the saved chart shows ${c[*]} (gold, green, brown)"
echo "ok: the saved chart"

# The distributions: V, then the log axis by its button; a save writes the
# histograms and the view as shown.
xdotool key v
DIST_FILL=220,220,220
wait_for distributions '[ "$(count 610 560 990 900 $DIST_FILL)" -gt 3000 ] && [ "$(count 40 560 600 900 $GOLD)" -gt 50 ]'
click 660 1045  # Log y
sleep 1
rm -f "$saves"/*
xdotool key ctrl+s
wait_for distributions_saved '[ -n "$(ls "$saves"/*-distributions.png 2>/dev/null)" ]'
cp "$out/distributions_saved.png" "$docs/distributions.png"
view=$(ls "$saves"/*-distributions.png) hist=$(ls "$saves"/*-histograms.csv)
size=$(identify -format '%wx%h' "$view")
[ "$size" = 1000x500 ] || fail "the saved view is $size"
shot=$view
c=($(count 0 0 600 500 $GOLD $GREEN) $(count 600 0 1000 500 $DIST_FILL))
[ "${c[0]}" -gt 50 ] && [ "${c[1]}" -gt 50 ] && [ "${c[2]}" -gt 3000 ] || fail "the saved view shows ${c[*]} (gold, green, gas)"
python3 - "$hist" <<'PY' || fail "the histograms do not follow the laws"
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1])))
series = {}
for r in rows:
    series.setdefault(r["series"], []).append(r)
assert len(series["dipole1_total"]) == 40 and len(series["gas_speed"]) == 50, {k: len(v) for k, v in series.items()}
for name in ("dipole1_total", "dipole2_total", "gas_speed"):
    bins = series[name]
    width = float(bins[0]["bin_hi"]) - float(bins[0]["bin_lo"])
    mass = sum(float(b["density"]) for b in bins) * width
    # Where the law expects most of the samples, the observed density is
    # within five of its errors.
    off = [b for b in bins if float(b["theory"]) * width > 0.02
           and abs(float(b["density"]) - float(b["theory"])) > 5 * float(b["error"])]
    print(f"{name}: {len(bins)} bins, mass {mass:.3f}, bins off by more than 5 errors: {len(off)}")
    assert 0.9 < mass <= 1.0 + 1e-9, mass
    assert len(off) <= 1, off
PY
echo "ok: the histograms and the view"
# The save wrote the slide too: the display's size (1920 x 1080 here), the
# box (1500 x 500: across the top) with its gas (scaled up smoothly: the
# crosses' cores stay black), the view's gold under it.
slide=$(ls "$saves"/*-slide.png)
size=$(identify -format '%wx%h' "$slide")
[ "$size" = 1920x1080 ] || fail "the slide is $size"
shot=$slide
c=($(count 20 420 1240 1020 $GOLD) $(count 20 20 1900 400 $BLACK))
[ "${c[0]}" -gt 50 ] && [ "${c[1]}" -gt 100 ] || fail "the slide shows ${c[*]} (the view's gold, the gas)"
echo "ok: the slide"

# The lesson view (V once more): each dipole's <K>/kT from the window's
# start with its band, against the black theory line at 1.5.
xdotool key v
BAND1=255,240,160
wait_for lesson_view '[ "$(count 60 560 740 940 $BAND1)" -gt 200 ] && [ "$(count 60 560 740 940 $GOLD)" -gt 100 ] && [ "$(count 60 560 740 940 $BLACK)" -gt 300 ]'
cp "$out/lesson_view.png" "$docs/lesson-view.png"

click 1125 935  # Back
wait_for menu_again 'is 760 610 $GREY'
click 950 940   # Exit
expect_status_zero "Exit"
echo "ok: exit status 0"
