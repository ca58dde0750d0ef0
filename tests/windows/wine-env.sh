# Wine for the Windows tests, sourced by the scripts that run a Windows
# program: a private prefix (WINEPREFIX, default build/windows/wine), no
# debug output, no Mono or Gecko installer dialogs, made once with wineboot.
: "${WINEPREFIX:=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/windows/wine}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
if [ ! -f "$WINEPREFIX/.dipole-ready" ]; then
  mkdir -p "$WINEPREFIX"
  # No display: wineboot makes the prefix and sets up no window.
  DISPLAY= wine wineboot -i >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.dipole-ready"
fi
