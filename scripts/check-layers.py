#!/usr/bin/env python3
"""Fails when an #include in src/ crosses the layers, or the ports' file lists disagree with the tree
(docs/architecture.md).

The layers, top to bottom:
    main -> scene -> object -> base -> the platform API (the headers directly in platform/)
    scores (the score board) -> platform/harness (the replay reader) only
and, behind the API:
    platform/core (the portable core) -> platform/harness (formats for headless runs)
    platform/sdl (the back end) and platform/ports (per-system files), which meet the core only
    through its contract, platform/core/backend.h; a port's sdl/ subfolder is part of the back end
    platform/null (the null back end and the null port, for tests): the contract and the header
    that declares what a port provides, nothing more of the core
    platform/{jobs,raster,audio,movie}: libraries free of SDL

The rules, each refused with its own message:
  1. an include points down, never up or sideways into a folder not listed for it;
  2. the game (base, object, scene) includes only the API headers; main may add platform/harness;
  3. only the core, the back end and the per-system files include the contract, and of the core
     the back end includes nothing else;
  4. nothing includes a back end (sdl, null) but that back end itself;
  5. SDL's headers are included by the back end only (platform/sdl/ and the ports' sdl/ folders);
and the ports' file lists (platform/ports/<port>.cmake, what each build compiles) agree with the tree:
  6. every source file under platform/ports/ is named in a port's list, and every name there exists;
  7. a port's own folder (ports/<port>/) is named only in that port's list;
  8. a port's back-end list names only files in sdl/ folders, its other lists none.

Usage: scripts/check-layers.py [SRC_DIR]   (default: src/ of this checkout)
       scripts/check-layers.py --port-files PORT [SRC_DIR]   prints the files PORT's lists name
"""
import pathlib
import re
import sys

API = "platform"  # the headers directly in platform/: what the game may use
CONTRACT = "platform/core/backend.h"
BACKEND = "platform/sdl"
NULL = "platform/null"  # a back end and a system at once, free of every library
BACKENDS = {BACKEND, NULL}
# What a port provides is declared in this core header: the null port defines it.
SYSTEM_HEADERS = {
    "platform/core/port.h",
}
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
    "platform/ports": ["platform/core", API] + LIBRARIES,
    BACKEND: ["platform/core", API, "platform/harness", "platform/ports"] + LIBRARIES,
    NULL: ["platform/core", API] + LIBRARIES,
    "platform/jobs": [],
    "platform/raster": [],
    "platform/audio": ["platform/jobs"],
    "platform/movie": ["platform/jobs", "platform/raster"],
}
# Who may include the contract; of the core, the back end sees the contract alone. (The per-system
# files are halves of the core: they define what core headers declare, so they may include them.)
CONTRACT_USERS = {"platform/core", BACKEND, NULL, "platform/ports"}
CONTRACT_ONLY = {BACKEND}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(path):
    """'platform/ports/web/sdl/x.cpp' -> 'platform/sdl', 'platform/ports/web/x.cpp' -> 'platform/ports',
    'platform/font.h' -> 'platform', 'scene/a.h' -> 'scene'."""
    parts = pathlib.PurePosixPath(path).parts[:-1]
    if not parts:
        return ""
    if parts[:2] == ("platform", "ports") and "sdl" in parts[2:]:
        return BACKEND  # a port's SDL-calling files are the back end's
    if parts[0] == "platform" and len(parts) > 1:
        return "platform/" + parts[1]
    return parts[0]


