#!/usr/bin/env bash
# dipole-sim sweep as a user runs it:
#  - every row of the table of runs is the single run's row with the same
#    options (--result), to the bit (all but the wall time);
#  - a sweep killed midway and run again ends with the table of a sweep run
#    straight through, and no run finished by the first was done again;
#  - a folder of another sweep, and bad grids, are refused with one line;
#  - --slurm writes the batch script and says how to go on.
# Usage: sweep_cli.sh PATH-TO-DIPOLE-SIM
set -u
sim=$1
failed=0
fail() { echo "FAIL $*"; failed=1; }
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
# A small gas keeps the sanitizer build quick.
set_up=(--scenario breaking-apart --count 60 --width 150 --height 150)
# The rows without their wall time (the last column), which is measured.
table() { sed 's/,[^,]*$//' "$1"; }

# Rows against single runs.
"$sim" sweep --out "$work/rows" "${set_up[@]}" --grid speed=30000,90000 --seeds 2 --first-seed 5 \
  --steps 400 --skip 40 --jobs 4 >"$work/rows.out" 2>"$work/rows.err" || fail "the sweep: status $? ($(cat "$work/rows.err"))"
for speed in 30000 90000; do
  for seed in 5 6; do
    single=$("$sim" "${set_up[@]}" --speed $speed --seed $seed --steps 400 --skip 40 --result | tail -n 1 |
      cut -d, -f3- | sed 's/,[^,]*$//')
    row=$(grep -E "^[0-9]+,[0-9]+,60,$speed,.*,$seed,400,40," "$work/rows/runs.csv" | cut -d, -f3- | sed 's/,[^,]*$//')
    [ -n "$row" ] && [ "$row" = "$single" ] || fail "speed $speed seed $seed: sweep row '$row', single run '$single'"
  done
done
[ "$(grep -c '' "$work/rows/points.csv")" -eq 3 ] || fail "points.csv: not a header and 2 points"
for f in stuck-share van-t-hoff kinetic; do
  [ "$(head -c 8 "$work/rows/$f.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$f.png is no PNG"
done
grep -q "^van 't Hoff: slope " "$work/rows.out" || fail "no van 't Hoff line in: $(cat "$work/rows.out")"

# Killed midway, then resumed.
args=(sweep "${set_up[@]}" --grid speed=40000:100000:4 --seeds 2 --steps 1500 --jobs 2)
"$sim" "${args[@]}" --out "$work/straight" >/dev/null 2>&1 || fail "the straight sweep: status $?"
"$sim" "${args[@]}" --out "$work/cut" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 600); do
  [ "$(find "$work/cut/runs" -name 'run-*.csv' 2>/dev/null | wc -l)" -ge 3 ] && break
  sleep 0.1
done
kill -9 "$pid"
wait "$pid" 2>/dev/null
pid=
before=$(cd "$work/cut/runs" && ls run-*.csv | sed 's/run-0*\([0-9][0-9]*\)\.csv/\1/; s/run-0*\.csv/0/' | sort -n)
count=$(grep -c '' <<<"$before")
[ "$count" -ge 3 ] && [ "$count" -lt 8 ] || fail "the kill: $count runs were done before it (wanted 3 to 7)"
"$sim" "${args[@]}" --out "$work/cut" >/dev/null 2>"$work/resumed.err" || fail "the resumed sweep: status $?"
again=$(sed -n 's/^done [0-9]*\/[0-9]*: run \([0-9]*\),.*/\1/p' "$work/resumed.err" | sort -n)
grep -q "^sweep: $count of the 8 runs are done already$" "$work/resumed.err" || fail "resumed: $(head -n 2 "$work/resumed.err")"
[ -z "$(comm -12 <(sort <<<"$before") <(sort <<<"$again"))" ] || fail "runs done twice: $(comm -12 <(sort <<<"$before") <(sort <<<"$again") | tr '\n' ' ')"
[ "$(sort -n <<<"$before"$'\n'"$again" | tr '\n' ' ')" = "0 1 2 3 4 5 6 7 " ] || fail "runs done: $before / $again"
[ "$(table "$work/cut/runs.csv")" = "$(table "$work/straight/runs.csv")" ] || fail "the resumed table differs from the straight one"
[ -z "$(find "$work/cut" -name '.*tmp*')" ] || fail "temporary files left: $(find "$work/cut" -name '.*tmp*')"

# Refusals: one line, status 2.
refused() {  # refused WHAT FRAGMENT ARGS...
  local what=$1 fragment=$2
  shift 2
  local err status
  err=$("$sim" "$@" 2>&1 >/dev/null)
  status=$?
  if [ "$status" -ne 2 ] || ! grep -qF -- "$fragment" <<<"$err" || [ "$(grep -c '' <<<"$err")" -ne 1 ]; then
    fail "$what: status $status, message: $err"
  fi
}
refused "another sweep's folder" "holds the results of another sweep ('steps 1500' there, 'steps 1000' here)" \
  sweep "${set_up[@]}" --grid speed=40000:100000:4 --seeds 2 --steps 1000 --out "$work/cut"
mkdir -p "$work/notes" && echo mine >"$work/notes/notes.txt"
refused "a folder of other files" "is not empty and holds no sweep" sweep --steps 10 --out "$work/notes"
refused "a bad grid" "--grid speed: 'fast' is not a number" sweep --grid speed=fast --out "$work/new"
refused "a grid twice" "--grid: speed is given twice" sweep --grid speed=1,2 --grid speed=3 --out "$work/new"
refused "a gas that does not fit" "the grid point count 5000: 5000 particles" sweep --grid count=10,5000 \
  --width 100 --height 100 --out "$work/new"
refused "no folder" "--out: the sweep's folder is needed" sweep --steps 10
refused "an unknown scenario" "--scenario: 'lecture' is an unknown scenario; the known ones are equipartition," \
  sweep --scenario lecture --out "$work/new"
long=$(printf -- '-%.0s' {1..30000})
refused "a long option" "(30000 characters) is no option" sweep "$long" --out "$work/new"
refused "a flag's value" "--slurm: 'maybe' is neither true nor false" sweep --slurm=maybe --out "$work/new"
[ ! -e "$work/new" ] || fail "a refused sweep made its folder"

# The batch script, written and explained; nothing run here.
out=$("$sim" sweep "${set_up[@]}" --grid speed=40000,50000 --steps 10 --slurm --runs-per-task 2 --out "$work/slurm")
status=$?
[ "$status" -eq 3 ] || fail "--slurm: status $status"
grep -qF "sbatch '$work/slurm/sweep.sbatch'" <<<"$out" || fail "--slurm said: $out"
grep -q '^#SBATCH --array=0-0%32$' "$work/slurm/sweep.sbatch" || fail "the batch script: $(cat "$work/slurm/sweep.sbatch")"
[ -z "$(ls "$work/slurm/runs")" ] || fail "--slurm ran runs here"
exit $failed
