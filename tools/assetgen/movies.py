"""The two movies (animated GIF, 480 x 640): a shared global palette, and every
frame after the first stores only the pixels that changed (the others use the
transparent index; disposal 1 keeps the previous picture under them).

A pixel whose colour moved by no more than KEEP_WITHIN in every channel since it
was last stored counts as unchanged: the picture on show is then never further
than that from the one drawn, and the files are far smaller (the underwater loop
2.6 times), which a phone's network feels. No rule of the game reads a movie's
pixels; its size, frame count and timings stay as they are. gifwrite.py stores each
frame as the rectangle that changed, coding its kept pixels either way they show the same."""

import math

import numpy as np
from PIL import Image

import gifwrite
from common import WATER_DEEP, WATER_LIGHT, grid

W, H = 480, 640
TRANSPARENT = 255
KEEP_WITHIN = 8  # of 255, per channel


def _palette(frames):
    """255 colours by median cut over a strip of sample frames; index 255 stays free."""
    step = max(1, len(frames) // 8)
    sample = np.concatenate([f[::2, ::2] for f in frames[::step]], axis=0)
    img = Image.fromarray(sample, "RGB").quantize(colors=255, method=Image.Quantize.MEDIANCUT,
                                                   dither=Image.Dither.NONE)
    pal = img.getpalette()[:255 * 3]
    pal += [0, 0, 0] * (256 - len(pal) // 3)
    ref = Image.new("P", (1, 1))
    ref.putpalette(pal)
    return ref


def gif_bytes(frames, delays):
    """frames: list of H x W x 3 uint8 arrays; delays in 1/100 s."""
    ref = _palette(frames)
    pal = np.array(ref.getpalette()[:256 * 3], dtype=np.int64).reshape(256, 3)
    pictures, shown = [], None
    for f in frames:
        q = Image.fromarray(f, "RGB").quantize(palette=ref, dither=Image.Dither.NONE)
        idx = np.asarray(q).copy()
        idx[idx == TRANSPARENT] = 0  # never produced (the palette has 255 colours)
        if shown is not None:
            keep = np.abs(pal[idx] - pal[shown]).max(axis=2) <= KEEP_WITHIN
            shown = np.where(keep, shown, idx)
        else:
            shown = idx
        pictures.append(shown)
    return gifwrite.animated(pictures, pal, delays, TRANSPARENT)


def _to8(rgb):
    return np.clip(np.round(rgb), 0, 255).astype(np.uint8)


# ---------------------------------------------------------------- movie 1

M1_FRAMES = 48
M1_DELAY = 10  # 1/100 s: 6 game frames per picture, a 4.8 s loop


def underwater(i, n=M1_FRAMES):
    """A calm underwater scene at phase i/n; everything moves periodically."""
    ph = 2 * math.pi * i / n
    x, y = grid(W, H)
    top = np.array(WATER_LIGHT, dtype=np.float64)
    bot = np.array(WATER_DEEP, dtype=np.float64)
    t = (y / H)[..., None]
    col = top + (bot - top) * t ** 0.8
    light = np.zeros((H, W))
    for k, (x0, slope, wid, amp, sp) in enumerate([(70, 0.28, 26, 14, 1), (190, 0.2, 40, 10, 1),
                                                  (300, 0.12, 22, 16, 2), (410, 0.06, 34, 12, 1)]):
        xc = x0 + amp * math.sin(ph * sp + k * 1.7)
        d = np.abs((x - xc) - y * slope) - wid * (0.5 + y / H)
        beam = np.clip(0.5 - d / 22.0, 0, 1) * np.clip(1 - y / 560, 0, 1)
        light += beam * (0.18 + 0.06 * math.sin(ph + k * 2.1))
    # shimmering caustics near the surface
    c = (np.sin(x / 23.0 + np.sin(y / 17.0 + ph) * 1.5 + ph)
         * np.sin(y / 19.0 + np.sin(x / 29.0 - ph) * 1.5 - ph))
    light += np.clip(c - 0.6, 0, 1) * 0.9 * np.clip(1 - y / 200, 0, 1)
    col = col + (255 - col) * np.clip(light, 0, 1)[..., None]
    # swaying weed silhouettes along the bottom
    for k, (bx, hgt) in enumerate([(40, 150), (95, 90), (380, 170), (440, 110), (250, 70)]):
        sway = 10 * np.sin(ph + k) * ((H - y) / hgt) ** 2
        d = np.abs(x - bx - sway) - 9 * np.clip((H - y) / hgt, 0, 1) ** 0.3 * (1 - (H - y) / hgt)
        d = np.where(y > H - hgt, d, 99)
        a = np.clip(0.5 - d, 0, 1)[..., None] * 0.55
        col = col * (1 - a) + np.array((10, 70, 110)) * a
    # rising bubbles: every bubble rises a whole number of screen heights per loop
    rng = np.random.RandomState(101)
    for b in range(26):
        bx0 = rng.uniform(10, 470)
        by0 = rng.uniform(0, H + 40)
        r = rng.uniform(2.5, 8.0)
        laps = 1 if r < 5 else 2
        yy = (by0 - (H + 40) * laps * i / n) % (H + 40) - 20
        xx = bx0 + 6 * math.sin(ph * 2 + b)
        x0, x1 = int(max(xx - r - 2, 0)), int(min(xx + r + 3, W))
        y0, y1 = int(max(yy - r - 2, 0)), int(min(yy + r + 3, H))
        if x1 <= x0 or y1 <= y0:
            continue
        sx, sy = grid(x1 - x0, y1 - y0, xx - x0, yy - y0)
        rr = np.hypot(sx, sy)
        ring = np.clip(0.5 - (np.abs(rr - r) - 0.8), 0, 1) * 0.8
        spot = np.clip(0.5 - (np.hypot(sx + r * 0.35, sy + r * 0.35) - r * 0.3), 0, 1) * 0.9
        a = np.maximum(ring, spot)[..., None]
        sub = col[y0:y1, x0:x1]
        sub[...] = sub * (1 - a) + 255 * a
    return _to8(col)


def movie1():
    frames = [underwater(i) for i in range(M1_FRAMES)]
    return gif_bytes(frames, [M1_DELAY] * M1_FRAMES)


# ---------------------------------------------------------------- movie 2

# Three celebrations, one per mission clear. The game shows 52 frames at 60 fps
# (86.7 / 100 s) per clear, so the parts last 87, 86 and 87 hundredths: 16 pictures
# of 5/100 s (3 game frames each) and a last held picture of 7 or 6.
M2_PARTS = [[5] * 16 + [7], [5] * 16 + [6], [5] * 16 + [7]]
M2_THEMES = [((255, 214, 60), (255, 150, 30)), ((120, 220, 255), (40, 130, 240)),
             ((255, 140, 200), (170, 90, 255))]


def celebration(part, j, n=17):
    t = j / (n - 1)
    x, y = grid(W, H, W / 2, H / 2)
    a = np.arctan2(y, x)
    r = np.hypot(x, y)
    c1, c2 = (np.array(c, dtype=np.float64) for c in M2_THEMES[part])
    # spinning sunburst
    spokes = 0.5 + 0.5 * np.sign(np.sin(12 * a + 2.2 * t + part))
    col = c2[None, None, :] * (1 - spokes[..., None]) + c1[None, None, :] * spokes[..., None]
    col = col * (0.75 + 0.25 * np.clip(1 - r / 500, 0, 1))[..., None]
    # expanding bright rings
    for k in range(3):
        rad = ((t + k / 3) % 1) * 420
        ring = np.clip(1 - np.abs(r - rad) / 10, 0, 1) * (1 - (t + k / 3) % 1)
        col = col + (255 - col) * ring[..., None] * 0.8
    # a big glossy drop in the middle bouncing with the beat
    s = 1 + 0.12 * math.sin(2 * math.pi * t * 2) * (1 - t)
    body = np.clip(0.5 - (r - 90 * s), 0, 1)[..., None]
    dcol = np.array([(196, 26, 48), (38, 150, 240), (255, 255, 255)][part], dtype=np.float64)
    shade = np.clip(1 - r / (90 * s), 0, 1) ** 0.5
    inner = dcol[None, None, :] * (0.6 + 0.4 * shade[..., None])
    col = col * (1 - body) + inner * body
    hl = np.clip(0.5 - (np.hypot(x + 32 * s, (y + 36 * s) / 0.6) - 26 * s), 0, 1)[..., None]
    col = col + (255 - col) * hl * 0.8
    # confetti droplets flying out from the centre
    rng = np.random.RandomState(200 + part)
    for k in range(40):
        ang = rng.uniform(0, 2 * math.pi)
        sp = rng.uniform(200, 420)
        dist = 60 + sp * (t * 1.1)
        cx, cy = dist * math.cos(ang), dist * math.sin(ang) + 120 * t * t
        rad = rng.uniform(6, 12)
        hue = [(255, 255, 255), (196, 26, 48), (38, 150, 240), (255, 230, 60)][k % 4]
        px, py = cx + W / 2, cy + H / 2
        x0, x1 = int(max(px - rad - 2, 0)), int(min(px + rad + 3, W))
        y0, y1 = int(max(py - rad - 2, 0)), int(min(py + rad + 3, H))
        if x1 <= x0 or y1 <= y0:
            continue
        m = np.clip(0.5 - (np.hypot(x[y0:y1, x0:x1] - cx, y[y0:y1, x0:x1] - cy) - rad),
                    0, 1)[..., None]
        sub = col[y0:y1, x0:x1]
        sub[...] = sub * (1 - m) + np.array(hue, dtype=np.float64) * m
    return _to8(col)


def movie2():
    frames, delays = [], []
    for part, ds in enumerate(M2_PARTS):
        for j, d in enumerate(ds):
            frames.append(celebration(part, j, len(ds)))
            delays.append(d)
    return gif_bytes(frames, delays)


def all_movies():
    return {"pic/movie1.gif": movie1, "pic/movie2.gif": movie2}
