#!/usr/bin/env bash
# Builds the static libraries a cross build links, from Debian's source
# packages into a prefix cached under ${DIPOLE_DEPS_CACHE:-$HOME/.cache/dipole-demo}
# (scripts/deps-lib.sh). Prints the prefix on the last line of stdout.
#   bash scripts/cross-deps.sh mingw [JOBS]   Windows, with MinGW-w64: SDL2,
#       FreeType, SDL2_ttf, SDL2_image, SDL2_gfx and GoogleTest
#   bash scripts/cross-deps.sh web [JOBS]     the browser, with Debian's
#       emscripten: SDL2, FreeType, SDL2_ttf, SDL2_image and SDL2_gfx
#       (emscripten's own ports are not used: they would be downloaded)
set -euo pipefail
# The whole script is read before it runs (a function called on the last
# line), so that editing it during a long build does not change the build.
main() {
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/deps-lib.sh"
target=${1:?usage: bash scripts/cross-deps.sh mingw|web [JOBS]}
jobs=${2:-2}
deps_name="cross-deps $target"
# source package | the installed binary package whose version it must have
packages=(
  "libsdl2 libsdl2-dev"
  "freetype libfreetype-dev"
  "libsdl2-ttf libsdl2-ttf-dev"
  "libsdl2-image libsdl2-image-dev"
  "libsdl2-gfx libsdl2-gfx-dev"
)
# Each target's recipe number: raise it when its recipe below changes, so
# that an older prefix is not reused.
case "$target" in
  mingw)
    key="mingw-r1"
    packages+=("googletest libgtest-dev")
    ;;
  web)
    key="web-r1-emscripten-$(dpkg-query -W -f='${Version}' emscripten)"
    ;;
  *) echo "cross-deps: unknown target $target (mingw or web)" >&2; exit 2 ;;
esac
deps_begin
deps_fetch_sources

case "$target" in
  mingw)
    deps_cmake_options=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake")
    deps_sdl_stack
    deps_cmake googletest "${tree[googletest]}" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
    ;;
  web)
    # emcmake: emscripten's toolchain file and node to run what the checks
    # build. Emscripten's sysroot holds a stand-in SDL2 config that leads to
    # its port: the staging prefix is searched first, as a root of its own.
    deps_configure=(emcmake)
    deps_cmake_options=(-DCMAKE_FIND_ROOT_PATH="$stage" -DSDL2_DIR="$stage/lib/cmake/SDL2")
    # The program draws on a window surface and reads mouse and keyboard only.
    deps_sdl_stack -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_HIDAPI=OFF
    ;;
esac
deps_finish
}
main "$@"
