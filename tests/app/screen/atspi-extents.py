#!/usr/bin/python3
"""Where a screen reader or magnifier is told the wizard's controls are, against the X server.

Usage: atspi-extents.py SUBJECT RATIO
SUBJECT is brevant-atspi-subject of one edition, started with QT_SCALE_FACTOR=RATIO. Run under
a11y-bus-run.sh. The window's place comes from the X server (xdotool); every extent AT-SPI
reports must be in the same screen pixels: the window where X has it, and each control at its
page position times the ratio. Exits 1 listing every fault found.
"""

import os
import subprocess
import sys
import tempfile

try:
    import pyatspi
except ImportError as missing:
    print("atspi-extents: %s; scripts/install-deps installs python3-pyatspi" % missing)
    sys.exit(77)

from importlib.machinery import SourceFileLoader

walk = SourceFileLoader(
    "atspi_walk", os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi-walk.py")
).load_module()

# Controls of the personal page, by the name a reader hears, with their place on the page in
# page pixels (the script's own coordinates).
PLACES = [
    ("Continue", {pyatspi.ROLE_PUSH_BUTTON}, (558, 405, 66, 46)),
    ("Mr.", {pyatspi.ROLE_RADIO_BUTTON}, (140, 95, 11, 11)),
    ("First name", {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY}, None),
]
SLACK = 2


def x_window(pid):
    """The wizard's window as the X server has it: x, y, width, height."""
    ids = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "."],
        capture_output=True, text=True,
    ).stdout.split()
    best = None
    for wid in ids:
        shell = subprocess.run(
            ["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True, text=True
        ).stdout
        values = dict(line.split("=", 1) for line in shell.split() if "=" in line)
        box = tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        if best is None or box[2] * box[3] > best[2] * best[3]:
            best = box
    return best


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (box.x, box.y, box.width, box.height)


def close(a, b):
    return all(abs(p - q) <= SLACK for p, q in zip(a, b))


def main():
    program, ratio = sys.argv[1], float(sys.argv[2])
    with tempfile.TemporaryDirectory() as home:
        subject = walk.Subject(program, home)
        try:
            app = walk.find_application(subject.process.pid)
            subject.ask("page 1")
            window = x_window(subject.process.pid)
            if window is None:
                walk.fault("no window of the wizard on the X server")
                return 1
            print("X window %s" % (window,), flush=True)
            frame = app.getChildAtIndex(0)
            told = extents(frame)
            print("AT-SPI window %s" % (told,), flush=True)
            if not close(told, window):
                walk.fault("the window is told at %s, X has it at %s" % (told, window))
            for name, roles, place in PLACES:
                node = walk.find_named(app, name, roles)
                if node is None:
                    walk.fault("no %s on the personal page" % name)
                    continue
                told = extents(node)
                print("AT-SPI %s %s" % (name, told), flush=True)
                inside = (
                    told[0] >= window[0] - SLACK
                    and told[1] >= window[1] - SLACK
                    and told[0] + told[2] <= window[0] + window[2] + SLACK
                    and told[1] + told[3] <= window[1] + window[3] + SLACK
                )
                if not inside:
                    walk.fault("%s is told at %s, outside the window %s" % (name, told, window))
                if place is None:
                    continue
                expected = (
                    window[0] + round(place[0] * ratio),
                    window[1] + round(place[1] * ratio),
                    round(place[2] * ratio),
                    round(place[3] * ratio),
                )
                if not close(told, expected):
                    walk.fault("%s is told at %s, shown at %s" % (name, told, expected))
        finally:
            subject.stop()
    if walk.faults:
        print("%d fault(s)" % len(walk.faults))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
