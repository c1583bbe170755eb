#!/usr/bin/env python3
"""Fails when an #include in src/ points up a layer, or SDL is included outside the SDL back end.

The layers, top to bottom (README.md, "Architecture"):
    main -> scene -> object -> base -> platform -> platform/{core,harness,jobs,raster,audio,movie,sdl,system}
The game layers reach the platform only through its API (the headers directly in platform/).
The SDL back end (platform/sdl) implements that API, so it may include the platform's headers;
nothing but the back end includes SDL or platform/sdl.

Usage: scripts/check-layers.py [SRC_DIR]   (default: src/ of this checkout)
"""
import pathlib
import re
import sys

PLATFORM_PARTS = ["core", "harness", "jobs", "raster", "audio", "movie", "sdl", "system"]
GAME_API = ["platform"]  # the headers directly in platform/, not its sub-folders

# Folder -> the folders its files may include from (besides its own).
ALLOWED = {
    "main": ["scene", "object", "base", "platform/harness"] + GAME_API,
    "scene": ["object", "base"] + GAME_API,
    "object": ["base"] + GAME_API,
    "base": GAME_API,
    "platform": ["platform/" + p for p in PLATFORM_PARTS if p != "sdl"],
    "platform/core": ["platform"] + ["platform/" + p for p in PLATFORM_PARTS if p != "sdl"],
    "platform/harness": ["platform"],
    "platform/sdl": ["platform"] + ["platform/" + p for p in PLATFORM_PARTS if p != "sdl"],
    "platform/jobs": [],
    "platform/raster": [],
    "platform/audio": ["platform/jobs"],
    "platform/movie": ["platform/jobs", "platform/raster"],
    "platform/system": ["platform/core", "platform/jobs"],  # the per-system halves of core headers
}
SDL_FOLDERS = {"platform/sdl"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(path):
    """'platform/sdl/font.cpp' -> 'platform/sdl', 'scene/task.h' -> 'scene'."""
    parts = pathlib.PurePosixPath(path).parts[:-1]
    if not parts:
        return ""
    if parts[0] == "platform" and len(parts) > 1:
        return "platform/" + parts[1]
    return parts[0]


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
            where = f"{rel}:{number}: #include {bracket}{name}{'>' if bracket == '<' else chr(34)}"
            if bracket == "<":
                if re.match(r"(SDL2/)?SDL[_.]", name) and here not in SDL_FOLDERS:
                    faults.append(f"{where}: SDL is included only by platform/sdl/")
                continue
            target = folder_of(name)
            if "/" not in name:
                continue  # a file beside this one
            if target != here and target not in ALLOWED[here]:
                faults.append(f"{where}: {here}/ may include only from {', '.join([here] + ALLOWED[here])}")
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
    print("check-layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
