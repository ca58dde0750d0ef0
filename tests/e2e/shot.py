"""Pixel checks on a screenshot: `shot.py FILE pixel X Y` prints "R G B";
`shot.py FILE ink X0 Y0 X1 Y1` prints the smallest x in the box whose pixel
is dark (all channels < 80), or -1."""
import subprocess
import sys


def load(path, x0, y0, w, h):
    ppm = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x0}+{y0}", "+repage", "-depth", "8", "ppm:-"],
                         check=True, capture_output=True).stdout
    # P6 header: magic, width, height, maxval, each separated by whitespace.
    fields, pos = [], 0
    while len(fields) < 4:
        while ppm[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not ppm[pos:pos + 1].isspace():
            pos += 1
        fields.append(ppm[start:pos])
    width, height = int(fields[1]), int(fields[2])
    return width, height, ppm[pos + 1:]


def main():
    path, mode = sys.argv[1], sys.argv[2]
    nums = [int(v) for v in sys.argv[3:]]
    if mode == "pixel":
        _, _, data = load(path, nums[0], nums[1], 1, 1)
        print(data[0], data[1], data[2])
    elif mode == "ink":
        x0, y0, x1, y1 = nums
        w, h, data = load(path, x0, y0, x1 - x0, y1 - y0)
        best = -1
        for y in range(h):
            for x in range(w):
                r, g, b = data[(y * w + x) * 3:(y * w + x) * 3 + 3]
                if r < 80 and g < 80 and b < 80:
                    if best < 0 or x < best:
                        best = x
                    break
        print(best + x0 if best >= 0 else -1)


if __name__ == "__main__":
    main()
