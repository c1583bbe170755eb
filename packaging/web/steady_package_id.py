#!/usr/bin/env python3
"""Gives the title's package in pelmark.js an id made from its contents. Emscripten's file packager
writes a random one ("package_uuid") at every link, which would make every build a new version of
the page (stamp_sw.py digests pelmark.js) and send every player the whole game again. Usage:
steady_package_id.py PELMARK_JS PELMARK_DATA"""
import hashlib
import re
import sys
import uuid


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: steady_package_id.py PELMARK_JS PELMARK_DATA")
    js_path, data_path = sys.argv[1:]
    with open(data_path, "rb") as f:
        steady = str(uuid.UUID(bytes=hashlib.sha256(f.read()).digest()[:16], version=4))
    with open(js_path, encoding="utf-8") as f:
        js = f.read()
    out, count = re.subn(r'"package_uuid":\s*"[0-9a-f-]{36}"', f'"package_uuid":"{steady}"', js)
    if count != 1:
        sys.exit(f"steady_package_id: {js_path} has {count} package ids, expected 1")
    if out != js:
        with open(js_path, "w", encoding="utf-8") as f:
            f.write(out)


if __name__ == "__main__":
    main()
