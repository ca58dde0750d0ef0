#!/usr/bin/env bash
# The Windows tests, run on the unpacked zip under wine (the window under
# Xvfb, through the same end-to-end scripts as on Linux):
#   suite.sh UNPACKED_FOLDER BUILD_FOLDER
# BUILD_FOLDER is the Windows build (for physics_tests.exe). dipole-sim.exe
# is compared with the Linux dipole-sim: $DIPOLE_LINUX_SIM, else that of
# build/debug-asan or build/release, else one built with the release preset.
# Ends non-zero when any part fails; every part runs.
set -uo pipefail
dir=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$build/test-output"
rm -rf "$out" && mkdir -p "$out"
source "$here/wine-env.sh"

failed=()
part() {  # part NAME COMMAND...: runs one part, noting a failure
  local name=$1
  shift
  echo "== windows: $name"
  if "$@"; then echo "== windows: $name: ok"; else echo "== windows: $name: FAILED"; failed+=("$name"); fi
  wineserver -k 2>/dev/null  # no wine process outlives its part (nor its X server)
  return 0
}

# A command that runs a Windows program under wine (the end-to-end scripts
# and the table tests take one program path). The end-to-end scripts find
# the window by the class pattern dipole-demo, which wine's class for it,
# dipole-demo.exe, matches.
wrap() {  # wrap NAME EXE
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$here/wine-run.sh" "$2" >"$out/$1"
  chmod +x "$out/$1"
}
wrap dipole-demo "$dir/dipole-demo.exe"
wrap dipole-sim "$dir/dipole-sim.exe"

subsystems() {
  local demo sim
  demo=$(x86_64-w64-mingw32-objdump -p "$dir/dipole-demo.exe" | grep -E '^Subsystem')
  sim=$(x86_64-w64-mingw32-objdump -p "$dir/dipole-sim.exe" | grep -E '^Subsystem')
  # The program opens no console window; the simulator is a console program.
  grep -q '(Windows GUI)' <<<"$demo" || { echo "dipole-demo.exe: $demo"; return 1; }
  grep -q '(Windows CUI)' <<<"$sim" || { echo "dipole-sim.exe: $sim"; return 1; }
}

physics() { (cd "$root/assets" && "$here/wine-run.sh" "$build/tests/physics/physics_tests.exe" --gtest_brief=1); }

linux_sim() {
  for sim in "${DIPOLE_LINUX_SIM:-}" "$root/build/debug-asan/tools/dipole_sim/dipole-sim" \
             "$root/build/release/tools/dipole_sim/dipole-sim"; do
    if [ -n "$sim" ] && [ -x "$sim" ]; then echo "$sim"; return 0; fi
  done
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release -j 1 --target dipole-sim >/dev/null) ||
    return 1
  echo "$root/build/release/tools/dipole_sim/dipole-sim"
}

# The same set-up and seed give the same numbers on both platforms: the
# engine computes its sines, cosines and powers itself, from exactly rounded
# operations only, so the C libraries' own (which differ in the last bits)
# play no part. The gas is chaotic: a one-bit difference grows to the
# printed digits within some 50 steps, so identical text over 1000 steps
# means identical bits.
same_numbers() {
  local linux
  linux=$(linux_sim) || { echo "no Linux dipole-sim"; return 1; }
  local args=(--csv --steps 1000 --scenario equipartition --seed 7)
  "$linux" "${args[@]}" >"$out/sim-linux.csv" 2>/dev/null || return 1
  "$out/dipole-sim" "${args[@]}" >"$out/sim-windows.csv" 2>/dev/null || return 1
  python3 "$here/compare_csv.py" "$out/sim-linux.csv" "$out/sim-windows.csv" 0 1000
}

# The program's only console lines: the DPI failure, the energy target before
# a failed rescaling, the chart backend's load-time warning. Wine's own line
# when the X server goes at the end of a run is no line of the program's.
console_lines_ok() {  # console_lines_ok LOG
  local others
  others=$(tr -d '\r' <"$1" | grep -v -E -e '^Ошибка установки DPI: ' -e '^-?([0-9][0-9.e+-]*|inf|nan)$' \
    -e '^chart\.chart_backend is still in development' \
    -e '^X connection to \S+ broken \(explicit kill or server shutdown\)\.$')
  [ -z "$others" ] || { echo "the program wrote:"; echo "$others"; return 1; }
}

# The end-to-end runs, with everything the program writes kept aside.
e2e() {  # e2e SCRIPT
  local log="$out/console-$1.txt"
  : >"$log"
  DIPOLE_WINE_LOG="$log" bash "$root/tests/e2e/$1.sh" "$out/dipole-demo" "$dir" "$out/$1" "$out/docs" &&
    console_lines_ok "$log"
}

# Started from a console (cmd here), the GUI program writes there: with an
# image missing, the one line naming it, and status 1. (Wine hands a GUI
# program started from cmd the console's handles anyway, so this holds the
# lines and the status, not the console attachment itself.)
from_console() {
  local copy="$out/console-start"
  rm -rf "$copy" && mkdir -p "$copy" && cp "$dir"/*.png "$dir"/*.jpg "$copy"/ && rm "$copy/th1.png"
  local status=0
  (cd "$copy" && SDL_VIDEODRIVER=dummy wine cmd /c "$(winepath -w "$dir/dipole-demo.exe")") \
    >"$copy/out.txt" 2>&1 || status=$?
  local naming
  naming=$(grep -c -F th1.png "$copy/out.txt")
  if [ "$status" -ne 1 ] || [ "$naming" -ne 1 ]; then
    echo "status $status (want 1), $naming lines name th1.png (want 1):"; cat "$copy/out.txt"
    return 1
  fi
  console_lines_ok <(grep -v -F th1.png "$copy/out.txt")
}

part "subsystems" subsystems
part "physics tests" physics
part "dipole-sim against Linux" same_numbers
part "dipole-sim refusals" sh "$root/tests/physics/dipole_sim_cases.sh" "$out/dipole-sim"
part "navigation" e2e navigation
part "demonstration" e2e demonstration
part "started from a console" from_console
part "broken images" bash "$root/tests/hardening/corrupt_images.sh" "$out/dipole-demo" "$dir" "$out/corrupt_images"

if [ "${#failed[@]}" -gt 0 ]; then
  echo "windows: failed: ${failed[*]}" >&2
  exit 1
fi
echo "windows: all passed"
