"""Compares the CSV outputs of two dipole-sim runs of one set-up and seed:
`compare_csv.py A B REL STEPS`. The headers and the number of lines must
agree, and each field of the first STEPS steps must be the same text, or
numbers whose difference is at most REL times the larger magnitude, or both
nan. Prints how far the runs are identical and the largest relative
difference within STEPS and over the whole run; status 1 on a mismatch."""
import math
import sys


def relative(x, y):
    if x == y:
        return 0.0
    fx, fy = float(x), float(y)
    if math.isnan(fx) and math.isnan(fy):
        return 0.0
    return abs(fx - fy) / max(abs(fx), abs(fy))


def main():
    a_path, b_path, rel, steps = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4])
    a = open(a_path).read().replace("\r\n", "\n").splitlines()
    b = open(b_path).read().replace("\r\n", "\n").splitlines()
    if not a or a[0] != b[0] or len(a) != len(b):
        print(f"headers or line counts differ: {len(a)} lines against {len(b)}")
        return 1
    identical, within, overall = None, 0.0, 0.0
    for step, (x_line, y_line) in enumerate(zip(a[1:], b[1:]), 1):
        if identical is None and x_line != y_line:
            identical = step - 1
        xs, ys = x_line.split(","), y_line.split(",")
        if len(xs) != len(ys):
            print(f"step {step}: {len(xs)} fields against {len(ys)}")
            return 1
        worst = max((relative(x, y) for x, y in zip(xs, ys)), default=0.0)
        overall = max(overall, worst)
        if step <= steps:
            within = max(within, worst)
            if not worst <= rel:
                print(f"step {step}: {x_line} against {y_line} (relative {worst:.3g} > {rel:g})")
                return 1
    if identical is None:
        print(f"identical ({len(a) - 1} steps)")
    else:
        print(f"identical through step {identical}; largest relative difference {within:.3g} "
              f"through step {steps}, {overall:.3g} over all {len(a) - 1} steps")
    return 0


if __name__ == "__main__":
    sys.exit(main())
