# Shared by the scripts that build the libraries of a cross build
# (cross-deps.sh): sourced, not run. The sources are Debian's
# own source packages at the versions the Linux build uses (those of the
# installed -dev packages), fetched with `apt-get source` through a private
# apt configuration; the machine's own apt set-up is left alone.
#
# The result goes into a prefix named after those versions under
# ${DIPOLE_DEPS_CACHE:-$HOME/.cache/dipole-demo}, built in a temporary folder
# and renamed into place when complete, so that a later build (another
# clone included) reuses it.
#
# A script sets
#   deps_name   its name, for the log lines
#   packages    "source-package installed-binary-package" entries
#   key         the start of the prefix's name (target and recipe number)
# and calls, in this order:
#   deps_begin          versions, the prefix; prints it and exits when it is
#                       complete already, else makes $work and $stage
#   deps_fetch_sources  unpacks each source package; ${tree[src]} is its tree
#   deps_cmake NAME SOURCE_DIR CMAKE_OPTIONS...  (as often as needed), or
#   deps_sdl_stack SDL2_OPTIONS...  the graphics libraries of the program
#   deps_finish         marks the stage complete, moves it into place and
#                       prints the prefix on the last line of stdout
# deps_cmake configures with "${deps_configure[@]}" in front of cmake (a
# wrapper, empty by default) and "${deps_cmake_options[@]}" after the common
# options, and builds with $jobs jobs.

DEPS_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
declare -A version tree
deps_configure=()
deps_cmake_options=()

deps_log() { echo "== $deps_name: $*" >&2; }

deps_begin() {
  local entry src bin
  for entry in "${packages[@]}"; do
    read -r src bin <<<"$entry"
    version[$src]=$(dpkg-query -W -f='${source:Version}' "$bin")
    key+="-$src-${version[$src]}"
  done
  cache="${DIPOLE_DEPS_CACHE:-$HOME/.cache/dipole-demo}"
  prefix="$cache/$key"
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
  fi
  mkdir -p "$cache"
  work=$(mktemp -d "$cache/.build-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  stage="$work/prefix"
}

deps_fetch_sources() {
  # A private apt: deb-src lines made from the machine's Debian deb lines
  # (one-line lists and deb822 .sources both), with lists and cache of its own.
  local apt="$work/apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts"
  {
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]\+\(.*debian.*\)$/deb-src \1/p' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      # One stanza a paragraph; keep those of type deb from a Debian archive.
      awk 'function flush() { if (types ~ /(^| )deb( |$)/ && uris ~ /debian/) {
               opt = signed != "" ? "[signed-by=" signed "] " : ""
               n = split(uris, u, " "); m = split(suites, s, " ")
               for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) print "deb-src " opt u[i] " " s[j] " " comps }
             types = uris = suites = comps = signed = "" }
           /^[[:space:]]*#/ { next }
           /^[[:space:]]*$/ { flush(); next }
           { k = $1; sub(/^[^:]*:[[:space:]]*/, ""); v = $0 }
           k == "Types:" { types = v } k == "URIs:" { uris = v } k == "Suites:" { suites = v }
           k == "Components:" { comps = v } k == "Signed-By:" { signed = v }
           END { flush() }' "$f"
    done
  } | sort -u >"$apt/sources.list"
  [ -s "$apt/sources.list" ] || { echo "$deps_name: no Debian deb lines found in /etc/apt" >&2; exit 1; }
  local apt_opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
                  -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "Dir::Cache::pkgcache="
                  -o "Dir::Cache::srcpkgcache=" -o "APT::Sandbox::User=root" -q)
  deps_log "source lists"
  apt-get "${apt_opts[@]}" update >&2

  mkdir -p "$work/src"
  local entry src dir dsc orig sum
  for entry in "${packages[@]}"; do
    read -r src _ <<<"$entry"
    dir="$work/src/$src"
    mkdir -p "$dir"
    deps_log "source $src ${version[$src]}"
    # The archive's signed Release file vouches for the hashes of every file
    # apt fetches here; a file that is not served leaves the package to the
    # upstream tarball below.
    (cd "$dir" && apt-get "${apt_opts[@]}" source --download-only "$src=${version[$src]}" >&2) || true
    dsc=$(ls "$dir"/*.dsc 2>/dev/null | head -n 1 || true)
    if [ -n "$dsc" ] && (cd "$dir" && dpkg-source -x --no-check "$dsc" unpacked >&2); then
      tree[$src]="$dir/unpacked"
    else
      # Without Debian's patch tarball: the upstream one alone, checked by
      # apt when it came and once more against the (equally checked) .dsc.
      orig=$(ls "$dir"/*.orig.tar.* 2>/dev/null | head -n 1 || true)
      [ -n "$orig" ] && [ -n "$dsc" ] || { echo "$deps_name: no source for $src ${version[$src]}" >&2; exit 1; }
      sum=$(awk -v f="$(basename "$orig")" '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 }
                                             on && $3 == f { print $1 }' "$dsc")
      echo "$sum  $orig" | sha256sum -c --quiet - >&2 ||
        { echo "$deps_name: $orig does not match its .dsc" >&2; exit 1; }
      mkdir -p "$dir/unpacked"
      tar -xf "$orig" -C "$dir/unpacked" --strip-components=1
      tree[$src]="$dir/unpacked"
    fi
  done
}

# deps_cmake NAME SOURCE_DIR CMAKE_OPTIONS...: configure, build and install
# one library into the staging prefix.
deps_cmake() {
  local name=$1 srcdir=$2
  shift 2
  deps_log "build $name"
  "${deps_configure[@]}" cmake -S "$srcdir" -B "$work/build/$name" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_INSTALL_PREFIX="$stage" \
    -DBUILD_SHARED_LIBS=OFF "${deps_cmake_options[@]}" "$@" >&2
  cmake --build "$work/build/$name" -j "$jobs" >&2
  cmake --install "$work/build/$name" >&2
}

# deps_sdl_stack SDL2_OPTIONS...: SDL2 (static, with the options given),
# FreeType, SDL2_ttf (FreeType only, no HarfBuzz), SDL2_image (PNG and JPEG
# through its built-in stb loaders) and SDL2_gfx; the sources of libsdl2,
# freetype, libsdl2-ttf, libsdl2-image and libsdl2-gfx must be fetched.
deps_sdl_stack() {
  deps_cmake sdl2 "${tree[libsdl2]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF "$@"
  deps_cmake freetype "${tree[freetype]}" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  deps_cmake sdl2_ttf "${tree[libsdl2-ttf]}" -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF
  deps_cmake sdl2_image "${tree[libsdl2-image]}" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_PNG=ON
  # SDL2_gfx's own build is autotools (whose config.sub knows neither host
  # well); its four sources go through a small CMake project of ours instead.
  deps_cmake sdl2_gfx "$DEPS_ROOT/cmake/sdl2_gfx" -DSDL2_GFX_SOURCE_DIR="${tree[libsdl2-gfx]}"
}

deps_finish() {
  touch "$stage/.complete"
  rm -rf "$prefix"
  mv "$stage" "$prefix"
  deps_log "ready: $prefix"
  echo "$prefix"
}
