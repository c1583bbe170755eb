#!/usr/bin/python3
"""Pelmark! asset generator: writes every picture, movie, sound and music file the
game reads, byte for byte the same on every run.

    /usr/bin/python3 tools/assetgen/generate.py --out assets
    /usr/bin/python3 tools/assetgen/generate.py --out assets --only pic/BC.png,sound/dan.ogg
    /usr/bin/python3 tools/assetgen/generate.py --out assets --sheets build/contact-sheets
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import common  # noqa: E402


def registry():
    """Ordered mapping: file name under the output folder -> function giving its bytes."""
    import pictures
    import icons
    import movies
    import sounds
    import music
    reg = {}
    reg.update(pictures.all_pictures())
    reg.update(icons.all_icons())
    reg.update(movies.all_movies())
    reg.update(sounds.all_sounds())
    reg.update(music.all_music())
    return reg


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default="assets", help="output folder (default: assets)")
    ap.add_argument("--only", default="", help="comma-separated file names, e.g. pic/BC.png")
    ap.add_argument("--sheets", default=None,
                    help="also write contact sheets into this folder "
                         "(default build/contact-sheets when generating everything)")
    ap.add_argument("--no-sheets", action="store_true", help="skip the contact sheets")
    ap.add_argument("--list", action="store_true", help="list the file names and exit")
    args = ap.parse_args(argv)

    reg = registry()
    if args.list:
        print("\n".join(reg))
        return 0
    names = list(reg)
    if args.only:
        names = [n.strip() for n in args.only.split(",") if n.strip()]
        unknown = [n for n in names if n not in reg]
        if unknown:
            print("unknown file(s): " + ", ".join(unknown), file=sys.stderr)
            return 2
    for n in names:
        t = time.time()
        data = reg[n]()
        common.write(os.path.join(args.out, n), data)
        print("%-36s %9d bytes  %5.1fs" % (n, len(data), time.time() - t), flush=True)
    sheets = args.sheets
    if sheets is None and not args.only:
        sheets = "build/contact-sheets"
    if sheets and not args.no_sheets:
        import contact
        for path in contact.write_sheets(args.out, sheets):
            print("sheet", path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
