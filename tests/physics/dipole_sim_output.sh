#!/usr/bin/env bash
# dipole-sim's output that cannot be written ends the run with one line and
# status 1: a full disk (/dev/full), and a reader that went away while
# SIGPIPE is ignored (the run stops at the first write after, instead of
# running every step unseen).
# Usage: dipole_sim_output.sh PATH-TO-DIPOLE-SIM
set -u
sim=$1
failed=0
check() {  # check WHAT STATUS WANTED-STATUS MESSAGE FRAGMENT
  if [ "$2" -ne "$3" ] || ! grep -qF -- "$5" <<<"$4" || [ "$(grep -c '' <<<"$4")" -ne 1 ]; then
    echo "FAIL $1: status $2 (wanted $3), message: $4"
    failed=1
  fi
}
for args in "--csv --steps 1000" "--steps 10 --every 1"; do
  # shellcheck disable=SC2086
  err=$("$sim" $args 2>&1 >/dev/full)
  check "$args into /dev/full" $? 1 "$err" "dipole-sim: could not write the standard output: No space left on device"
done
# 10 million steps would take minutes; the closed pipe must end it at once.
errfile=$(mktemp)
trap 'rm -f "$errfile"' EXIT
start=$SECONDS
(trap '' PIPE; "$sim" --csv --steps 10000000 2>"$errfile" | head -n 1 >/dev/null; exit "${PIPESTATUS[0]}")
status=$?
check "a closed pipe" "$status" 1 "$(cat "$errfile")" "dipole-sim: could not write the standard output"
if [ $((SECONDS - start)) -gt 60 ]; then
  echo "FAIL a closed pipe: the run went on for $((SECONDS - start)) s"
  failed=1
fi
exit $failed
