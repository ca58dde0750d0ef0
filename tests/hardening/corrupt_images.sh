#!/usr/bin/env bash
# Start-up with a broken image file: each of the nine images in turn, in a
# copy of the image folder, missing, replaced by an empty file and by garbage
# bytes, cut to its first half, replaced by a folder, a FIFO, /dev/zero and
# a "bomb" (a well-formed header of 30000 x 30000 pixels over a few bytes of
# picture, which a decoder would first make room for). Under wine a FIFO
# or a device shows to the Windows program as no file at all, which it says.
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

# bomb FILE: a PNG or JPEG (by FILE's name) that says it is 30000 x 30000.
bomb() {
  python3 - "$1" <<'PY'
import struct, sys, zlib
name = sys.argv[1]
side = 30000
if name.endswith(".png"):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = zlib.compress(b"\0" * (side + 1) * 4)
    out = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 0, 0, 0, 0))
           + chunk(b"IDAT", rows) + chunk(b"IEND", b""))
else:
    sof = struct.pack(">BHHB", 8, side, side, 1) + bytes([1, 0x11, 0])
    out = b"\xff\xd8" + b"\xff\xc0" + struct.pack(">H", len(sof) + 2) + sof + b"\xff\xd9"
sys.stdout.buffer.write(out)
PY
}
forms=(missing empty garbage signed cut folder bomb fifo device)

for file in "${files[@]}"; do
  for form in "${forms[@]}"; do
    dir="$work/$file.$form"
    rm -rf "$dir" && mkdir -p "$dir" && cp -r "$images"/* "$dir"/
    case $form in
      missing) rm "$dir/$file" ;;
      empty) : >"$dir/$file" ;;
      garbage) garbage 4096 "${#file}" >"$dir/$file" ;;
      signed) { head -c 16 "$images/$file"; garbage 4096 7; } >"$dir/$file" ;;
      cut) head -c $(($(wc -c <"$images/$file") / 2)) "$images/$file" >"$dir/$file" ;;
      folder) rm "$dir/$file" && mkdir "$dir/$file" ;;
      fifo) rm "$dir/$file" && mkfifo "$dir/$file" ;;
      device) rm "$dir/$file" && ln -s /dev/zero "$dir/$file" ;;
      bomb) bomb "$file" >"$dir/$file" ;;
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
    elif [ "$form" = bomb ] && ! grep -q "30000 × 30000 pixels" "$dir/err.txt"; then
      fail "$what: the line does not give the size"; cat "$dir/err.txt" >&2
    else
      echo "ok: $what: $(grep -F "$file" "$dir/err.txt")"
    fi
  done
done
[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
