"""Shared helpers: layers in premultiplied float RGBA, anti-aliased shapes from
distance fields, lettering, and byte-stable PNG writing."""

import io
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFont

# One family for all lettering (Debian package fonts-dejavu-core).
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# The game's palette: bright water, a dark ink for outlines and two drop colours.
# Red is dark and blue is light, so the two differ in lightness as well as hue.
INK = (16, 44, 92)
WATER_LIGHT = (200, 240, 255)
WATER_MID = (90, 190, 240)
WATER_DEEP = (20, 100, 190)
RED = (196, 26, 48)
BLUE = (38, 150, 240)
YELLOW = (255, 220, 40)
WHITE = (255, 255, 255)


def canvas(w, h):
    return np.zeros((h, w, 4), dtype=np.float64)


def grid(w, h, ox=0.0, oy=0.0):
    """Pixel-centre coordinates."""
    y, x = np.mgrid[0:h, 0:w].astype(np.float64)
    return x + 0.5 - ox, y + 0.5 - oy


def cover(sdf, soft=1.0):
    """Anti-aliased coverage of the region where the signed distance is negative."""
    return np.clip(0.5 - sdf / soft, 0.0, 1.0)


def solid(shape_hw, color, alpha):
    """A premultiplied layer of one colour with the given alpha map."""
    h, w = shape_hw
    out = np.zeros((h, w, 4))
    c = np.asarray(color, dtype=np.float64) / 255.0
    out[..., :3] = c * alpha[..., None]
    out[..., 3] = alpha
    return out


def paint(dst, color, alpha):
    """Composite a colour (tuple, or H x W x 3 array in 0..255) with coverage alpha over dst."""
    c = np.asarray(color, dtype=np.float64) / 255.0
    a = np.clip(alpha, 0.0, 1.0)
    dst[..., :3] = c * a[..., None] + dst[..., :3] * (1.0 - a[..., None])
    dst[..., 3] = a + dst[..., 3] * (1.0 - a)
    return dst


def over(dst, src, x=0, y=0):
    """Composite premultiplied src over dst with src's top-left at (x, y), clipped."""
    h, w = src.shape[:2]
    H, W = dst.shape[:2]
    x0, y0 = max(x, 0), max(y, 0)
    x1, y1 = min(x + w, W), min(y + h, H)
    if x1 <= x0 or y1 <= y0:
        return dst
    s = src[y0 - y:y1 - y, x0 - x:x1 - x]
    d = dst[y0:y1, x0:x1]
    d[...] = s + d * (1.0 - s[..., 3:4])
    return dst


def over_centred(dst, src, cx, cy):
    h, w = src.shape[:2]
    return over(dst, src, int(round(cx - w / 2)), int(round(cy - h / 2)))


def vgradient(h, w, top, bottom, y0=0.0, y1=None):
    """An H x W x 3 vertical gradient (0..255) from top to bottom."""
    y1 = h if y1 is None else y1
    t = np.clip((np.arange(h) + 0.5 - y0) / max(y1 - y0, 1e-9), 0, 1)[:, None, None]
    a = np.asarray(top, dtype=np.float64)
    b = np.asarray(bottom, dtype=np.float64)
    return np.broadcast_to(a + (b - a) * t, (h, w, 3)).copy()


def to_image(layer):
    """Premultiplied float layer -> 8-bit straight-alpha RGBA PIL image."""
    a = layer[..., 3:4]
    rgb = np.where(a > 1e-6, layer[..., :3] / np.maximum(a, 1e-6), 0.0)
    arr = np.concatenate([rgb, a], axis=2)
    arr = np.clip(np.round(arr * 255.0), 0, 255).astype(np.uint8)
    # Fully transparent pixels carry no colour, so equal pictures give equal bytes.
    arr[arr[..., 3] == 0] = 0
    return Image.fromarray(arr, "RGBA")


