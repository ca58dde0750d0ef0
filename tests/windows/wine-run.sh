#!/usr/bin/env bash
# Runs a Windows program under wine from the current folder, as a double
# click runs it from its own, and ends with the program's exit status:
#   wine-run.sh PROGRAM.exe [ARGUMENTS...]
# With DIPOLE_WINE_LOG set, the program's standard output and error are
# appended to that file instead (to check what the program writes).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
if [ -n "${DIPOLE_WINE_LOG:-}" ]; then
  exec wine "$@" >>"$DIPOLE_WINE_LOG" 2>&1
fi
exec wine "$@"
