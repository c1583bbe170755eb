"""An animated GIF writer for pictures that mostly stay as they were.

Each frame after the first is stored as the smallest rectangle holding every pixel that changed,
drawn over the previous picture (disposal 1). A pixel inside that rectangle that did not change may
be written two ways that show the same: the transparent index, or the index already on show there.
The LZW coder picks, pixel by pixel, whichever makes the longer string it already knows, so runs of
kept pixels next to changed ones fold into the codes of either. Everything is written as the GIF89a
format describes it (one global palette, a NETSCAPE loop, 12-bit codes with a clear code when the
table is full), so every decoder shows the same pictures as before, frame for frame."""

import struct

import numpy as np

MAX_CODES = 4096


class _Bits:
    """Codes of growing width, least significant bit first, in sub-blocks of up to 255 bytes."""

    def __init__(self):
        self.acc = 0
        self.n = 0
        self.out = bytearray()

    def put(self, code, width):
        self.acc |= code << self.n
        self.n += width
        while self.n >= 8:
            self.out.append(self.acc & 0xFF)
            self.acc >>= 8
            self.n -= 8

    def blocks(self):
        if self.n:
            self.out.append(self.acc & 0xFF)
            self.acc, self.n = 0, 0
        data = bytes(self.out)
        parts = [bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255)]
        return b"".join(parts) + b"\x00"


def lzw(first, second, min_size=8):
    """LZW codes (with sub-blocks) for pixels that are `first[i]`, or `second[i]` where that is
    not negative: at each pixel the coder follows every way of reading the string so far that its
    table knows, and ends a string only when none goes on."""
    clear, eoi = 1 << min_size, (1 << min_size) + 1
    bits = _Bits()
    n = len(first)
    first = first.tolist()
    second = second.tolist()
    table = {}
    head = list(range(MAX_CODES))  # the first pixel of each code's string
    next_code = eoi + 1
    width = min_size + 1
    bits.put(clear, width)
    prev = -1  # the code just written, still waiting for the first pixel of the next string
    i = 0
    while i < n:
        # The decoder may be sent the code it is about to learn (the string just written and its own
        # first pixel): a run of one colour then takes ever longer codes.
        tentative = None
        if prev >= 0 and next_code < MAX_CODES:
            key = (prev << 12) | head[prev]
            if key not in table:
                table[key] = next_code
                head[next_code] = head[prev]
                tentative = key
        # Every code whose string matches the pixels from i on, as far as any match goes.
        a, b = first[i], second[i]
        alive = [a] if b < 0 or b == a else [a, b]
        j = i + 1
        while j < n:
            a, b = first[j], second[j]
            grown = []
            for c in alive:
                k = table.get((c << 12) | a)
                if k is not None:
                    grown.append(k)
                if b >= 0 and b != a:
                    k = table.get((c << 12) | b)
                    if k is not None and k not in grown:
                        grown.append(k)
            if not grown:
                break
            alive = grown
            j += 1
        code = alive[0]
        if prev >= 0 and next_code < MAX_CODES:
            # The decoder learns prev + the first pixel of this string once it reads this code.
            if tentative is not None and head[code] != head[prev]:
                del table[tentative]
            table[(prev << 12) | head[code]] = next_code
            head[next_code] = head[prev]
            next_code += 1
        bits.put(code, width)
        if next_code >= MAX_CODES:
            bits.put(clear, width)
            table.clear()
            next_code = eoi + 1
            width = min_size + 1
            prev = -1
        else:
            if next_code == (1 << width) and width < 12:
                width += 1
            prev = code
        i = j
    bits.put(eoi, width)
    return bytes([min_size]) + bits.blocks()


def _changed_box(mask):
    rows = np.flatnonzero(mask.any(axis=1))
    cols = np.flatnonzero(mask.any(axis=0))
    if not len(rows):
        return 0, 0, 1, 1  # nothing changed: one transparent pixel keeps the frame and its delay
    return int(cols[0]), int(rows[0]), int(cols[-1] - cols[0] + 1), int(rows[-1] - rows[0] + 1)


def animated(pictures, palette, delays, transparent):
    """A looping GIF89a of `pictures` (H x W arrays of palette indices, each the whole picture on
    show from then on), `palette` 256 (r, g, b), `delays` in 1/100 s; `transparent` is an index no
    picture uses."""
    h, w = pictures[0].shape
    pal = bytes(np.asarray(palette, dtype=np.uint8).reshape(256 * 3))
    out = [b"GIF89a", struct.pack("<HHBBB", w, h, 0xF7, 0, 0), pal,
           b"\x21\xff\x0bNETSCAPE2.0\x03\x01" + struct.pack("<H", 0) + b"\x00"]
    before = None
    for pic, delay in zip(pictures, delays):
        pic = np.asarray(pic, dtype=np.int64)
        if before is None:
            x, y, fw, fh = 0, 0, w, h
            first = pic.ravel()
            second = np.full(first.shape, -1, dtype=np.int64)
        else:
            changed = pic != before
            x, y, fw, fh = _changed_box(changed)
            sl = (slice(y, y + fh), slice(x, x + fw))
            first = np.where(changed[sl], pic[sl], transparent).ravel()
            second = np.where(changed[sl], -1, before[sl]).ravel()
        # disposal 1 (keep the picture), the transparent index shows what lies below
        out.append(b"\x21\xf9\x04" + struct.pack("<BHB", (1 << 2) | 1, delay, transparent) + b"\x00")
        out.append(b"\x2c" + struct.pack("<HHHHB", x, y, fw, fh, 0))
        out.append(lzw(np.asarray(first), np.asarray(second)))
        before = pic
    out.append(b"\x3b")
    return b"".join(out)
