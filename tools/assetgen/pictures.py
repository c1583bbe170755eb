"""Still pictures of the game (PNG with alpha)."""

import math

import numpy as np

from common import (BLUE, INK, RED, WATER_DEEP, WATER_LIGHT, WATER_MID, WHITE, YELLOW,
                    canvas, cover, crop_to, grid, lettering, over, over_centred, paint,
                    png_bytes, to_image, trim, vgradient, text_mask)

TILE = 160


# ---------------------------------------------------------------- drops

def drop_layer(color, phase, size=TILE, body=40.0):
    """A glossy drop of radius `body` centred in a size x size tile.

    Red drops are dark with a pointed tip on top; blue drops are light, round and
    carry a bright ring inside their rim. phase in [0, 1) wobbles the outline and
    is periodic, so 25 evenly spaced phases make a seamless loop."""
    red = color == 0
    base = np.array(RED if red else BLUE, dtype=np.float64)
    x, y = grid(size, size, size / 2, size / 2 + (4.0 if red else 0.0) * body / 40)
    r = np.hypot(x, y)
    ang = np.arctan2(x, -y)  # 0 points up
    w = 2 * math.pi * phase
    wob = (1 + 0.045 * math.sin(w) * np.cos(2 * ang)
           + 0.025 * math.sin(2 * w + 1.0) * np.cos(3 * ang)
           + 0.02 * math.cos(w) * np.cos(ang))
    rb = body * wob
    if red:
        up = np.clip(np.cos(ang), 0, 1)
        rb = rb * (1 + 0.42 * up ** 10 + 0.08 * up ** 2)
    sdf = (r - rb)
    out = canvas(size, size)
    # soft shadow below
    sh = cover(np.hypot(x / 1.25, (y - body * 0.95) / 0.35) - body * 0.85, soft=body * 0.25)
    paint(out, (0, 40, 90), sh * 0.18)
    body_a = cover(sdf, soft=max(body / 40, 0.6))
    rr = np.clip(r / np.maximum(rb, 1e-6), 0, 1)
    # Lit from the upper left: a dome with a darker edge.
    nz = np.sqrt(np.clip(1 - rr ** 2, 0, 1))
    nx = np.where(r > 0, x / np.maximum(r, 1e-6), 0) * rr
    ny = np.where(r > 0, y / np.maximum(r, 1e-6), 0) * rr
    light = np.clip(-0.45 * nx - 0.55 * ny + 0.70 * nz, 0, 1)
    shade = 0.62 + 0.48 * light
    col = base[None, None, :] * shade[..., None]
    # light bouncing up inside the bottom of the drop
    glow = np.clip(1 - np.hypot(x / (body * 0.75), (y - body * 0.55) / (body * 0.3)), 0, 1)
    col = col + (np.array(WHITE) - col) * (glow[..., None] * (0.35 if not red else 0.22))
    col = np.clip(col, 0, 255)
    paint(out, col, body_a)
    # dark rim so the drop stands out on any water
    rim = body_a * np.clip((rr - 0.86) / 0.14, 0, 1)
    dark = base * 0.35
    paint(out, dark, rim * 0.85)
    if not red:
        ring = cover(np.abs(r - rb * 0.78) - body * 0.035, soft=max(body / 40, 0.6))
        paint(out, WHITE, ring * body_a * 0.75)
    # highlights
    hx, hy = x + body * 0.38, y + body * 0.42
    hl = cover(np.hypot(hx / 1.0, hy / 0.62) - body * 0.24, soft=max(body / 40, 0.6))
    paint(out, WHITE, hl * body_a * 0.85)
    dot = cover(np.hypot(x + body * 0.05, y + body * 0.62) - body * 0.07,
                soft=max(body / 40, 0.6))
    paint(out, WHITE, dot * body_a * 0.7)
    return out


