#!/usr/bin/env bash
# Under Xvfb (whose only GL is Mesa's software rasteriser): the program's
# window surface is presented through the X server's native framebuffer, not
# through a GL texture; a user's own SDL_FRAMEBUFFER_ACCELERATION is kept.
# There the program draws into two shared-memory images of its own, and the
# window shows exactly the frame last drawn.
# Usage: window_path.sh PROBE
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../e2e/lib.sh"
run_under_xvfb 120 "$@"
probe=$1
unset SDL_VIDEODRIVER SDL_FRAMEBUFFER_ACCELERATION

expect() {  # expect WHAT OUTPUT PATTERN
  grep -qE "$3" <<<"$2" || fail "$1: expected /$3/, got: $(tr '\n' ' ' <<<"$2")"
  echo "ok: $1"
}

out=$("$probe" frames || true)
expect "default path" "$out" '^surface: native$'
expect "hint set by the program" "$out" '^hint: 0$'
expect "two images" "$out" '^present: two x11 shm images$'
expect "frames on the display" "$out" '^frames: 24 of 24 match$'

out=$(DIPOLE_PRESENT=sdl "$probe" frames || true)
expect "SDL's own path on request" "$out" '^present: sdl window surface$'
expect "frames on the display, SDL's path" "$out" '^frames: 24 of 24 match$'

# F11 on a display-sized window, on both paths: full screen on and off, and
# every frame still reaches the display.
for present in x11 sdl; do
  out=$(DIPOLE_PRESENT=$present "$probe" fullscreen || true)
  expect "F11 on, $present" "$out" '^fullscreen: on 1920x1080$'
  expect "F11 off again, $present" "$out" '^fullscreen: off 1920x1080$'
  expect "frames in and after full screen, $present" "$(grep -c '^frames: 24 of 24 match$' <<<"$out")" '^2$'
done

out=$(SDL_FRAMEBUFFER_ACCELERATION=1 "$probe")
expect "user's hint 1 kept" "$out" '^surface: opengl'
expect "user's hint 1 untouched" "$out" '^hint: 1$'
expect "no images of our own behind a renderer" "$out" '^present: sdl window surface$'

out=$(SDL_FRAMEBUFFER_ACCELERATION=0 "$probe")
expect "user's hint 0 kept" "$out" '^surface: native$'
expect "two images on the native path" "$out" '^present: two x11 shm images$'
