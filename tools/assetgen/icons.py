"""Application icons for packaging: a red drop on a round water badge."""

import numpy as np
from PIL import Image

from common import WATER_DEEP, WATER_LIGHT, WHITE, canvas, cover, grid, over, paint, png_bytes, \
    to_image, vgradient
from pictures import drop_layer

SIZES = (16, 32, 48, 64, 128, 256)


def icon_master():
    n = 256
    out = canvas(n, n)
    x, y = grid(n, n, n / 2, n / 2)
    r = np.hypot(x, y)
    paint(out, vgradient(n, n, WATER_LIGHT, WATER_DEEP, 8, 248), cover(r - 120))
    paint(out, WHITE, cover(np.abs(r - 114) - 2.5) * 0.8)
    over(out, drop_layer(0, 0.0, size=n, body=78.0), 0, -4)
    return to_image(out)


def icon(size):
    img = icon_master()
    if size != 256:
        img = img.resize((size, size), Image.LANCZOS)
    return png_bytes(img)


def all_icons():
    return {"icons/hicolor/%dx%d/apps/pelmark.png" % (s, s): (lambda s=s: icon(s))
            for s in SIZES}
