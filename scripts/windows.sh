#!/usr/bin/env bash
# The Windows build: cross-compiles the program and dipole-sim with MinGW-w64
# (static: only Windows' own DLLs are needed) and packs
# dist/dipole-demo-windows-x64.zip: the two programs, the images, the free
# fallback fonts with their licences and a README.txt.
#   bash scripts/windows.sh          build the zip
#   bash scripts/windows.sh --test   build it, then run the Windows tests on
#                                    the unpacked zip under wine and Xvfb
# Installs what is missing first (scripts/install-deps.sh --windows); the
# libraries are built once into ${DIPOLE_DEPS_CACHE:-~/.cache/dipole-demo}
# (scripts/cross-deps.sh).
set -euo pipefail
main() {  # read whole before it runs: an edit during the build changes nothing
source "$(dirname "${BASH_SOURCE[0]}")/cross-lib.sh"
cross_begin windows.sh "$@"

bash scripts/install-deps.sh --windows
DIPOLE_MINGW_PREFIX=$(bash scripts/cross-deps.sh mingw 2 | tail -n 1)
export DIPOLE_MINGW_PREFIX
build=build/windows
cmake --preset windows
cmake --build --preset windows -j 1 --target dipole-demo dipole-sim physics_tests

# --- The zip ----------------------------------------------------------------
name=dipole-demo-windows-x64
stage="$build/package/$name"
rm -rf "$build/package" && mkdir -p "$stage/fonts"
for exe in src/app/dipole-demo.exe tools/dipole_sim/dipole-sim.exe; do
  x86_64-w64-mingw32-strip -o "$stage/$(basename "$exe")" "$build/$exe"
done
cp assets/*.png assets/*.jpg "$stage/"
# The free faces, with their packages' copyright files as their licences.
while read -r pkg files; do
  case "$pkg" in ""|"#"*) continue ;; esac
  for f in $files; do cp "/usr/share/fonts/truetype/$f" "$stage/fonts/"; done
  cp "/usr/share/doc/$pkg/copyright" "$stage/fonts/$pkg.copyright.txt"
done <packaging/fonts.txt
sed 's/$/\r/' packaging/windows/README.txt >"$stage/README.txt"

# Only DLLs that every Windows 10 and 11 has.
system_dlls=(advapi32 cfgmgr32 gdi32 imm32 kernel32 msvcrt ole32 oleaut32 setupapi shell32 user32 version winmm)
for exe in "$stage"/*.exe; do
  for dll in $(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z'); do
    if [[ " ${system_dlls[*]} " != *" ${dll%.dll} "* ]]; then
      echo "windows.sh: $(basename "$exe") needs $dll, which Windows does not bring" >&2
      exit 1
    fi
  done
done

mkdir -p dist
rm -f "dist/$name.zip"
(cd "$build/package" && zip -q -r -X "$root/dist/$name.zip" "$name")
echo "windows.sh: dist/$name.zip ($(du -k "dist/$name.zip" | cut -f1) kB)"

[ "$run_tests" -eq 1 ] || return 0

# --- Tests, on what the user unpacks ------------------------------------------
rm -rf "$build/unpacked" && mkdir -p "$build/unpacked"
unzip -q "dist/$name.zip" -d "$build/unpacked"
bash tests/windows/suite.sh "$build/unpacked/$name" "$build"
}
main "$@"
