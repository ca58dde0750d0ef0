#!/usr/bin/env bash
# The README's figures that the engine gives: each is given beside the
# dipole-sim command that makes it, and this runs that command and checks
# that the README still says what it prints. A figure that has drifted (the
# engine changed) fails with its name, the command and both texts, so that
# whoever changed the engine can put the new figure in.
#   readme_figures.sh DIPOLE_SIM README [CASE...]   (cases: equipartition
#   binding breaking-apart; by default the first two, breaking-apart runs
#   four long runs)
set -uo pipefail
sim=$1 readme=$2
shift 2
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(equipartition binding)
failed=0

# check NAME ARGS WANT: the README holds "`dipole-sim ARGS`WANT" (WANT
# begins with what joins the figure to the command, ": " mostly).
check() {
  local name=$1 args=$2 want=$3 text says
  text=$(tr '\n' ' ' <"$readme" | tr -s ' ')
  if ! grep -qF "\`dipole-sim $args\`" <<<"$text"; then
    echo "FAIL $name: the README no longer gives the command \`dipole-sim $args\`"
    failed=1
  elif grep -qF "\`dipole-sim $args\`$want" <<<"$text"; then
    echo "ok: $name: \`dipole-sim $args\`$want"
  else
    says=$(python3 -c '
import sys
text, cmd, want = sys.argv[1:]
at = text.find(cmd) + len(cmd)
print(text[at:at + len(want) + 12])' "$text" "\`dipole-sim $args\`" "$want")
    echo "FAIL $name: \`dipole-sim $args\` now gives \"$want\"; the README says \"$says\""
    failed=1
  fi
}

# The summary's "dipole N: mean K / kT a ..., translation / kT b ..., rotation / kT c" lines.
equipartition_figures() {
  python3 -c '
import re, sys
d = [tuple(float(x) for x in m) for m in re.findall(
    r"dipole \d: mean K / kT (\S+) .*?translation / kT (\S+) .*?rotation / kT (\S+)", sys.stdin.read())]
f = lambda i: "%.3f and %.3f" % (d[0][i], d[1][i])
print(f"{f(0)}; translation {f(1)}; rotation {f(2)}")'
}

for c in "${cases[@]}"; do
  case $c in
    equipartition)
      args="--scenario equipartition --seed 1 --steps 150000"
      check "equipartition <K>/kT" "$args" ": $("$sim" $args 2>&1 | equipartition_figures)"
      ;;
    binding)
      # kT, the gas's mean kinetic energy, after the run: the CSV's last row.
      args="--scenario binding --seed 1 --steps 20000 --csv --every 20000"
      kT=$("$sim" $args 2>/dev/null | python3 -c '
import csv, math, sys
kT = float(list(csv.DictReader(sys.stdin))[-1]["kT"])
p = math.floor(math.log10(kT))
print(f"{kT / 10**p:.1f}·10^{p}")')
      check "binding's heated gas" "$args" ": $kT"
      ;;
    breaking-apart)
      # The stuck share of the summary's pair line, seeds 1 to 4, run side
      # by side.
      tmp=$(mktemp -d)
      for seed in 1 2 3 4; do
        "$sim" --scenario breaking-apart --seed $seed --steps 200000 >"$tmp/$seed" 2>&1 &
      done
      wait
      shares=$(for seed in 1 2 3 4; do sed -n 's/.*(share \([0-9.e+-]*\)).*/\1/p' "$tmp/$seed"; done |
        python3 -c 'import sys; print(", ".join("%.2f" % float(v) for v in sys.stdin.read().split()))')
      rm -rf "$tmp"
      check "breaking-apart's stuck share" "--scenario breaking-apart --steps 200000 --seed N" " for N = 1 to 4: $shares"
      ;;
    *)
      echo "unknown case $c"
      failed=1
      ;;
  esac
done
exit $failed
