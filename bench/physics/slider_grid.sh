#!/usr/bin/env bash
# Equipartition over the sliders' corners, with dipole-sim: for each gas
# size (300 in a 300 × 300 box, 2000 in 1500 × 500), gas mass, speed and
# charge mass, uncharged dipoles, a few seeds; prints one table row per
# set-up: the mean over seeds and both dipoles of ⟨K⟩/kT, translation/kT and
# rotation/kT, the largest rescaling correction, the mean sub-steps a step
# and the steps that ended with a charge outside the box.
# With CHECK=1 in the environment it fails (status 1) when a row reads
# ⟨K⟩/kT more than 0.1 from 1.5, translation more than 0.08 from 1.0 or
# rotation more than 0.06 from 0.5.
# Usage: slider_grid.sh DIPOLE-SIM [STEPS] [SKIP] [SEEDS] [COUNTS] [SPEEDS]
set -euo pipefail
failed=0
sim=$1
steps=${2:-200000}
skip=${3:-50000}
seeds=${4:-"1 2"}
counts=${5:-"300 2000"}
speeds=${6:-"500 50000 100000"}
echo "| count | m | speed | charge mass | ⟨K⟩/kT | translation/kT | rotation/kT | largest correction | sub-steps | outside |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for count in $counts; do
  if [ "$count" -le 300 ]; then box="--width 300 --height 300"; else box="--width 1500 --height 500"; fi
  for m in 1 10 50; do
    for speed in $speeds; do
      for cm in 1 50; do
        out=""
        for seed in $seeds; do
          # shellcheck disable=SC2086  # the box options are split on purpose
          out+=$("$sim" --count "$count" $box --mass "$m" --speed "$speed" --charge-mass "$cm" --charge 0 \
                   --seed "$seed" --steps "$steps" --skip "$skip" 2>&1)$'\n'
        done
        row=$(printf '%s' "$out" | awk -v c="$count" -v m="$m" -v s="$speed" -v cm="$cm" '
          /mean K \/ kT/ { k += $7; t += $13; r += $18; n++ }
          /^steps:/ { sub_ += $5; if ($14 + 0 > corr) corr = $14 + 0; outside += $(NF - 1); runs++ }
          END { printf "| %s | %s | %s | %s | %.3f | %.3f | %.3f | %.1e | %.1f | %d |\n",
                       c, m, s, cm, k / n, t / n, r / n, corr, sub_ / runs, outside }')
        echo "$row"
        if [ "${CHECK:-0}" = 1 ] && ! printf '%s\n' "$row" | awk -F'|' '{
             k = $6 - 1.5; t = $7 - 1.0; r = $8 - 0.5
             exit (k * k > 0.01 || t * t > 0.0064 || r * r > 0.0036) }'; then
          echo "off equipartition: $row" >&2
          failed=1
        fi
      done
    done
  done
done
exit $failed
