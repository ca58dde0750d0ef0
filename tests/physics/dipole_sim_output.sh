#!/usr/bin/env bash
# dipole-sim's output that cannot be written ends the run with one line and
# status 1: a full disk (/dev/full), and a reader that went away while
# SIGPIPE is ignored (the run stops at the first write after, instead of
# running every step unseen). With SIGPIPE as it comes, a closed pipe ends
# it silently, as any filter (status 141). The histogram file is written
# beside its place and renamed into it: a file that cannot be written whole
# leaves the old one and nothing else; a path that cannot be written at all
# is refused before the run.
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

# The default SIGPIPE: the run ends at once at the closed pipe, silently.
start=$SECONDS
(trap - PIPE; "$sim" --csv --steps 10000000 2>"$errfile" | head -n 1 >/dev/null; exit "${PIPESTATUS[0]}")
status=$?
if [ "$status" -ne 141 ] || [ -s "$errfile" ] || [ $((SECONDS - start)) -gt 60 ]; then
  echo "FAIL a closed pipe with SIGPIPE: status $status (wanted 141), $((SECONDS - start)) s, message: $(cat "$errfile")"
  failed=1
fi

folder=$(mktemp -d)
trap 'rm -f "$errfile"; rm -rf "$folder"' EXIT
run="--scenario equipartition --steps 200 --seed 1"
# A file the size limit cuts (SIGXFSZ ignored, so the write fails with
# EFBIG, as on a full disk): the old file stays whole, no other is left.
printf 'the previous histograms\n' >"$folder/h.csv"
# shellcheck disable=SC2086
err=$(ulimit -f 1; trap '' XFSZ; "$sim" $run --histogram "$folder/h.csv" 2>&1 >/dev/null)
check "a histogram file cut short" $? 1 "$err" "dipole-sim: --histogram: could not write $folder/h.csv: File too large"
[ "$(cat "$folder/h.csv")" = "the previous histograms" ] || { echo "FAIL the old histogram file was changed"; failed=1; }
[ "$(ls -A "$folder")" = "h.csv" ] || { echo "FAIL left in the folder: $(ls -A "$folder")"; failed=1; }
# Written whole, it replaces the old one, and nothing else is left.
# shellcheck disable=SC2086
"$sim" $run --histogram "$folder/h.csv" >/dev/null 2>&1 && grep -q '^series,' "$folder/h.csv" ||
  { echo "FAIL the histogram file was not written: $(head -c 200 "$folder/h.csv")"; failed=1; }
[ "$(ls -A "$folder")" = "h.csv" ] || { echo "FAIL left in the folder: $(ls -A "$folder")"; failed=1; }
# A path that cannot be written is refused before the run (a run of this
# length would take minutes), with the reason.
for target in "$folder/missing/h.csv:No such file or directory" "$folder: is a folder"; do
  path=${target%%:*} why=${target#*:}
  err=$(timeout 60 "$sim" --steps 100000000 --histogram "$path" 2>&1 >/dev/null)
  check "--histogram $path (124: not refused before the run)" $? 2 "$err" "$why"
done
exit $failed
