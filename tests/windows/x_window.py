#!/usr/bin/python3
"""Plays the start of a game in the real window of pelmark.exe (under wine, on an X server), with
real X input events (XTEST, through xdotool) and the window's own pixels:

  x_window.py play|tap WINDOW PLAYFIELD.png

waits for the title to be drawn, presses the left button on the start button and (play) holds it
until the title starts fading out, or (tap) lets it go at once, as a touchpad's tap sends a click, waits until the window shows the play field (most of its pixels close to
PLAYFIELD.png, a picture of the play field taken by the Linux headless runner), and then until the
play field moves (two pictures of it differ). Every wait is for a condition, with a generous limit
for loaded machines."""
import os
import pathlib
import subprocess
import sys
import time

import numpy as np
from PIL import Image

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "smoke"))
from xshot import grab  # noqa: E402  (the window's pixels, read from the X server)

GAME_W, GAME_H = 480, 640
START_BUTTON = (240, 440)


class Window:
    def __init__(self, window):
        self.window = window
        self.last_size = (GAME_W, GAME_H)
        self.last_picture = None

    def size(self):
        return self.last_size

    def pixels(self):
        """The window's pixels as an RGB array scaled to the game's 480x640; None while it cannot be read."""
        picture = grab(self.window)
        if picture is None:
            return None
        self.last_size = picture.size
        self.last_picture = picture
        if picture.size != (GAME_W, GAME_H):
            picture = picture.resize((GAME_W, GAME_H))
        return np.asarray(picture, dtype=np.int16)


def close_fraction(a, b, tolerance=24):
    return float(np.mean(np.all(np.abs(a - b) <= tolerance, axis=2)))


def wait_for(what, test, limit, win=None):
    end = time.monotonic() + limit
    focused = time.monotonic()
    while time.monotonic() < end:
        result = test()
        if result is not None:
            return result
        if win is not None and time.monotonic() - focused > 2:
            # The game stands still while it has no keyboard focus, and without a window manager
            # nothing gives the focus back if wine moves it: the test does, as a player would click.
            subprocess.run(["xdotool", "windowfocus", str(win.window)], check=False)
            focused = time.monotonic()
        time.sleep(0.05)
    if win is not None and win.last_picture is not None and os.environ.get("PELMARK_X_WINDOW_LAST"):
        win.last_picture.save(os.environ["PELMARK_X_WINDOW_LAST"])
        print(f"x_window: the window's last picture is in {os.environ['PELMARK_X_WINDOW_LAST']}")
    sys.exit(f"x_window: gave up after {limit} s waiting for {what}")


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def play(window_id, playfield_path, tap=False):
    win = Window(window_id)
    playfield = np.asarray(Image.open(playfield_path).convert("RGB"), dtype=np.int16)

    def drawn():
        p = win.pixels()
        return p if p is not None and p.max() > 40 else None

    first = wait_for("the title to be drawn", drawn, 180, win)
    # The title fades in over its first frames; the press waits until it has, so that what follows
    # the press is known for the fade-out it starts and not the end of the fade-in.
    looks = [first]

    def settled():
        p = drawn()
        if p is None:
            return None
        looks.append(p)
        return p if close_fraction(looks[-2], p) > 0.95 else None

    title = wait_for("the title to settle", settled, 180, win)
    print(f"x_window: title drawn; {close_fraction(title, playfield):.0%} of it like the play field")
    w, h = win.size()
    x, y = START_BUTTON[0] * w // GAME_W, START_BUTTON[1] * h // GAME_H
    xdotool("windowfocus", "--sync", str(window_id))
    xdotool("mousemove", "--window", str(window_id), str(x), str(y))
    if tap:
        xdotool("click", "1")  # press and release back to back, both before the game's next pass
    else:
        xdotool("mousedown", "1")

    def fading():
        p = win.pixels()
        # The title fades to black once the press is taken.
        return p if p is not None and p.mean() < 0.7 * title.mean() else None

    try:
        wait_for("the title to fade out after the press", fading, 120, win)
    finally:
        if not tap:
            xdotool("mouseup", "1")
    print("x_window: the start button was taken")

    def on_playfield():
        p = win.pixels()
        return p if p is not None and close_fraction(p, playfield) > 0.6 else None

    first = wait_for("the play field", on_playfield, 180, win)
    print(f"x_window: play field shown ({close_fraction(first, playfield):.0%} like the Linux picture)")

    def moved():
        p = on_playfield()
        return p if p is not None and close_fraction(p, first, tolerance=0) < 0.999 else None

    wait_for("the play field to move", moved, 120, win)
    print("x_window: the play field moves")


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("play", "tap"):
        sys.exit(__doc__)
    play(int(sys.argv[2]), sys.argv[3], tap=sys.argv[1] == "tap")


if __name__ == "__main__":
    main()