def png_bytes(img):
    """PNG without any metadata chunk (no time, no text): only IHDR, IDAT, IEND."""
    buf = io.BytesIO()
    img.save(buf, format="PNG", optimize=False, compress_level=9)
    return buf.getvalue()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


_fonts = {}


def font(size):
    if size not in _fonts:
        _fonts[size] = ImageFont.truetype(FONT_BOLD, size)
    return _fonts[size]


def text_mask(text, size, stroke=0, pad=None, box_stroke=None):
    """Coverage masks (fill, stroke) of a line of text, cropped with some padding;
    box_stroke fixes the box so that masks of different strokes line up."""
    f = font(size)
    pad = stroke + 4 if pad is None else pad
    l, t, r, b = f.getbbox(text, stroke_width=stroke if box_stroke is None else box_stroke)
    w, h = r - l + 2 * pad, b - t + 2 * pad
    fill = Image.new("L", (w, h), 0)
    ImageDraw.Draw(fill).text((pad - l, pad - t), text, font=f, fill=255)
    edge = Image.new("L", (w, h), 0)
    if stroke:
        ImageDraw.Draw(edge).text((pad - l, pad - t), text, font=f, fill=255,
                                  stroke_width=stroke, stroke_fill=255)
    return (np.asarray(fill, dtype=np.float64) / 255.0,
            np.asarray(edge, dtype=np.float64) / 255.0)


def shift(mask, dx, dy):
    out = np.zeros_like(mask)
    h, w = mask.shape
    out[max(dy, 0):h + min(dy, 0), max(dx, 0):w + min(dx, 0)] = \
        mask[max(-dy, 0):h + min(-dy, 0), max(-dx, 0):w + min(-dx, 0)]
    return out


def lettering(text, size, top, bottom, edge=INK, stroke=None, shadow=True, gloss=True,
              outer=None):
    """Bold lettering with a vertical gradient fill, a dark edge, an optional second
    light outer edge, a soft drop shadow and a glossy top half."""
    stroke = max(2, size // 12) if stroke is None else stroke
    outer_w = stroke + max(2, size // 16) if outer else stroke
    fill, edge_m = text_mask(text, size, stroke=outer_w, pad=outer_w + 8)
    _, inner_edge = text_mask(text, size, stroke=stroke, pad=outer_w + 8, box_stroke=outer_w)
    h, w = fill.shape
    out = canvas(w, h)
    if shadow:
        sh = shift(edge_m, max(2, size // 24), max(3, size // 18))
        paint(out, (0, 30, 70), sh * 0.35)
    if outer:
        paint(out, outer, edge_m)
        paint(out, edge, inner_edge)
    else:
        paint(out, edge, edge_m)
    ys = np.nonzero(fill.max(axis=1) > 0.5)[0]
    y0, y1 = (ys[0], ys[-1] + 1) if len(ys) else (0, h)
    paint(out, vgradient(h, w, top, bottom, y0, y1), fill)
    if gloss:
        g = np.clip((y0 + (y1 - y0) * 0.45 - (np.arange(h) + 0.5)) / 3.0, 0, 1)[:, None]
        paint(out, WHITE, fill * g * 0.35)
    return out


def crop_to(layer, w, h):
    """Centre a layer on a canvas of exactly w x h (cropping or padding)."""
    out = canvas(w, h)
    over_centred(out, layer, w / 2, h / 2)
    return out


def trim(layer, pad=2):
    a = layer[..., 3]
    ys = np.nonzero(a.max(axis=1) > 0)[0]
    xs = np.nonzero(a.max(axis=0) > 0)[0]
    if len(ys) == 0:
        return layer
    y0, y1 = max(ys[0] - pad, 0), min(ys[-1] + 1 + pad, layer.shape[0])
    x0, x1 = max(xs[0] - pad, 0), min(xs[-1] + 1 + pad, layer.shape[1])
    return layer[y0:y1, x0:x1].copy()
