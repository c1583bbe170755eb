#!/usr/bin/python3
"""Checks the committed game assets: every file the game reads exists with the size
it relies on, and the generator still reproduces a few cheap files byte for byte."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
GEN = os.path.join(ROOT, "tools", "assetgen", "generate.py")

# file -> (width, height), or (max_width, None) for "fits", None for any size
PICTURES = {
    "pic/drop_red.png": (800, 800), "pic/drop_blue.png": (800, 800),
    "pic/sprash_red.png": (1120, 320), "pic/sprash_blue.png": (1120, 320),
    "pic/player.png": (32, 32), "pic/number.png": (27, 370),
    "pic/frame.png": (480, 640), "pic/back.png": (480, 640), "pic/BC.png": (480, 640),
    "pic/result_wall.png": (480, 640), "pic/title_back.png": (170, 170),
    "pic/result_button.png": (300, 70), "pic/result_button_mouse.png": (300, 70),
    "pic/result_button_click.png": (300, 70),
    "pic/title_button.png": (200, 200), "pic/title_button_mo.png": (200, 200),
}
FIT_480 = ["pic/count3.png", "pic/count2.png", "pic/count1.png", "pic/start.png",
           "pic/finish.png", "pic/mission_30.png", "pic/mission_70.png", "pic/mission_100.png",
           "pic/mission_clear.png", "pic/title_logo.png", "pic/title_credit.png",
           "pic/result_title.png", "pic/result_failed.png", "pic/result_success.png",
           "pic/result_rankA.png", "pic/result_rankB.png", "pic/result_rankC.png"]
BADGES = ["pic/result_30.png", "pic/result_70.png", "pic/result_100.png"]
MOVIES = ["pic/movie1.gif", "pic/movie2.gif"]
SOUNDS = (["sound/combo_%02d.ogg" % k for k in range(1, 11)] +
          ["sound/babble.ogg", "sound/spread.ogg", "sound/water.ogg", "sound/startcount.ogg",
           "sound/start!!.ogg", "sound/youmakepelmark!!.ogg", "sound/gameend.ogg",
           "sound/drumroll.ogg", "sound/dan.ogg", "sound/child.ogg"])
MUSIC = ["sound/pelmark_title.ogg", "sound/pelmark_title2.ogg", "sound/pelmark_title3.ogg",
         "sound/pelmark.ogg", "sound/pelmark_rev.ogg"]
ICONS = ["icons/hicolor/%dx%d/apps/pelmark.png" % (n, n) for n in (16, 32, 48, 64, 128, 256)]

# cheap to make, and covering each kind of output: shapes, lettering, a sound, a voice
REGENERATED = ["pic/BC.png", "pic/number.png", "pic/player.png", "pic/title_back.png",
               "sound/water.ogg", "sound/start!!.ogg"]


def read(name):
    with open(os.path.join(ASSETS, name), "rb") as f:
        return f.read()


def png_info(data):
    """(width, height, colour type) from the IHDR chunk."""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    w, h, _depth, ctype = struct.unpack(">IIBB", data[16:26])
    return w, h, ctype


def ogg_vorbis_info(data):
    """(channels, rate, samples) from the Vorbis identification header and the last page."""
    if data[:4] != b"OggS":
        raise ValueError("not an Ogg stream")
    nseg = data[26]
    body = 27 + nseg
    if data[body:body + 7] != b"\x01vorbis":
        raise ValueError("first packet is not a Vorbis identification header")
    channels = data[body + 11]
    rate = struct.unpack("<I", data[body + 12:body + 16])[0]
    last = data.rfind(b"OggS")
    granule = struct.unpack("<q", data[last + 6:last + 14])[0]
    return channels, rate, granule


def gif_frames(data):
    """(width, height, number of pictures, total delay in 1/100 s), walking the blocks."""
    if data[:6] != b"GIF89a":
        raise ValueError("not a GIF89a")
    w, h, flags = struct.unpack("<HHB", data[6:11])
    pos = 13 + (3 * (2 << (flags & 7)) if flags & 0x80 else 0)
    frames, total = 0, 0
    while pos < len(data):
        b = data[pos]
        if b == 0x3B:
            break
        if b == 0x21:
            label = data[pos + 1]
            pos += 2
            if label == 0xF9:
                total += struct.unpack("<H", data[pos + 2:pos + 4])[0]
            while data[pos]:
                pos += data[pos] + 1
            pos += 1
        elif b == 0x2C:
            frames += 1
            lflags = data[pos + 9]
            pos += 10 + (3 * (2 << (lflags & 7)) if lflags & 0x80 else 0)
            pos += 1  # LZW minimum code size
            while data[pos]:
                pos += data[pos] + 1
            pos += 1
        else:
            raise ValueError("bad GIF block 0x%02x" % b)
    return w, h, frames, total


class CommittedAssets(unittest.TestCase):
    def test_pictures_have_the_sizes_the_game_cuts(self):
        for name, (w, h) in PICTURES.items():
            with self.subTest(name):
                self.assertEqual(png_info(read(name))[:2], (w, h))
        for name in FIT_480:
            with self.subTest(name):
                w, h, _ = png_info(read(name))
                self.assertLessEqual(w, 480)
                self.assertLessEqual(h, 640)
        for name in BADGES:
            with self.subTest(name):
                self.assertLessEqual(png_info(read(name))[0], 86)
        for name in ICONS:
            n = int(name.split("/")[2].split("x")[0])
            with self.subTest(name):
                self.assertEqual(png_info(read(name))[:2], (n, n))

    def test_pictures_carry_alpha(self):
        for name in list(PICTURES) + FIT_480 + BADGES:
            with self.subTest(name):
                self.assertEqual(png_info(read(name))[2], 6, "RGBA expected")

    def test_movies_are_portrait_and_timed(self):
        w, h, n, total = gif_frames(read("pic/movie1.gif"))
        self.assertEqual((w, h), (480, 640))
        self.assertGreaterEqual(total, 400, "movie 1 loops over at least 4 s")
        w, h, n, total = gif_frames(read("pic/movie2.gif"))
        self.assertEqual((w, h), (480, 640))
        # three clears of 52 game frames each at 60 fps
        self.assertAlmostEqual(total, 3 * 52 * 100 / 60, delta=2)
        for name in MOVIES:
            self.assertLess(len(read(name)), 4_000_000, name)

    def test_sounds_are_vorbis_at_44100(self):
        for name in SOUNDS + MUSIC:
            with self.subTest(name):
                ch, rate, samples = ogg_vorbis_info(read(name))
                self.assertEqual(rate, 44100)
                self.assertIn(ch, (1, 2))
                self.assertGreater(samples, 0)

    def test_music_lengths(self):
        _, _, n = ogg_vorbis_info(read("sound/pelmark_title.ogg"))
        self.assertGreater(n, 7 * 44100, "the title loops back to 7.000 s")
        for name in ("sound/pelmark.ogg", "sound/pelmark_rev.ogg"):
            _, _, n = ogg_vorbis_info(read(name))
            self.assertTrue(60 * 44100 <= n <= 90 * 44100, name)

    def test_drumroll_ends_by_the_reveal(self):
        _, _, n = ogg_vorbis_info(read("sound/drumroll.ogg"))
        self.assertTrue(2.2 * 44100 <= n <= 2.6 * 44100)


class Regeneration(unittest.TestCase):
    def test_generator_reproduces_committed_bytes(self):
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([sys.executable, GEN, "--out", out, "--only", ",".join(REGENERATED)],
                           check=True, stdout=subprocess.DEVNULL)
            for name in REGENERATED:
                with self.subTest(name):
                    with open(os.path.join(out, name), "rb") as f:
                        self.assertEqual(f.read(), read(name), "regenerated bytes differ")


if __name__ == "__main__":
    unittest.main()
