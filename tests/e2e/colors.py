"""Colour checks on screenshots for the demonstration run.

  colors.py count FILE X0 Y0 X1 Y1 R,G,B [R,G,B ...]
      prints, for each colour, how many pixels of the box [X0, X1) x [Y0, Y1)
      have exactly that colour, separated by spaces;
  colors.py same FILE1 FILE2 X0 Y0 X1 Y1
      prints 1 when both screenshots are equal in that box, else 0."""
import subprocess
import sys


def crop(path, x0, y0, x1, y1):
    ppm = subprocess.run(["convert", path, "-crop", f"{x1 - x0}x{y1 - y0}+{x0}+{y0}", "+repage", "-depth", "8",
                          "ppm:-"], check=True, capture_output=True).stdout
    # P6 header: magic, width, height, maxval, each followed by whitespace.
    fields, pos = [], 0
    while len(fields) < 4:
        while ppm[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not ppm[pos:pos + 1].isspace():
            pos += 1
        fields.append(ppm[start:pos])
    return ppm[pos + 1:]


def main():
    mode = sys.argv[1]
    if mode == "count":
        path = sys.argv[2]
        x0, y0, x1, y1 = (int(v) for v in sys.argv[3:7])
        data = crop(path, x0, y0, x1, y1)
        pixels = {}
        for i in range(0, len(data), 3):
            key = bytes(data[i:i + 3])
            pixels[key] = pixels.get(key, 0) + 1
        wanted = [bytes(int(c) for c in spec.split(",")) for spec in sys.argv[7:]]
        print(" ".join(str(pixels.get(w, 0)) for w in wanted))
    elif mode == "same":
        a, b = sys.argv[2], sys.argv[3]
        box = [int(v) for v in sys.argv[4:8]]
        print(1 if crop(a, *box) == crop(b, *box) else 0)


main()
