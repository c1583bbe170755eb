#!/usr/bin/env python3
"""Fails when an #include in src/ crosses the layers (README.md, "Architecture").

The layers, top to bottom:
    main -> scene -> object -> base -> the platform API (the headers directly in platform/)
    scores (the score board) -> platform/harness (the replay reader) only
and, behind the API:
    platform/core (the portable core) -> platform/harness (formats for headless runs)
    platform/sdl (the back end) and platform/system (per-system files), which meet the core only
    through its contract, platform/core/backend.h
    platform/{jobs,raster,audio,movie}: libraries free of SDL

The rules, each refused with its own message:
  1. an include points down, never up or sideways into a folder not listed for it;
  2. the game (base, object, scene) includes only the API headers; main may add platform/harness;
  3. only the core, the back end and the per-system files include the contract, and of the core
     the back end includes nothing else;
  4. nothing includes the back end but the back end itself;
  5. SDL's headers are included by the back end only.

Usage: scripts/check-layers.py [SRC_DIR]   (default: src/ of this checkout)
"""
import pathlib
import re
import sys

API = "platform"  # the headers directly in platform/: what the game may use
CONTRACT = "platform/core/backend.h"
BACKEND = "platform/sdl"
LIBRARIES = ["platform/jobs", "platform/raster", "platform/audio", "platform/movie"]

# Folder -> the folders its files may include from (besides its own).
ALLOWED = {
    "main": ["scene", "object", "base", API, "platform/harness"],
    # The score board beside the game: it reads replays with the game's own reader and plays them
    # with the game's program, never calling the game's layers.
    "scores": ["platform/harness"],
    "scene": ["object", "base", API],
    "object": ["base", API],
    "base": [API],
    API: [],
    "platform/harness": [API],
    "platform/core": [API, "platform/harness"] + LIBRARIES,
    "platform/system": ["platform/core", API] + LIBRARIES,
    BACKEND: ["platform/core", API, "platform/harness", "platform/system"] + LIBRARIES,
    "platform/jobs": [],
    "platform/raster": [],
    "platform/audio": ["platform/jobs"],
    "platform/movie": ["platform/jobs", "platform/raster"],
}
# Who may include the contract; of the core, the back end sees the contract alone. (The per-system
# files are halves of the core: they define what core headers declare, so they may include them.)
CONTRACT_USERS = {"platform/core", BACKEND, "platform/system"}
CONTRACT_ONLY = {BACKEND}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(path):
    """'platform/sdl/web/x.cpp' -> 'platform/sdl', 'platform/font.h' -> 'platform', 'scene/a.h' -> 'scene'."""
    parts = pathlib.PurePosixPath(path).parts[:-1]
    if not parts:
        return ""
    if parts[0] == "platform" and len(parts) > 1:
        return "platform/" + parts[1]
    return parts[0]


def fault_of(here, bracket, name):
    """What is wrong with `#include name` in a file of folder `here`, or None."""
    if bracket == "<":
        if re.match(r"(SDL2/)?SDL[_.]", name) and here != BACKEND:
            return f"SDL is included only by {BACKEND}/"
        return None
    if "/" not in name:
        return None  # a file beside this one
    target = folder_of(name)
    if target == BACKEND and here != BACKEND:
        return f"nothing includes the back end ({BACKEND}/) but the back end"
    if name == CONTRACT:
        if here not in CONTRACT_USERS:
            return f"the contract {CONTRACT} is for the core, the back end and platform/system/ only"
        return None
    if target == "platform/core" and here in CONTRACT_ONLY:
        return f"{here}/ sees the core only through its contract, {CONTRACT}"
    if target != here and target not in ALLOWED[here]:
        if here in ("base", "object", "scene") and target.startswith("platform/"):
            return f"the game includes only the platform API (the headers directly in platform/), not {target}/"
        return f"{here}/ may include only from {', '.join([here] + ALLOWED[here])}"
    return None


def check(src):
    faults = []
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".h", ".cpp") or not file.is_file():
            continue
        rel = file.relative_to(src).as_posix()
        here = folder_of(rel)
        if here not in ALLOWED:
            faults.append(f"{rel}: folder '{here or '.'}' is in no layer (add it to scripts/check-layers.py)")
            continue
        for number, line in enumerate(file.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            bracket, name = m.groups()
            why = fault_of(here, bracket, name)
            if why:
                close = ">" if bracket == "<" else '"'
                faults.append(f"{rel}:{number}: #include {bracket}{name}{close}: {why}")
    return faults


def main():
    src = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src"
    if not src.is_dir():
        print(f"check-layers: {src} is not a folder", file=sys.stderr)
        return 2
    faults = check(src)
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"check-layers: {len(faults)} include(s) against the layers", file=sys.stderr)
        return 1
    print("check-layers: every include keeps to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