def drop_sheet(color):
    sheet = canvas(5 * TILE, 5 * TILE)
    for i in range(25):
        over(sheet, drop_layer(color, i / 25.0), (i % 5) * TILE, (i // 5) * TILE)
    return png_bytes(to_image(sheet))


def splash_layer(color, f):
    """Frame f of 14 of a splash: a ring of droplets and a crown flying out, fading."""
    base = np.array(RED if color == 0 else BLUE, dtype=np.float64)
    light = base + (255 - base) * 0.45
    t = f / 13.0
    fade = (1 - t) ** 1.3
    out = canvas(TILE, TILE)
    x, y = grid(TILE, TILE, TILE / 2, TILE / 2)
    r = np.hypot(x, y)
    # expanding ring
    rad = 18 + 56 * (1 - (1 - t) ** 2)
    thick = 9 * (1 - t) + 1.5
    ring = cover(np.abs(r - rad) - thick / 2)
    paint(out, light, ring * fade * 0.8)
    # inner flash at the start
    if f < 4:
        paint(out, WHITE, cover(r - (30 - 6 * f)) * (1 - f / 4) * 0.8)
    # droplets thrown out on fixed directions
    rng = np.random.RandomState(7 + color)
    for k in range(12):
        a = 2 * math.pi * k / 12 + rng.uniform(-0.2, 0.2)
        speed = rng.uniform(0.75, 1.0)
        d = (14 + 62 * speed * (1 - (1 - t) ** 1.6))
        sz = (7.5 - 5 * t) * rng.uniform(0.7, 1.1)
        cx, cy = d * math.cos(a), d * math.sin(a) + 10 * t * t
        blob = cover(np.hypot(x - cx, y - cy) - sz)
        paint(out, base, blob * fade)
        paint(out, WHITE, cover(np.hypot(x - cx + sz * 0.3, y - cy + sz * 0.3) - sz * 0.3)
              * fade * 0.8)
    return out


def splash_sheet(color):
    sheet = canvas(7 * TILE, 2 * TILE)
    for f in range(14):
        over(sheet, splash_layer(color, f), (f % 7) * TILE, (f // 7) * TILE)
    return png_bytes(to_image(sheet))


def player():
    out = canvas(32, 32)
    x, y = grid(32, 32, 16, 16)
    r = np.hypot(x, y)
    paint(out, (10, 20, 40), cover(r - 15.5))
    paint(out, (70, 90, 130), cover(np.hypot(x + 5, y + 5) - 4.5) * 0.9)
    return png_bytes(to_image(out))


def numbers():
    out = canvas(27, 370)
    for d in range(10):
        fill, edge = text_mask(str(d), 32, stroke=3, pad=6)
        h, w = fill.shape
        glyph = canvas(w, h)
        paint(glyph, INK, edge)
        paint(glyph, vgradient(h, w, WHITE, (210, 240, 255), 6, h - 6), fill)
        over_centred(out, crop_to(trim(glyph, 0), 27, 37), 13.5, 37 * d + 18.5)
    return png_bytes(to_image(out))


# ---------------------------------------------------------------- backdrops

def bubbles(layer, rng, n, rmin, rmax, alpha=0.5, wrap=None):
    h, w = layer.shape[:2]
    for _ in range(n):
        cx, cy = rng.uniform(0, w), rng.uniform(0, h)
        rad = rng.uniform(rmin, rmax)
        offs = [(0, 0)] if wrap is None else [(dx, dy) for dx in (-w, 0, w) for dy in (-h, 0, h)]
        for dx, dy in offs:
            x0, x1 = int(max(cx + dx - rad - 3, 0)), int(min(cx + dx + rad + 3, w))
            y0, y1 = int(max(cy + dy - rad - 3, 0)), int(min(cy + dy + rad + 3, h))
            if x1 <= x0 or y1 <= y0:
                continue
            x, y = grid(x1 - x0, y1 - y0, cx + dx - x0, cy + dy - y0)
            r = np.hypot(x, y)
            sub = layer[y0:y1, x0:x1]
            paint(sub, WHITE, cover(np.abs(r - rad) - max(rad * 0.08, 0.6)) * alpha)
            paint(sub, WHITE, cover(np.hypot(x + rad * 0.4, y + rad * 0.4) - rad * 0.22) * alpha)
            paint(sub, WHITE, cover(r - rad) * alpha * 0.15)


def water_backdrop(w, h, seed, rays=True):
    out = canvas(w, h)
    paint(out, vgradient(h, w, WATER_LIGHT, WATER_DEEP), np.ones((h, w)))
    x, y = grid(w, h)
    if rays:
        for k, (x0, slope, wid) in enumerate([(60, 0.25, 30), (170, 0.18, 45), (300, 0.1, 26),
                                               (400, 0.05, 40)]):
            d = np.abs((x - x0) - y * slope) - wid * (0.6 + y / h)
            paint(out, WHITE, cover(d, soft=18) * 0.16 * np.clip(1 - y / h, 0, 1))
    rng = np.random.RandomState(seed)
    bubbles(out, rng, 28, 3, 14, alpha=0.45)
    return out


def back():
    out = water_backdrop(480, 640, 11)
    x, y = grid(480, 640)
    # gentle waves along the top
    wave = y - (40 + 8 * np.sin(x / 38.0))
    paint(out, WHITE, cover(np.abs(wave) - 3, soft=2) * 0.35)
    return png_bytes(to_image(out))


def frame():
    """Frame over the play field: thin side rails, a top rail and the clock panel.
    The field and the launcher strip (y 606..640) stay open."""
    out = canvas(480, 640)
    x, y = grid(480, 640)
    rail = np.minimum(np.minimum(x - 6, 474 - x), y - 6)
    ring = cover(rail)  # the rails are the band within 6 px of the edges; the field stays clear
    paint(out, vgradient(640, 480, (60, 160, 230), (20, 90, 180)), ring)
    paint(out, WHITE, cover(np.abs(rail + 1.2) - 0.7) * 0.7)
    # corner bubbles on the rails
    for cx, cy in ((6, 6), (474, 6)):
        paint(out, WATER_MID, cover(np.hypot(x - cx, y - cy) - 14))
        paint(out, WHITE, cover(np.abs(np.hypot(x - cx, y - cy) - 14) - 1.2))
    # clock panel: a rounded bubble plate behind the two digits at (105,30) and (135,29)
    px0, px1, py0, py1, rad = 18, 160, 4, 56, 20
    qx = np.maximum(np.maximum(px0 + rad - x, x - (px1 - rad)), 0)
    qy = np.maximum(np.maximum(py0 + rad - y, y - (py1 - rad)), 0)
    sd = np.hypot(qx, qy) - rad
    paint(out, (0, 40, 90), cover(sd - 3, soft=3) * 0.35)
    paint(out, INK, cover(sd))
    paint(out, vgradient(640, 480, (40, 120, 210), (14, 60, 130), 4, 56), cover(sd + 3))
    paint(out, WHITE, cover(np.abs(sd + 3) - 0.8) * 0.5)
    # digit wells
    for cx in (105, 135):
        well = np.maximum(np.abs(x - cx) - 11, np.abs(y - 29.5) - 17)
        paint(out, (8, 34, 80), cover(well - 2) * 0.8)
    label = trim(lettering("TIME", 15, WHITE, (200, 235, 255), stroke=2, shadow=False,
                           gloss=False), 0)
    over_centred(out, label, 52, 30)
    return png_bytes(to_image(out))


# ---------------------------------------------------------------- banners

def banner(text, size, top, bottom, width=470, sub=None, sub_size=None, outer=WHITE):
    main = trim(lettering(text, size, top, bottom, outer=outer))
    while main.shape[1] > width:  # shrink long words until they fit the screen
        size -= 2
        main = trim(lettering(text, size, top, bottom, outer=outer))
    parts = [main]
    if sub:
        parts.insert(0, trim(lettering(sub, sub_size, WHITE, (200, 235, 255), outer=None)))
    h = sum(p.shape[0] for p in parts) - 6 * (len(parts) - 1)
    w = max(p.shape[1] for p in parts)
    out = canvas(w, h)
    yy = 0
    for p in parts:
        over(out, p, (w - p.shape[1]) // 2, yy)
        yy += p.shape[0] - 6
    if w > width:
        raise ValueError("banner too wide: %s %d" % (sub, w))
    return out


def count_image(text):
    return png_bytes(to_image(banner(text, 170, (255, 250, 200), (255, 170, 30))))


def word_image(text, top, bottom, size=96):
    return png_bytes(to_image(banner(text, size, top, bottom)))


def mission(target):
    img = banner("MAKE A %d!" % target, 64, (255, 255, 255), (120, 210, 255),
                 sub="MISSION %d" % {30: 1, 70: 2, 100: 3}[target], sub_size=32)
    return png_bytes(to_image(img))


# ---------------------------------------------------------------- title

def title_back():
    """A seamless 170 x 170 water tile: soft waves and bubbles wrapping at the edges."""
    n = 170
    x, y = grid(n, n)
    k = 2 * math.pi / n
    v = (np.sin(k * 2 * (x + y)) * 0.5 + np.sin(k * (x - 2 * y) + 1.0) * 0.3
         + np.sin(k * 3 * x + 2.0) * 0.2)
    base = np.array((150, 215, 250), dtype=np.float64)
    light = np.array((215, 243, 255), dtype=np.float64)
    t = (v * 0.5 + 0.5)[..., None]
    out = canvas(n, n)
    paint(out, base + (light - base) * t, np.ones((n, n)))
    # caustic lines
    c = np.abs(np.sin(k * 3 * (x + 0.5 * np.sin(k * 2 * y) * 12)) *
               np.sin(k * 2 * (y + 0.5 * np.sin(k * 3 * x) * 12)))
    paint(out, WHITE, np.clip((0.12 - c) / 0.12, 0, 1) * 0.35)
    bubbles(out, np.random.RandomState(5), 9, 4, 12, alpha=0.55, wrap=True)
    return png_bytes(to_image(out))


def title_logo():
    img = lettering("Pelmark!", 88, (255, 255, 255), (110, 200, 255), outer=WHITE,
                    edge=(14, 64, 150))
    img = trim(img)
    h, w = img.shape[:2]
    out = canvas(w + 20, h + 40)
    over(out, img, 10, 30)
    # a red and a blue drop perched on the lettering
    for col, cx, cy in ((0, 38, 34), (1, w - 6, 40)):
        d = drop_layer(col, 0.0, size=80, body=20.0)
        over_centred(out, d, cx, cy)
    out = trim(out)
    assert out.shape[1] <= 480
    return png_bytes(to_image(out))


def round_button(pressed):
    n = 200
    out = canvas(n, n)
    x, y = grid(n, n, 100, 100)
    r = np.hypot(x, y)
    off = 3 if pressed else 0
    paint(out, (0, 40, 90), cover(np.hypot(x, y - 6) - 94, soft=4) * 0.3)
    paint(out, INK, cover(r - 96))
    top, bot = ((60, 200, 255), (10, 100, 200)) if not pressed else ((20, 120, 210), (10, 70, 160))
    grad = vgradient(n, n, top, bot, 10, 190)
    paint(out, grad, cover(np.hypot(x, y - off) - 90))
    paint(out, WHITE, cover(np.abs(np.hypot(x, y - off) - 84) - 1.5) * 0.5)
    if not pressed:
        paint(out, WHITE, cover(np.hypot(x / 1.0, (y + 46) / 0.5) - 58, soft=3) * 0.35)
    txt = trim(lettering("START", 44, (255, 255, 255), (255, 236, 150), outer=None,
                         edge=INK, shadow=not pressed))
    over_centred(out, txt, 100, 104 + off)
    return png_bytes(to_image(out))


def title_credit():
    img = trim(lettering("Pictures, music and sounds: the Pelmark! team", 17, WHITE,
                         (220, 240, 255), stroke=2, shadow=False, gloss=False))
    assert img.shape[1] <= 480
    return png_bytes(to_image(img))


def iris():
    out = canvas(480, 640)
    x, y = grid(480, 640, 240, 320)
    hole = cover(np.hypot(x, y) - 238, soft=2.0)
    paint(out, (0, 0, 0), 1 - hole)
    return png_bytes(to_image(out))


# ---------------------------------------------------------------- result

def badge(target):
    n = 84
    out = canvas(n, n)
    x, y = grid(n, n, n / 2, n / 2)
    r = np.hypot(x, y)
    fill = {30: ((255, 240, 170), (230, 150, 30)),
            70: ((240, 245, 255), (150, 170, 200)),
            100: ((255, 220, 240), (220, 80, 150))}[target]
    paint(out, INK, cover(r - 40))
    paint(out, vgradient(n, n, fill[0], fill[1], 4, 80), cover(r - 36))
    paint(out, WHITE, cover(np.abs(r - 31) - 1.2) * 0.7)
    txt = trim(lettering(str(target), 34 if target < 100 else 28, WHITE, (220, 240, 255),
                         stroke=3, shadow=False))
    over_centred(out, txt, n / 2, n / 2)
    return png_bytes(to_image(out))


def rank(letter):
    col = {"A": ((255, 250, 200), (255, 170, 30)), "B": ((240, 250, 255), (120, 180, 230)),
           "C": ((230, 255, 230), (90, 190, 120))}[letter]
    return png_bytes(to_image(banner("RANK " + letter, 90, col[0], col[1])))


def result_button(state):
    w, h = 300, 70
    out = canvas(w, h)
    x, y = grid(w, h)
    rad = 30
    off = 2 if state == 2 else 0

    def rrect(m):
        qx = np.maximum(np.maximum(m + rad - x, x - (w - m - rad)), 0)
        qy = np.maximum(np.maximum(m + rad - y, y - (h - m - rad)), 0)
        return np.hypot(qx, qy) - rad
    top, bot = [((80, 200, 255), (20, 110, 210)), ((140, 230, 255), (40, 150, 240)),
                ((20, 110, 200), (10, 70, 160))][state]
    paint(out, INK, cover(rrect(2)))
    paint(out, vgradient(h, w, top, bot, 5, 65), cover(rrect(6 + off / 2)))
    if state != 2:
        paint(out, WHITE, cover(np.maximum(rrect(9), y - 26)) * 0.25)
    txt = trim(lettering("BACK TO TITLE", 28, WHITE, (255, 240, 170), stroke=3, shadow=False))
    over_centred(out, txt, w / 2, h / 2 + off)
    return png_bytes(to_image(out))


def result_wall():
    """Decorative wall of bubbles and droplets (drawn at alpha 100 over back.png)."""
    out = canvas(480, 640)
    rng = np.random.RandomState(21)
    x, y = grid(480, 640)
    for k in range(7):
        yy = 90 * k + 40
        band = np.abs(y - yy - 10 * np.sin(x / 45.0 + k)) - 14
        paint(out, WHITE, cover(band, soft=3) * 0.55)
    bubbles(out, rng, 40, 6, 22, alpha=0.9)
    for i in range(16):
        d = drop_layer(i % 2, i / 16.0, size=60, body=14.0)
        over_centred(out, d, rng.uniform(20, 460), rng.uniform(20, 620))
    return png_bytes(to_image(out))


def all_pictures():
    """name -> function producing the file's bytes."""
    p = {
        "pic/drop_red.png": lambda: drop_sheet(0),
        "pic/drop_blue.png": lambda: drop_sheet(1),
        "pic/sprash_red.png": lambda: splash_sheet(0),
        "pic/sprash_blue.png": lambda: splash_sheet(1),
        "pic/player.png": player,
        "pic/number.png": numbers,
        "pic/frame.png": frame,
        "pic/back.png": back,
        "pic/count3.png": lambda: count_image("3"),
        "pic/count2.png": lambda: count_image("2"),
        "pic/count1.png": lambda: count_image("1"),
        "pic/start.png": lambda: word_image("START!", (255, 255, 220), (255, 190, 40)),
        "pic/finish.png": lambda: word_image("FINISH!", (255, 240, 250), (255, 110, 150)),
        "pic/mission_30.png": lambda: mission(30),
        "pic/mission_70.png": lambda: mission(70),
        "pic/mission_100.png": lambda: mission(100),
        "pic/mission_clear.png": lambda: png_bytes(to_image(
            banner("CLEAR!", 110, (255, 255, 210), (255, 180, 30), sub="MISSION",
                   sub_size=40))),
        "pic/title_back.png": title_back,
        "pic/title_logo.png": title_logo,
        "pic/title_button.png": lambda: round_button(False),
        "pic/title_button_mo.png": lambda: round_button(True),
        "pic/title_credit.png": title_credit,
        "pic/BC.png": iris,
        "pic/result_title.png": lambda: word_image("RESULT", (255, 255, 255), (140, 210, 255), 80),
        "pic/result_failed.png": lambda: word_image("FAILED...", (230, 235, 245),
                                                    (120, 140, 170), 72),
        "pic/result_success.png": lambda: word_image("SUCCESS!", (255, 255, 210),
                                                     (255, 170, 40), 72),
        "pic/result_30.png": lambda: badge(30),
        "pic/result_70.png": lambda: badge(70),
        "pic/result_100.png": lambda: badge(100),
        "pic/result_rankA.png": lambda: rank("A"),
        "pic/result_rankB.png": lambda: rank("B"),
        "pic/result_rankC.png": lambda: rank("C"),
        "pic/result_button.png": lambda: result_button(0),
        "pic/result_button_mouse.png": lambda: result_button(1),
        "pic/result_button_click.png": lambda: result_button(2),
        "pic/result_wall.png": result_wall,
    }
    return p
