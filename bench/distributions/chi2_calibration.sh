#!/usr/bin/env bash
# How honest the distributions' error bars are: dipole-sim --histogram over
# many windows (one seed a window), and for each kind of series the mean of
# the χ²/dof of its right law. With error bars that are neither too large
# nor too small the mean is near 1 (the figure of one window scatters by
# about √(2/dof) around it).
# Each window: SKIP steps to relax, then STEPS recorded (200,000 steps of
# 0.0001 = the chart's 20 time units), in the scenario's set-up.
# Prints a table: kind, the laws' series pooled, windows, the mean, its
# standard error, the lowest and highest figure.
# Usage: chi2_calibration.sh DIPOLE-SIM [SEEDS] [SCENARIO] [STEPS] [SKIP]
set -euo pipefail
sim=$1
seeds=${2:-20}
scenario=${3:-equipartition}
steps=${4:-200000}
skip=${5:-20000}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
jobs=${JOBS:-4}
seq 1 "$seeds" | xargs -P "$jobs" -I{} sh -c \
  "'$sim' --scenario '$scenario' --seed {} --steps $((steps + skip)) --skip $skip \
     --histogram '$tmp/h{}.csv' > '$tmp/s{}.txt' 2>&1"
echo "| series | windows | mean χ²/dof | ± | lowest | highest |"
echo "|---|---|---|---|---|---|"
cat "$tmp"/s*.txt | awk '
  / against / && /chi2\/dof/ {
    name = $1; sub(/^dipole[12]_/, "", name)
    for (i = 1; i <= NF; i++) if ($i == "chi2/dof") v = $(i + 1) + 0
    n[name]++; s[name] += v; ss[name] += v * v
    if (!(name in lo) || v < lo[name]) lo[name] = v
    if (!(name in hi) || v > hi[name]) hi[name] = v
  }
  END {
    split("total translation rotation pair_total gas_speed", order, " ")
    for (k = 1; k <= 5; k++) {
      m = order[k]; if (!(m in n)) continue
      mean = s[m] / n[m]; var = n[m] > 1 ? (ss[m] - n[m] * mean * mean) / (n[m] - 1) : 0
      printf "| %s | %d | %.2f | %.2f | %.2f | %.2f |\n", m, n[m], mean, sqrt(var / n[m]), lo[m], hi[m]
    }
  }'
