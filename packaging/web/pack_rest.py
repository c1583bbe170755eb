#!/usr/bin/env python3
"""Packs game files into one of the page's later packages, which the page fetches once the game has
started and writes into the game's files (packaging/web/page/rest.js): the files of a list, in its
order (--only: pelmark-play.data), or every file of assets/pic and assets/sound that the lists given
do not name, sorted (--not: pelmark-rest.data).

The package: a 4-byte little-endian length, that many bytes of JSON ([{"name", "start", "size"}],
"start" counted from the end of the JSON), then the files' bytes one after another in the index's
order, so that each file can be written as soon as its bytes are in.

Usage: pack_rest.py OUT ASSETS_DIR (--only LIST | --not LIST [--not LIST]...)"""
import argparse
import json
import os
import struct
import sys

FOLDERS = ("pic", "sound")


def read_list(path):
    with open(path, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.lstrip().startswith("#")]


def checked_list(path, assets):
    names = read_list(path)
    missing = [name for name in names if not os.path.isfile(os.path.join(assets, name))]
    if missing:
        sys.exit(f"pack_rest: {path} names files that are not in {assets}: {' '.join(missing)}")
    twice = sorted({name for name in names if names.count(name) > 1})
    if twice:
        sys.exit(f"pack_rest: {path} names files more than once: {' '.join(twice)}")
    return names


def main():
    p = argparse.ArgumentParser(description="Packs game files into one of the page's later packages.")
    p.add_argument("out")
    p.add_argument("assets")
    which = p.add_mutually_exclusive_group(required=True)
    which.add_argument("--only", metavar="LIST", help="the files of LIST, in its order")
    which.add_argument("--not", metavar="LIST", action="append", dest="others",
                       help="every other file (repeatable)")
    args = p.parse_args()
    if args.only:
        files = checked_list(args.only, args.assets)
    else:
        taken = set()
        for path in args.others:
            taken.update(checked_list(path, args.assets))
        files = []
        for folder in FOLDERS:
            for name in sorted(os.listdir(os.path.join(args.assets, folder))):
                game_name = folder + "/" + name
                if game_name not in taken and os.path.isfile(os.path.join(args.assets, game_name)):
                    files.append(game_name)
    index, blobs, start = [], [], 0
    for name in files:
        with open(os.path.join(args.assets, name), "rb") as f:
            data = f.read()
        index.append({"name": name, "start": start, "size": len(data)})
        blobs.append(data)
        start += len(data)
    head = json.dumps(index, separators=(",", ":")).encode()
    tmp = args.out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(struct.pack("<I", len(head)))
        f.write(head)
        for data in blobs:
            f.write(data)
    os.replace(tmp, args.out)


if __name__ == "__main__":
    main()
