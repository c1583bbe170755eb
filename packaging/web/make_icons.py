#!/usr/bin/env python3
"""The page's icons, made from the game's own generated 256x256 icon (assets/icons/): 192 and 512 px
for the manifest, a maskable 512 (the badge shrunk into the safe circle on the water colour), and the
180-px apple-touch-icon (opaque: iOS would fill transparency with black). Standard library only.
Usage: make_icons.py ICON256.png OUT_DIR"""
import os
import struct
import sys
import zlib

# The deep water of the icon's own badge: the maskable icon's and the touch icon's background.
BACKGROUND = (11, 42, 74)


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"make_icons: {path} is not a PNG file")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour != 6 or interlace != 0:
                sys.exit(f"make_icons: {path} is not 8-bit RGBA without interlacing")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows


def write_png(path, size, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * size * 4:(y + 1) * size * 4]) for y in range(size))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def sample(src, x, y):
    """Bilinear, premultiplied, at source pixel coordinates (centres at +0.5); outside is clear."""
    w, h, rows = src
    x, y = x - 0.5, y - 0.5
    x0, y0 = int(x // 1), int(y // 1)
    fx, fy = x - x0, y - y0
    acc = [0.0, 0.0, 0.0, 0.0]
    for dy, wy in ((0, 1 - fy), (1, fy)):
        for dx, wx in ((0, 1 - fx), (1, fx)):
            px, py = x0 + dx, y0 + dy
            wt = wx * wy
            if wt == 0 or px < 0 or py < 0 or px >= w or py >= h:
                continue
            row = rows[py]
            a = row[px * 4 + 3] / 255.0
            for k in range(3):
                acc[k] += row[px * 4 + k] * a * wt
            acc[3] += a * wt
    return acc


def icon(src, size, badge, background):
    """The badge `badge` of the icon's width, centred, over `background` (None: clear)."""
    w = src[0]
    out = bytearray(size * size * 4)
    # Shrinking averages a box of source pixels per output pixel (each sampled bilinearly).
    step = w / (size * badge)
    taps = max(1, int(step + 0.999))
    offset = (size - size * badge) / 2
    for y in range(size):
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for j in range(taps):
                for i in range(taps):
                    sx = (x - offset + (i + 0.5) / taps) * step
                    sy = (y - offset + (j + 0.5) / taps) * step
                    s = sample(src, sx, sy)
                    for k in range(4):
                        acc[k] += s[k]
            n = taps * taps
            r, g, b, a = (v / n for v in acc)
            o = (y * size + x) * 4
            if background is not None:
                r += background[0] * (1 - a)
                g += background[1] * (1 - a)
                b += background[2] * (1 - a)
                out[o:o + 4] = bytes((round(min(255, r)), round(min(255, g)), round(min(255, b)), 255))
            elif a > 0:
                out[o:o + 4] = bytes((round(min(255, r / a)), round(min(255, g / a)), round(min(255, b / a)),
                                      round(a * 255)))
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_icons.py ICON256.png OUT_DIR")
    src = read_png(sys.argv[1])
    if src[0] != src[1]:
        sys.exit(f"make_icons: {sys.argv[1]} is not square")
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    # A maskable icon's safe zone is the circle of 80% of its width.
    made = {"icon-192.png": (192, 1.0, None), "icon-512.png": (512, 1.0, None),
            "icon-maskable-512.png": (512, 0.78, BACKGROUND), "apple-touch-icon.png": (180, 1.0, BACKGROUND)}
    for name, (size, badge, background) in made.items():
        write_png(os.path.join(out, name), size, icon(src, size, badge, background))


if __name__ == "__main__":
    main()
