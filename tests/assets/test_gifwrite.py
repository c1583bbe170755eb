#!/usr/bin/python3
"""The generator's GIF writer (tools/assetgen/gifwrite.py): what it writes, an independent decoder
(Pillow's) shows picture for picture, with the delays and the endless loop it was given. The pictures
are made to reach every way its coder can go wrong: long runs of one colour (codes sent as the decoder
learns them), more strings than the table holds (clear codes), pixels kept under a changed rectangle
(written as transparent or as the colour on show), a frame that changes nothing, and changes at the
picture's edges."""

import io
import os
import sys
import unittest

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "assetgen"))
import gifwrite  # noqa: E402

W, H = 97, 61
TRANSPARENT = 255


def pictures():
    rng = np.random.RandomState(5)
    flat = np.full((H, W), 3, dtype=np.int64)  # one colour: the longest runs
    noisy = rng.randint(0, 200, (H, W))  # far more strings than 4096 codes
    stripes = np.tile((np.arange(W) // 5) % 4, (H, 1))  # runs and repeats
    kept = stripes.copy()
    kept[10:40:3, 20:70] = noisy[10:40:3, 20:70]  # changed rows with kept ones between them
    edges = kept.copy()
    edges[0, 0], edges[H - 1, W - 1], edges[30, 0] = 7, 8, 9  # the box reaches every edge
    few = edges.copy()
    few[5, 5] = 11  # a single pixel
    return [flat, noisy, stripes, kept, kept.copy(), edges, few, flat.copy()]


def decoded(data):
    im = Image.open(io.BytesIO(data))
    frames, delays = [], []
    for k in range(im.n_frames):
        im.seek(k)
        frames.append(np.asarray(im.convert("RGB")).copy())
        delays.append(im.info.get("duration"))
    return frames, delays, im.info.get("loop")


class GifWriter(unittest.TestCase):
    def test_every_frame_decodes_to_its_picture(self):
        rng = np.random.RandomState(9)
        palette = rng.randint(0, 256, (256, 3))
        pics = pictures()
        delays = [5, 7, 10, 5, 6, 5, 100, 3]
        data = gifwrite.animated(pics, palette, delays, TRANSPARENT)
        frames, shown_delays, loop = decoded(data)
        self.assertEqual(len(frames), len(pics))
        for k, (frame, pic) in enumerate(zip(frames, pics)):
            with self.subTest(frame=k):
                np.testing.assert_array_equal(frame, palette[pic].astype(np.uint8))
        self.assertEqual(shown_delays, [d * 10 for d in delays])
        self.assertEqual(loop, 0, "loops for ever")

    def test_the_coder_alone_round_trips_runs_and_overflows(self):
        # One frame's codes: what Pillow decodes is the first choice or the second, pixel for pixel.
        rng = np.random.RandomState(3)
        n = 40000
        first = np.where(rng.rand(n) < 0.5, 4, rng.randint(0, 200, n))
        first[1000:9000] = 6  # a long run
        for second_of in ("none", "some"):
            with self.subTest(second=second_of):
                second = np.full(n, -1)
                if second_of == "some":
                    second[::3] = first[::3]  # the same colour offered twice changes nothing
                    first = first.copy()
                    first[::3] = 250  # this colour, or (the same pixel shown) the second
                codes = gifwrite.lzw(first, second)
                palette = np.zeros((256, 3), dtype=np.int64)
                palette[:, 0] = np.arange(256)
                gif = (b"GIF89a" + bytes([200, 0, 200, 0, 0xF7, 0, 0]) + bytes(palette.astype(np.uint8).ravel()) +
                       b"\x2c" + bytes([0, 0, 0, 0, 200, 0, 200, 0, 0]) + codes + b"\x3b")
                got = np.asarray(Image.open(io.BytesIO(gif)).convert("RGB"))[..., 0].ravel()
                ok = (got == first) | ((second >= 0) & (got == second))
                self.assertTrue(ok.all(), "first wrong pixel at %d" % int(np.argmin(ok)))

    def test_a_run_of_one_colour_takes_ever_longer_codes(self):
        # 8000 pixels of one colour: codes of 1, 2, 3 ... pixels, about 126 of them (9 bits each),
        # when each may be the string the decoder is about to learn; twice as many otherwise.
        codes = gifwrite.lzw(np.full(8000, 6), np.full(8000, -1))
        self.assertLess(len(codes), 180)


if __name__ == "__main__":
    unittest.main()
