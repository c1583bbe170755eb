#!/usr/bin/env python3
"""Puts the game built without WebAssembly SIMD beside the page's own, as pelmark-scalar.wasm. The
page has one pelmark.js for both (the runtime, the imports the code is given and the names of its
exports), so the scalar build's pelmark.js must be the page's byte for byte, but for the title
package's id (random at every link: steady_package_id.py). Usage: scalar_code.py BUILD_DIR SCALAR_DIR"""
import os
import re
import shutil
import sys

PACKAGE_ID = re.compile(rb'"package_uuid":\s*"[0-9a-f-]{36}"')


def without_package_id(path):
    with open(path, "rb") as f:
        return PACKAGE_ID.sub(b'"package_uuid":""', f.read())


def first_difference(a, b):
    at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    return at, a[max(0, at - 40):at + 40], b[max(0, at - 40):at + 40]


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: scalar_code.py BUILD_DIR SCALAR_DIR")
    build, scalar = sys.argv[1:]
    page_js, scalar_js = os.path.join(build, "pelmark.js"), os.path.join(scalar, "pelmark.js")
    try:
        page, other = without_package_id(page_js), without_package_id(scalar_js)
    except OSError as e:
        sys.exit(f"scalar_code: {e.filename}: {e.strerror}")
    if page != other:
        at, here, there = first_difference(page, other)
        sys.exit(f"scalar_code: {scalar_js} is not {page_js} (byte {at}: {here!r} against {there!r}); "
                 "the page's one pelmark.js cannot start pelmark-scalar.wasm")
    out = os.path.join(build, "pelmark-scalar.wasm")
    try:
        shutil.copyfile(os.path.join(scalar, "pelmark.wasm"), out + ".part")
        os.replace(out + ".part", out)
    except OSError as e:
        sys.exit(f"scalar_code: {e.filename}: {e.strerror}")


if __name__ == "__main__":
    main()
