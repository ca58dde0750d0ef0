# Shared by the scripts that drive the real program under Xvfb; source it
# first thing:
#   here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
#   source "<this folder>/lib.sh"
#   run_under_xvfb SECONDS "$@"

# Re-runs the calling script inside xvfb-run (1920 x 1080, or the size in
# E2E_SCREEN, "WIDTHxHEIGHT") unless it already is; xvfb-run stops its
# server when the script ends, also on the time limit.
run_under_xvfb() {
  local limit=$1
  shift
  if [ -z "${E2E_DISPLAY_READY:-}" ]; then
    exec timeout -k 10 "$limit" xvfb-run -a -s "-screen 0 ${E2E_SCREEN:-1920x1080}x24" \
      env E2E_DISPLAY_READY=1 bash "$0" "$@"
  fi
}

# A python3 with Xlib (Debian's python3 has it through python3-xlib).
py=python3
for p in /usr/bin/python3 python3; do
  if command -v "$p" >/dev/null && "$p" -c 'import Xlib' 2>/dev/null; then py=$p; break; fi
done

# The program's process; killed when the script ends however it ends.
pid=""
cleanup() { if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi; }
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# (no --sync: it waits for a pointer move that never comes when the
# pointer already sits there, as for repeated clicks at one place)
click() { xdotool mousemove "$1" "$2" click 1; }

# expect_status_zero WHAT: waits for the program to end and fails unless it
# ended with status 0 ("WHAT ended the program with status N").
expect_status_zero() {
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "$1 ended the program with status $status"
}

# wait_for NAME TEST...: screenshots the screen into $out/NAME.png (the
# caller sets out) until the test, a shell command reading $shot, holds, for
# up to 30 s.
wait_for() {
  local name=$1; shift
  shot="$out/$name.png"
  for _ in $(seq 1 150); do
    import -window root "$shot"
    if eval "$*"; then echo "ok: $name"; return 0; fi
    sleep 0.2
  done
  fail "$name: the screen never showed what it should ($*)"
}
