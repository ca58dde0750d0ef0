"""Colour checks on screenshots for the demonstration run.

  colors.py count FILE X0 Y0 X1 Y1 R,G,B [R,G,B ...]
      prints, for each colour, how many pixels of the box [X0, X1) x [Y0, Y1)
      have exactly that colour, separated by spaces;
  colors.py same FILE1 FILE2 X0 Y0 X1 Y1
      prints 1 when both screenshots are equal in that box, else 0."""
import sys

from shot import load


def crop(path, x0, y0, x1, y1):
    return load(path, x0, y0, x1 - x0, y1 - y0)[2]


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
