#!/usr/bin/env python3
"""Packs the game files the title does not need into the page's second package, which the page
fetches once the game has started and writes into the game's files (packaging/web/page/rest.js).

The package: a 4-byte little-endian length, that many bytes of JSON ([{"name", "start", "size"}],
"start" counted from the end of the JSON), then the files' bytes one after another.

Usage: pack_rest.py OUT ASSETS_DIR TITLE_FILES"""
import json
import os
import struct
import sys

FOLDERS = ("pic", "sound")


def read_list(path):
    with open(path, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.lstrip().startswith("#")]


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: pack_rest.py OUT ASSETS_DIR TITLE_FILES")
    out, assets, title_list = sys.argv[1:]
    title = read_list(title_list)
    missing = [name for name in title if not os.path.isfile(os.path.join(assets, name))]
    if missing:
        sys.exit(f"pack_rest: {title_list} names files that are not in {assets}: {' '.join(missing)}")
    rest = []
    for folder in FOLDERS:
        for name in sorted(os.listdir(os.path.join(assets, folder))):
            game_name = folder + "/" + name
            if game_name not in title and os.path.isfile(os.path.join(assets, game_name)):
                rest.append(game_name)
    index, blobs, start = [], [], 0
    for name in rest:
        with open(os.path.join(assets, name), "rb") as f:
            data = f.read()
        index.append({"name": name, "start": start, "size": len(data)})
        blobs.append(data)
        start += len(data)
    head = json.dumps(index, separators=(",", ":")).encode()
    tmp = out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(struct.pack("<I", len(head)))
        f.write(head)
        for data in blobs:
            f.write(data)
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
