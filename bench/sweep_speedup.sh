#!/usr/bin/env bash
# The speed-up of dipole-sim sweep's local runner: one 16-run sweep (the
# breaking-apart scenario, 16 seeds of one grid point, so that every run
# costs about the same) timed with --jobs 1, 2, 4, 8 and one a core, each
# into a fresh folder; prints a table of the wall times, the speed-up over
# --jobs 1 and the efficiency (speed-up per job).
# Usage: bench/sweep_speedup.sh [PATH-TO-DIPOLE-SIM] [STEPS]
#   (a Release build: cmake --preset release && cmake --build --preset release)
set -eu
sim=${1:-build/release/tools/dipole_sim/dipole-sim}
steps=${2:-100000}
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs_list="1 2 4 8"
[ "$cores" -gt 8 ] && jobs_list="$jobs_list $cores"
echo "16 runs of $steps steps (breaking-apart, seeds 1-16), $cores cores"
echo
echo "| --jobs | wall time (s) | speed-up | speed-up / jobs |"
echo "|---:|---:|---:|---:|"
base=
for j in $jobs_list; do
  start=$(date +%s.%N)
  "$sim" sweep --out "$work/j$j" --scenario breaking-apart --seeds 16 --steps "$steps" --jobs "$j" >/dev/null 2>&1
  end=$(date +%s.%N)
  t=$(echo "$end - $start" | bc -l)
  [ -z "$base" ] && base=$t
  printf '| %s | %.1f | %.2f | %.2f |\n' "$j" "$t" "$(echo "$base / $t" | bc -l)" "$(echo "$base / $t / $j" | bc -l)"
done
# Every folder holds the same table (the wall time aside).
for j in $jobs_list; do
  if [ "$(sed 's/,[^,]*$//' "$work/j$j/runs.csv")" != "$(sed 's/,[^,]*$//' "$work/j1/runs.csv")" ]; then
    echo "the table with --jobs $j differs from the one with --jobs 1" >&2
    exit 1
  fi
done
