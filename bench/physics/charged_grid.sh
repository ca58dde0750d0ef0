#!/usr/bin/env bash
# The charged sliders, with dipole-sim: for each charge, gas and box, a few
# seeds; prints one table row per set-up and seed: the largest rescaling
# correction outside the steps in which the pair stuck or came apart (what
# a step failed to conserve), the least heat of a sticking (negative: a
# sticking made energy), breakups without the energy to part, the share of
# breakups after which the pair got beyond 3 r, the stuck share, the stuck
# pair's translation and rotation over kT, the most events a step met, pairs
# left overlapping and approaching (every 100th step looked at) and steps
# that ended with a charge outside the box.
# With CHECK=1 it fails (status 1) when a run fails, or a row has a sticking
# that made energy beyond rounding (1e-12 of the total), a breakup without
# the energy to part, or a charge outside the box. (Pairs left overlapping
# and approaching are reported, not yet held to 0: see docs/physics.md.)
# Usage: charged_grid.sh DIPOLE-SIM [STEPS] [SEEDS]
set -euo pipefail
failed=0
sim=$1
steps=${2:-20000}
seeds=${3:-"1 2"}
echo "| set-up | seed | largest correction | least heat | unable to part | beyond 3 r | stuck share | pair translation/kT | pair rotation/kT | most events | overlapping | outside |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
setups=()
for charge in 2 6 10; do
  setups+=("--charge $charge --count 0 --width 1500 --height 500")
  setups+=("--charge $charge --count 0 --width 300 --height 300")
  for speed in 500 50000 100000; do
    setups+=("--charge $charge --count 300 --width 300 --height 300 --speed $speed")
  done
  setups+=("--charge $charge --count 2000 --width 1500 --height 500 --speed 50000")
  setups+=("--charge $charge --count 300 --width 300 --height 300 --speed 50000 --distance 200 --d-radius 15")
  setups+=("--charge $charge --count 0 --width 300 --height 300 --distance 200 --d-radius 15")
  setups+=("--charge $charge --count 300 --width 300 --height 300 --speed 100000 --distance 2 --d-radius 0")
done
for setup in "${setups[@]}"; do
  for seed in $seeds; do
    # shellcheck disable=SC2086  # the set-up's options are split on purpose
    out=$("$sim" $setup --seed "$seed" --steps "$steps" 2>&1) || true
    row=$(printf '%s\n' "$out" | awk -v s="$setup" -v seed="$seed" '
      /^steps:/ { corr = $14; outside = $(NF - 1) }
      /^pair:/ { share = $9; sub(/\);/, "", share) }
      /^events:/ { most = $7; over = $(NF - 6) }
      /^binding:/ { heat = $7; unable = $18; sub(/;/, "", unable); esc = $28 " of " $30; sub(/;/, "", esc) }
      /^stuck pair:/ { pt = $6; pr = $11 }
      /failed/ { failed = $0 }
      END {
        if (heat == "") heat = "—"; if (unable == "") unable = 0; if (esc == "") esc = "—"
        if (pt == "") pt = "—"; if (pr == "") pr = "—"
        if (failed != "") { printf "| %s | %s | %s |\n", s, seed, failed; exit }
        printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n",
               s, seed, corr, heat, unable, esc, share, pt, pr, most, over, outside }')
    echo "$row"
    if [ "${CHECK:-0}" = 1 ] && ! printf '%s\n' "$row" | awk -F'|' '{
         gsub(/ /, "", $5); gsub(/ /, "", $6); gsub(/ /, "", $12); gsub(/ /, "", $13)
         heat = ($5 == "—") ? 0 : $5 + 0
         exit ($0 ~ /failed/ || heat < -1e-12 || $6 + 0 > 0 || $13 + 0 > 0) }'; then
      echo "off: $row" >&2
      failed=1
    fi
  done
done
exit $failed
