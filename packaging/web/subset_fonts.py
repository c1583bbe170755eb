#!/usr/bin/python3
"""Cuts the fonts the page ships down to the characters the game can draw.

The game's texts are all written in its sources (the sound room's captions and credits, the
drops' numbers), so every character found in src/ plus printable ASCII, the kana, the CJK
punctuation and the full-width forms is kept; the IPA fonts shrink from about 20 MB to well under
1 MB. Glyph outlines, hinting and metrics are kept as they are, so text looks as in the desktop game.

    subset_fonts.py OUTDIR SRCDIR FONT...

Without fontTools (Debian: python3-fonttools) the fonts are copied whole.
"""
import pathlib
import shutil
import sys

KEEP_RANGES = [
    (0x20, 0x7E),      # ASCII
    (0xA0, 0xFF),      # Latin-1
    (0x2010, 0x2027),  # dashes, quotes, ellipsis
    (0x2190, 0x2193),  # arrows
    (0x266A, 0x266A),  # eighth note
    (0x3000, 0x303F),  # CJK punctuation
    (0x3040, 0x30FF),  # hiragana, katakana
    (0xFF01, 0xFF9F),  # full-width and half-width forms
]


def characters(src_dir):
    chars = set()
    for lo, hi in KEEP_RANGES:
        chars.update(range(lo, hi + 1))
    for path in sorted(pathlib.Path(src_dir).rglob("*")):
        if path.suffix in (".cpp", ".h") and path.is_file():
            chars.update(ord(c) for c in path.read_text(encoding="utf-8", errors="ignore"))
    return sorted(c for c in chars if c >= 0x20)


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    out_dir = pathlib.Path(argv[1])
    out_dir.mkdir(parents=True, exist_ok=True)
    fonts = [pathlib.Path(f) for f in argv[3:]]
    try:
        from fontTools import subset
    except ImportError:
        print("subset_fonts: fontTools missing (python3-fonttools); shipping whole fonts", file=sys.stderr)
        for font in fonts:
            shutil.copyfile(font, out_dir / font.name)
        return 0
    unicodes = characters(argv[2])
    for font_path in fonts:
        options = subset.Options()
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.name_languages = ["*"]
        options.notdef_outline = True
        options.hinting = True
        options.legacy_kern = True
        font = subset.load_font(str(font_path), options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=unicodes)
        subsetter.subset(font)
        subset.save_font(font, str(out_dir / font_path.name), options)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
