"""Seeded random clicks and short drags over the program's window, printed
as xdotool command chains, one chain (a batch of actions) per line:

    fuzz_plan.py WINDOW_ID WIDTH HEIGHT SEED ACTIONS BATCH

Every point the pointer is sent to lies outside the menu's Exit button
(design (750, 900), size (400, 80), times the scale, widened by a margin):
the screens act on presses at the pointer's position when they read their
events, which may be after the pointer has moved on, so no position the
pointer takes may be inside it. Three actions in ten aim at a button place
of one of the four screens (so that every screen is reached often), the
rest fall anywhere; one in five is a short drag with the left button."""
import random
import sys

DESIGN_WIDTH = 1920
MARGIN = 4  # pixels around the Exit button that are avoided too

# Centres of button places (design coordinates) on the four screens, Exit
# excepted. The demonstration's Back is aimed at its right part, outside
# the Exit rectangle that it overlaps.
TARGETS = [
    (950, 640), (950, 740), (950, 840), (1795, 935),          # menu: screens, RUS/ENG
    (785, 955), (1185, 955), (1500, 960), (1795, 955),        # theory: <, >, Back, RUS/ENG
    (1450, 940), (1795, 935),                                 # authors: Back, RUS/ENG
    (1125, 835), (1425, 835), (1200, 935), (1425, 935),       # demonstration buttons
    (1725, 55), (1725, 155), (1725, 255), (1725, 355), (1725, 455),  # demonstration sliders
    (1725, 555), (1725, 655), (1725, 755), (1725, 855), (1725, 955),
]


def main():
    wid, width, height, seed, actions, batch = sys.argv[1:7]
    width, height, actions, batch = int(width), int(height), int(actions), int(batch)
    scale = width / DESIGN_WIDTH
    exit_box = (int(750 * scale) - MARGIN, int(900 * scale) - MARGIN,
                int(1150 * scale) + MARGIN, int(980 * scale) + MARGIN)
    rng = random.Random(int(seed))

    def safe(x, y):
        x0, y0, x1, y1 = exit_box
        return 0 <= x < width and 0 <= y < height and not (x0 <= x < x1 and y0 <= y < y1)

    def point():
        while True:
            if rng.random() < 0.3:
                tx, ty = rng.choice(TARGETS)
                x = int(tx * scale) + rng.randint(-10, 10)
                y = int(ty * scale) + rng.randint(-6, 6)
            else:
                x, y = rng.randrange(width), rng.randrange(height)
            if safe(x, y):
                return x, y

    def move(x, y):
        return ["mousemove", "--window", wid, str(x), str(y)]

    chain = []
    for i in range(actions):
        x, y = point()
        if rng.random() < 0.2:  # a short drag
            while True:
                x2, y2 = x + rng.randint(-80, 80), y + rng.randint(-12, 12)
                if safe(x2, y2):
                    break
            chain += move(x, y) + ["mousedown", "1"] + move(x2, y2) + ["mouseup", "1"]
        else:
            button = "1" if rng.random() < 0.9 else rng.choice(["2", "3"])
            chain += move(x, y) + ["click", button]
        chain += ["sleep", "0.02"]
        if (i + 1) % batch == 0 or i + 1 == actions:
            print(" ".join(chain))
            chain = []


main()
