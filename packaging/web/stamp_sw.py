#!/usr/bin/env python3
"""Writes the page's service worker into the build folder: the files it keeps offline (every file
of page_files.txt but the worker itself) and its version, a digest of those files, so a changed
build is a new version. Usage: stamp_sw.py SW_TEMPLATE PAGE_FILES BUILD_DIR"""
import hashlib
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_files import read_page_files  # noqa: E402


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: stamp_sw.py SW_TEMPLATE PAGE_FILES BUILD_DIR")
    template_path, list_path, build = sys.argv[1:]
    with open(template_path, encoding="utf-8") as f:
        template = f.read()
    for mark in ("@PELMARK_WEB_VERSION@", "'@PELMARK_WEB_FILES@'"):
        if mark not in template:
            sys.exit(f"stamp_sw: {template_path} has no {mark}")
    names = [name for name in read_page_files(list_path) if name != "sw.js"]
    digest = hashlib.sha256()
    for name in sorted(names):
        path = os.path.join(build, name)
        try:
            with open(path, "rb") as f:
                digest.update(name.encode() + b"\0" + f.read())
        except OSError as e:
            sys.exit(f"stamp_sw: {path}: {e.strerror}")
    out = template.replace("@PELMARK_WEB_VERSION@", digest.hexdigest()[:16])
    out = out.replace("'@PELMARK_WEB_FILES@'", ", ".join(json.dumps(n).replace('"', "'") for n in names))
    with open(os.path.join(build, "sw.js"), "w", encoding="utf-8") as f:
        f.write(out)


if __name__ == "__main__":
    main()
