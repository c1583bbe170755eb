#!/usr/bin/python3
"""Plays the start of a game in the real window of pelmark.exe (under wine, on an X server), with
real X input events (XTEST, through xdotool) and the window's own pixels:

  x_window.py play WINDOW PLAYFIELD.png

waits for the title to be drawn, presses the left button on the start button and holds it until the
title starts fading out, waits until the window shows the play field (most of its pixels close to
PLAYFIELD.png, a picture of the play field taken by the Linux headless runner), and then until the
play field moves (two pictures of it differ). Every wait is for a condition, with a generous limit
for loaded machines."""
import ctypes
import ctypes.util
import subprocess
import sys
import time

import numpy as np
from PIL import Image

GAME_W, GAME_H = 480, 640
START_BUTTON = (240, 440)


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("pad", ctypes.c_char * 256)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Window:
    def __init__(self, window):
        self.window = window
        x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        x11.XGetImage.restype = ctypes.POINTER(XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XDestroyImage = None  # a macro in Xlib; the image is freed with XFree below
        x11.XFree.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("x_window: cannot open the display")

    def size(self):
        attrs = XWindowAttributes()
        if not self.x11.XGetWindowAttributes(self.display, self.window, ctypes.byref(attrs)):
            sys.exit("x_window: the window is gone")
        return attrs.width, attrs.height

    def pixels(self):
        """The window's pixels as an RGB array scaled to the game's 480x640."""
        w, h = self.size()
        image = self.x11.XGetImage(self.display, self.window, 0, 0, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return None
        img = image.contents
        if img.bits_per_pixel != 32:
            sys.exit(f"x_window: {img.bits_per_pixel} bits per pixel; run the X server at depth 24")
        raw = ctypes.string_at(img.data, img.bytes_per_line * img.height)
        self.x11.XFree(image)
        bgrx = np.frombuffer(raw, dtype=np.uint8).reshape(h, img.bytes_per_line // 4, 4)[:, :w]
        rgb = Image.fromarray(np.ascontiguousarray(bgrx[:, :, 2::-1]), "RGB")
        if (w, h) != (GAME_W, GAME_H):
            rgb = rgb.resize((GAME_W, GAME_H))
        return np.asarray(rgb, dtype=np.int16)


def close_fraction(a, b, tolerance=24):
    return float(np.mean(np.all(np.abs(a - b) <= tolerance, axis=2)))


def wait_for(what, test, limit):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        result = test()
        if result is not None:
            return result
        time.sleep(0.05)
    sys.exit(f"x_window: gave up after {limit} s waiting for {what}")


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def play(window_id, playfield_path):
    win = Window(window_id)
    playfield = np.asarray(Image.open(playfield_path).convert("RGB"), dtype=np.int16)

    def drawn():
        p = win.pixels()
        return p if p is not None and p.max() > 40 else None

    title = wait_for("the title to be drawn", drawn, 180)
    print(f"x_window: title drawn; {close_fraction(title, playfield):.0%} of it like the play field")
    w, h = win.size()
    x, y = START_BUTTON[0] * w // GAME_W, START_BUTTON[1] * h // GAME_H
    xdotool("windowfocus", "--sync", str(window_id))
    xdotool("mousemove", "--window", str(window_id), str(x), str(y))
    xdotool("mousedown", "1")

    def fading():
        p = win.pixels()
        return p if p is not None and close_fraction(p, title) < 0.7 else None

    try:
        wait_for("the title to fade out after the press", fading, 120)
    finally:
        xdotool("mouseup", "1")
    print("x_window: the start button was taken")

    def on_playfield():
        p = win.pixels()
        return p if p is not None and close_fraction(p, playfield) > 0.6 else None

    first = wait_for("the play field", on_playfield, 180)
    print(f"x_window: play field shown ({close_fraction(first, playfield):.0%} like the Linux picture)")

    def moved():
        p = on_playfield()
        return p if p is not None and close_fraction(p, first, tolerance=0) < 0.999 else None

    wait_for("the play field to move", moved, 120)
    print("x_window: the play field moves")


def main():
    if len(sys.argv) != 4 or sys.argv[1] != "play":
        sys.exit(__doc__)
    play(int(sys.argv[2]), sys.argv[3])


if __name__ == "__main__":
    main()
