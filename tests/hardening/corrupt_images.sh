#!/usr/bin/env bash
# Start-up with a broken image file: each of the nine images in turn, in a
# copy of the image folder, missing, replaced by an empty file and by garbage
# bytes, and cut to its first half.
# The program must end with status 1 and one line on stderr naming the file,
# no other line but the chart backend's start-up warning (no decoder's own);
# no crash, no sanitizer report. A third form keeps the file's first bytes
# (a real signature) before the garbage: a decoder may still make a picture
# of it, so there the program may also start normally (it is then stopped).
#   corrupt_images.sh PROGRAM IMAGE_FOLDER WORK_FOLDER
set -uo pipefail
prog=$1 images=$2 work=$3
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

files=(velmoria_logo.jpg kanterel_logo.jpg vortens.jpg plimard.jpg th1.png th2.png th3.png th4.png th5.png)
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# garbage N SEED: N bytes of a seeded byte stream.
garbage() { python3 -c "import random,sys; r=random.Random($2); sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range($1)))"; }

for file in "${files[@]}"; do
  for form in missing empty garbage signed cut; do
    dir="$work/$file.$form"
    rm -rf "$dir" && mkdir -p "$dir" && cp -r "$images"/* "$dir"/
    case $form in
      missing) rm "$dir/$file" ;;
      empty) : >"$dir/$file" ;;
      garbage) garbage 4096 "${#file}" >"$dir/$file" ;;
      signed) { head -c 16 "$images/$file"; garbage 4096 7; } >"$dir/$file" ;;
      cut) head -c $(($(wc -c <"$images/$file") / 2)) "$images/$file" >"$dir/$file" ;;
    esac
    status=0
    (cd "$dir" && exec timeout 30 "$prog") >"$dir/out.txt" 2>"$dir/err.txt" || status=$?
    # Under wine the one line of a program that ends at once is now and then
    # lost on its way to the file: such a run is repeated once.
    if [ "$status" -eq 1 ] && [ ! -s "$dir/err.txt" ]; then
      status=0
      (cd "$dir" && exec timeout 30 "$prog") >"$dir/out.txt" 2>"$dir/err.txt" || status=$?
    fi
    what="$file ($form)"
    if grep -q -e "Sanitizer" -e "runtime error" "$dir/err.txt"; then
      fail "$what: sanitizer report"; sed -n 1,20p "$dir/err.txt" >&2; continue
    fi
    if [ "$form" = signed ] && [ "$status" -eq 124 ]; then
      echo "ok: $what: decoded anyway, the program started"; continue
    fi
    naming=$(grep -c -F "$file" "$dir/err.txt")
    others=$(grep -v -F "$file" "$dir/err.txt" | grep -c -v '^chart\.chart_backend is still in development')
    if [ "$status" -ne 1 ]; then
      fail "$what: status $status (want 1)"; cat "$dir/err.txt" >&2
    elif [ "$naming" -ne 1 ]; then
      fail "$what: $naming lines name the file (want 1)"; cat "$dir/err.txt" >&2
    elif [ "$others" -ne 0 ]; then
      fail "$what: $others lines besides the program's"; cat "$dir/err.txt" >&2
    else
      echo "ok: $what: $(grep -F "$file" "$dir/err.txt")"
    fi
  done
done
[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
