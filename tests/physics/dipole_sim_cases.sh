#!/bin/sh
# dipole-sim's answers to command lines and set-ups it must refuse or cannot
# finish, one row a case: exit status | a fragment of the one line on the standard error
# stream (empty: nothing there) | the arguments. A refused set-up (status 2)
# prints nothing on the standard output.
# Usage: dipole_sim_cases.sh PATH-TO-DIPOLE-SIM
sim=$1
failed=0
while IFS='|' read -r want fragment args; do
  case $want in '' | '#'*) continue ;; esac
  # shellcheck disable=SC2086  # the arguments are split on purpose
  out=$("$sim" $args 2>/dev/null)
  # shellcheck disable=SC2086
  err=$("$sim" $args 2>&1 >/dev/null)
  got=$?
  lines=$(printf '%s' "$err" | grep -c '')
  problem=
  if [ "$got" -ne "$want" ]; then
    problem="status $got, not $want"
  elif [ -z "$fragment" ] && [ -n "$err" ]; then
    problem="unexpected message"
  elif [ -n "$fragment" ] && { [ "$lines" -ne 1 ] || ! printf '%s' "$err" | grep -qF -- "$fragment"; }; then
    problem="message is not one line with: $fragment"
  elif [ "$want" -eq 2 ] && [ -n "$out" ]; then
    problem="output before the refusal"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL dipole-sim $args: $problem"
    [ -n "$err" ] && echo "  stderr: $err"
    failed=1
  fi
done <<'TABLE'
# Values that do not parse name their option.
2|--scenario: 'lecture' is an unknown scenario; the known ones are equipartition, binding, breaking-apart, no-gas|--scenario lecture
2|--count: 99999 particles of radius 1 do not fit a 300 × 300 box|--scenario binding --count 99999
0||--scenario no-gas --steps 3
0||--scenario equipartition --charge 2 --steps 3
2|--count: 'abc' is not a whole number|--count abc
2|--count: 99999999999 is too large (at most 1000000)|--count 99999999999
2|--count: -5 is too small (at least 0)|--count=-5
2|--steps: '1e4' is not a whole number|--steps 1e4
2|--seed: '-1' is not a whole number|--seed -1
2|--seed: 99999999999999999999 is too large|--seed 99999999999999999999
2|--width: 'wide' is not a number|--width wide
2|--speed: 1e400 is too large for a double (at most about 1.8e308)|--speed 1e400
2|--radius: 1e-400 is too close to 0 for a double (the smallest is about 2.2e-308)|--radius 1e-400
2|--speed: nan is not a finite number|--speed nan
# The gas particle mass is named as typed.
2|-m: 0 must be above 0|-m 0
2|--mass: -1 must be above 0|--mass=-1
2|'--m' is no option; a one-letter option takes one dash: -m|--m 1
# No steps left for the statistics (none to skip when there are no steps).
2|--skip: 10 leaves none of the 10 steps for the statistics|--steps 10 --skip 10
2|--skip: 1 leaves none of the 0 steps|--steps 0 --skip 1
0||--steps 0 --skip 0
0||--steps 3 --skip 2
# Set-ups that cannot place what they are asked to: 16 start points in a
# 10 × 10 box at radius 1; a dipole 30 long, or charges 2000 across, in the box.
2|--count: 17 particles of radius 1 do not fit a 10 × 10 box: its start grid (points 2.5 radii apart) has 16|--count 17 --width 10 --height 10 --distance 4 --d-radius 1
0||--count 16 --width 10 --height 10 --distance 4 --d-radius 1 --steps 0
2|--width: box too small for the dipoles: a dipole 30 long does not fit in a 20 × 20 box at every angle|--width 20 --height 20
2|--width: box too small for the dipoles|--count 100 --width 10 --height 10
2|--distance: box too small for the dipoles: a dipole 600 long|--distance 600
0||--width 30 --height 30 --d-radius 15 --steps 0
2|--d-radius: box too small for the charges: a charge 2000 across does not fit in a 1500 × 500 box|--d-radius 1000
2|--width: box must be at least 2.5 particle radii wide and high: a 24 × 500 box is less than 2.5 × 10 = 25 across|--radius 10 --width 24
2|--radius: box must be at least 2.5 particle radii wide and high|--radius 1000
# Energies beyond the doubles from the start name their option.
2|--speed: 1e300 is too large: the gas's energy (mass · speed²) is beyond the doubles|--count 10 --speed 1e300 --steps 5
2|--speed: 1e200 is too large|--speed 1e200 --count 0
2|--mass: 1e300 is too large for --speed 50000: the gas's energy (mass · speed²) is beyond the doubles|--mass 1e300
2|-m: 1e300 is too large for --speed 50000|-m 1e300
2|--charge: 1e200 is too large: the charges' energy (charge²) is beyond the doubles|--charge 1e200 --steps 5
# A set-up the start grid cannot hold (over 2^53 points) names the option
# that makes it so and the limit.
2|--radius: the start grid (points 2.5 radii apart) of a 1500 × 500 box at radius 1e-300 would have more than 2^53 points (inf)|--radius 1e-300
2|--radius: the start grid (points 2.5 radii apart) of a 1500 × 500 box at radius 1e-06 would have more than 2^53 points (1.2e+17)|--radius 1e-6 --count 1000
2|--width: the start grid (points 2.5 radii apart) of a 1e+15 × 500 box at radius 1 would have more than 2^53 points (8e+16)|--width 1e15
# A flag given a value reads it (with --csv the summary would go to the
# error stream) or refuses it; the options as written, in any order.
0||--csv=false --steps 1
0||--csv=0 --steps 1
0||--csv=No --steps 1
0||--csv=off --steps 1
2|--csv: 'maybe' is neither true nor false|--csv=maybe
2|'--fullscreen' is no option (see --help)|--fullscreen
2|unexpected argument 'extra' (see --help)|--steps 1 extra
2|--steps: a value is missing|--steps
# An angle that is no number reaches no integer cast (the sanitizer build
# stops at the first undefined operation).
1|dipole-sim: step 1 gave a non-finite energy|--charge 1e100 --steps 5
TABLE

# An argument of any length is one more bad option: one line, status 2,
# the argument quoted by its ends.
long=$(printf '%030000d' 0 | tr 0 x)
for args in "--$long" "-$long" "--count=$long" "$long"; do
  err=$("$sim" "$args" 2>&1 >/dev/null)
  got=$?
  if [ "$got" -ne 2 ] || [ "$(printf '%s' "$err" | grep -c '')" -ne 1 ] || [ ${#err} -gt 200 ]; then
    echo "FAIL dipole-sim with a 30000-character argument: status $got, message: $(printf '%s' "$err" | head -c 300)"
    failed=1
  fi
done
exit $failed
