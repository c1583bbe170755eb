#!/usr/bin/env python3
"""The files and folders the documents name are there.

Reads every README.md under src/ and every document in docs/, takes each backticked name that looks
like a path of the tree (a folder with a slash, or a file with a source's or a document's extension)
and looks for it beside the document, from the tree's top, under src/, src/platform/ and tests/.
Names with a placeholder (<port>, NAME, *, ...) and what a build or an install makes are not the
tree's and are left alone. Prints each name not found with its place, and exits 1 when there is one.
Usage: scripts/check-doc-paths.py [ROOT]
"""
import re
import sys
from pathlib import Path

ROOT = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
LOOKS_LIKE_PATH = re.compile(r"^[A-Za-z0-9_.-]+(/[A-Za-z0-9_.-]+)*/?$")
EXTENSIONS = (".h", ".cpp", ".py", ".sh", ".cmake", ".md", ".js", ".html", ".txt", ".input", ".json", ".ini")
# What builds, installs and the player's machine make: named in documents, never in the tree.
MADE = re.compile(r"^(build[^/]*|\.cache|\.config|\.local|usr|etc|var|lib|dev|tmp|proc|api|pic|sound|fonts)(/|$)")
MADE_FILES = {"pelmark.js", "pelmark.wasm", "pelmark.data", "pelmark.html", "tests/web/node_modules/",
              "../share/pelmark"}


def documents():
    return sorted(list((ROOT / "src").rglob("README.md")) + list((ROOT / "docs").glob("*.md")))


def found(name, document):
    bare = name.rstrip("/")
    if bare.startswith("../"):
        return (document.parent / bare).exists()
    # Scripts go by their own names, and the ports' shared groups by the group's.
    places = [document.parent, ROOT, ROOT / "src", ROOT / "src/platform", ROOT / "tests", ROOT / "scripts",
              ROOT / "src/platform/ports/shared"]
    return any((place / bare).exists() for place in places)


def main():
    missing = []
    for document in documents():
        for number, line in enumerate(document.read_text(encoding="utf-8").splitlines(), 1):
            for name in re.findall(r"`([^`\s]+)`", line):
                name = name.rstrip(",.:;")
                if not LOOKS_LIKE_PATH.match(name) or MADE.match(name) or name in MADE_FILES:
                    continue
                if "/" not in name and not name.endswith(EXTENSIONS):
                    continue
                if not found(name, document):
                    missing.append(f"{document.relative_to(ROOT)}:{number}: `{name}` is not in the tree")
    for line in missing:
        print(line)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