def fault_of(here, bracket, name):
    """What is wrong with `#include name` in a file of folder `here`, or None."""
    if bracket == "<":
        if re.match(r"(SDL2/)?SDL[_.]", name) and here != BACKEND:
            return f"SDL is included only by {BACKEND}/ and the ports' sdl/ folders"
        return None
    if "/" not in name:
        return None  # a file beside this one
    target = folder_of(name)
    if target in BACKENDS and here != target:
        return f"nothing includes the back end ({target}/) but the back end"
    if name == CONTRACT:
        if here not in CONTRACT_USERS:
            return f"the contract {CONTRACT} is for the core, the back end and platform/ports/ only"
        return None
    if target == "platform/core" and here in CONTRACT_ONLY:
        return f"{here}/ sees the core only through its contract, {CONTRACT}"
    if target == "platform/core" and here == NULL and name not in SYSTEM_HEADERS:
        return f"{here}/ sees the core only through its contract and the headers a system implements"
    if target != here and target not in ALLOWED[here]:
        if here in ("base", "object", "scene") and target.startswith("platform/"):
            return f"the game includes only the platform API (the headers directly in platform/), not {target}/"
        return f"{here}/ may include only from {', '.join([here] + ALLOWED[here])}"
    return None


PORTS = "platform/ports"
PORT_LIST = re.compile(r"(?:set|list\(APPEND)\(?\s*(PELMARK_PORT_\w*SOURCES)\s+([^)]*)\)")
BACKEND_LIST = "PELMARK_PORT_BACKEND_SOURCES"


def port_lists(src):
    """{port: [(list name, file relative to src)]} from platform/ports/<port>.cmake."""
    ports = {}
    for cmake in sorted((src / PORTS).glob("*.cmake")):
        text = re.sub(r"#.*", "", cmake.read_text(encoding="utf-8"))
        named = [(var, f"{PORTS}/{name}") for var, names in PORT_LIST.findall(text)
                 for name in names.split() if not name.startswith("$")]
        if named:
            ports[cmake.stem] = named
    return ports


def check_port_lists(src):
    faults = []
    ports = port_lists(src)
    listed = set()
    for port, named in ports.items():
        where = f"{PORTS}/{port}.cmake"
        for var, rel in named:
            listed.add(rel)
            parts = pathlib.PurePosixPath(rel).parts
            if not (src / rel).is_file():
                faults.append(f"{where}: {rel} is named in {var} but is not there")
            if parts[2] != "shared" and parts[2] != port:
                faults.append(f"{where}: {rel} is port {parts[2]}'s own file, named in port {port}'s list")
            if (var == BACKEND_LIST) != ("sdl" in parts[3:-1]):
                faults.append(f"{where}: {rel} in {var}: the back end's files (and only they) sit in sdl/ folders")
    if ports:
        for file in sorted((src / PORTS).rglob("*.cpp")):
            rel = file.relative_to(src).as_posix()
            if rel not in listed:
                faults.append(f"{rel}: named in no port's list ({PORTS}/<port>.cmake), so no build compiles it")
    return faults


def check(src):
    faults = check_port_lists(src)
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
    args = sys.argv[1:]
    port = None
    if args[:1] == ["--port-files"]:
        if len(args) < 2:
            print("usage: scripts/check-layers.py --port-files PORT [SRC_DIR]", file=sys.stderr)
            return 2
        port, args = args[1], args[2:]
    if len(args) > 1 or (args and args[0].startswith("-")):
        print("usage: scripts/check-layers.py [--port-files PORT] [SRC_DIR]", file=sys.stderr)
        return 2
    src = pathlib.Path(args[0]) if args else pathlib.Path(__file__).resolve().parent.parent / "src"
    if not src.is_dir():
        print(f"check-layers: {src} is not a folder", file=sys.stderr)
        return 2
    if port is not None:
        ports = port_lists(src)
        if port not in ports:
            print(f"check-layers: no port named {port} (the ports: {', '.join(ports)})", file=sys.stderr)
            return 2
        print("\n".join("src/" + rel for _, rel in ports[port]))
        return 0
    faults = check(src)
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"check-layers: {len(faults)} fault(s) against the layers or the ports' lists", file=sys.stderr)
        return 1
    print("check-layers: every include keeps to the layers, every port file to its list")
    return 0


if __name__ == "__main__":
    sys.exit(main())
