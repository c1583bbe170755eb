#!/usr/bin/env python3
"""Writes the page's service worker into the build folder, its version stamped with a digest of the
files it keeps, so a changed build is a new version. Usage: stamp_sw.py SW_TEMPLATE BUILD_DIR"""
import hashlib
import os
import re
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: stamp_sw.py SW_TEMPLATE BUILD_DIR")
    with open(sys.argv[1], encoding="utf-8") as f:
        template = f.read()
    build = sys.argv[2]
    files = re.search(r"const FILES = \[(.*?)\];", template, re.S)
    if not files:
        sys.exit("stamp_sw: no FILES list in " + sys.argv[1])
    names = re.findall(r"'([^']+)'", files.group(1)) + ["pelmark.html"]
    digest = hashlib.sha256()
    for name in sorted(set(names)):
        path = os.path.join(build, name)
        try:
            with open(path, "rb") as f:
                digest.update(name.encode() + b"\0" + f.read())
        except OSError as e:
            sys.exit(f"stamp_sw: {path}: {e.strerror}")
    out = template.replace("@PELMARK_WEB_VERSION@", digest.hexdigest()[:16])
    with open(os.path.join(build, "sw.js"), "w", encoding="utf-8") as f:
        f.write(out)


if __name__ == "__main__":
    main()
