#!/usr/bin/python3
"""Runs pelmark-headless on one of the title's input scripts and checks the trace it writes."""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from checks import check, events, read_trace, report  # noqa: E402


def run_headless(args, script, frames, seed=1, screenshots=(), extra=()):
    os.makedirs(args.work, exist_ok=True)
    trace = os.path.join(args.work, f"trace_seed{seed}.jsonl")
    cmd = [args.bin, "--frames", str(frames), "--seed", str(seed), "--data", args.data,
           "--input", os.path.join(args.scripts, script), "--trace", trace, *extra]
    for frame, name in screenshots:
        os.makedirs(args.screenshots, exist_ok=True)
        cmd += ["--screenshot", f"{frame}:{os.path.join(args.screenshots, name)}"]
    result = subprocess.run(cmd, capture_output=True, text=True, timeout=100)
    if result.returncode != 0:
        sys.exit(f"pelmark-headless exited with {result.returncode}: {result.stderr.strip()}")
    lines = read_trace(trace)
    check([l["frame"] for l in lines] == list(range(frames)), "one trace line per pass, frames 0..N-1")
    return lines


def plays(line, file):
    return [e for e in events(line, "play_sound") if e.get("file") == file]


def scene_changes(lines):
    return [(l["frame"], e["to"]) for l in lines for e in events(l, "change_scene")]


def check_png(path, what):
    from PIL import Image
    if not check(os.path.exists(path), f"screenshot {path} written"):
        return None
    image = Image.open(path).convert("RGB")
    check(image.size == (480, 640), f"{what}: 480x640, got {image.size}")
    return image


def dark(pixel):
    return sum(pixel) < 40


def start_to_play(args):
    lines = run_headless(args, "start_to_play.input", 120,
                         screenshots=[(20, "title_idle.png"), (87, "title_iris_half.png")])
    # Title music from construction, before the first frame.
    music = plays(lines[0], "sound/pelmark_title.ogg")
    check(len(music) == 1 and music[0]["type"] == "loop", f"title music loops from frame 0: {music}")
    # The press: count 1 at pass 30, count 2 at pass 31 starts the fade-out with the spread sound.
    spread = [(l["frame"], e) for l in lines for e in plays(l, "sound/spread.ogg")]
    check([f for f, _ in spread] == [31], f"spread played once at pass 31: {spread}")
    if spread:
        check(spread[0][1].get("volume") == 160, f"spread at volume 160: {spread[0][1]}")
    # 65 updates from the press to the request, which follows the release of everything.
    changes = scene_changes(lines)
    check(changes == [(95, "CGameScene")], f"one change_scene to CGameScene at pass 95: {changes}")
    ops95 = [e["op"] for e in lines[95]["events"]]
    check(ops95 == ["release_all_images", "release_all_sounds", "change_scene"],
          f"pass 95 releases all images, all sounds, then asks for the game: {ops95}")
    check(all(l["scene"] == "CMenuScene" for l in lines[:96]), "title current up to pass 95")
    check(all(l["scene"] == "CGameScene" for l in lines[96:]), "play scene current from pass 96")
    check(not any(plays(l, "sound/water.ogg") for l in lines[:96]), "no ripple on the button")

    idle = check_png(os.path.join(args.screenshots, "title_idle.png"), "idle title")
    if idle:
        colours = len(set(idle.getdata()))
        check(colours > 50, f"idle title shows a picture ({colours} colours)")
    iris = check_png(os.path.join(args.screenshots, "title_iris_half.png"), "half-closed iris")
    if iris:
        corners = [iris.getpixel(p) for p in [(0, 0), (479, 0), (0, 639), (479, 639)]]
        check(all(dark(c) for c in corners), f"iris corners black: {corners}")
        # Pass 87: FadeAlpha 227, c = 0.179, an opening about 258 px across and 344 px down.
        check(not dark(iris.getpixel((240, 320))), "iris still open at the centre")
        check(dark(iris.getpixel((60, 320))) and dark(iris.getpixel((420, 320))),
              "iris closed at the sides")
        check(dark(iris.getpixel((240, 60))) and dark(iris.getpixel((240, 600))),
              "iris closed above and below")


def ripples(args):
    frames = 80
    lines = run_headless(args, "ripples.input", frames, screenshots=[(70, "title_ripples.png")])
    ticks = {20 + 8 * k for k in range(6)} | {64, 67}  # counts 1, 9, ..., 41 and the two clicks
    for line in lines:
        water = plays(line, "sound/water.ogg")
        if line["frame"] in ticks:
            if check(len(water) == 2, f"pass {line['frame']}: echo and water, got {water}"):
                check(water[0].get("frequency") in (11025, 22050, 44100, 88200),
                      f"pass {line['frame']}: echo at a quarter to twice the pitch: {water[0]}")
                check("frequency" not in water[1], f"pass {line['frame']}: water itself at its own pitch")
        else:
            check(not water, f"pass {line['frame']}: no water sound, got {water}")
    check(not scene_changes(lines), "the title stays")
    # Same seed, same input: the same run.
    again = run_headless(args, "ripples.input", frames)
    check(again == lines, "a second run with the same seed gives the same trace")
    other = run_headless(args, "ripples.input", frames, seed=2)
    pitches = lambda ls: [e.get("frequency") for l in ls for e in plays(l, "sound/water.ogg")]
    check(len(pitches(other)) == len(pitches(lines)), "another seed makes as many ripples")
    shot = check_png(os.path.join(args.screenshots, "title_ripples.png"), "ripples")
    if shot:
        colours = len(set(shot.getdata()))
        check(colours > 50, f"ripples screenshot shows a picture ({colours} colours)")


def sound_room_wins(args):
    lines = run_headless(args, "sound_room_wins.input", 100)
    changes = scene_changes(lines)
    check(changes == [(95, "CGameScene"), (95, "CConfigScene")],
          f"both requests in pass 95, the sound room last: {changes}")
    check(lines[96]["scene"] == "CConfigScene", f"the sound room follows: {lines[96]['scene']}")


def second_visit(args):
    lines = run_headless(args, "second_visit.input", 60,
                         extra=["--trace-ops", "draw_image,change_scene,play_sound,stop_sound"])
    changes = scene_changes(lines)
    check(changes == [(20, "CConfigScene"), (40, "CMenuScene")], f"to the sound room and back: {changes}")
    stops = [(l["frame"], e.get("file")) for l in lines for e in events(l, "stop_sound")]
    check((20, "sound/pelmark_title.ogg") in stops, f"S stops the title music: {stops}")
    titles = [l for l in lines if l["scene"] == "CMenuScene"]
    check([l["frame"] for l in titles] == list(range(21)) + list(range(41, 60)), "title passes")
    # The background carries on where the first visit left it: one pixel per title frame.
    offsets = []
    for line in titles:
        tiles = [e for e in events(line, "draw_image") if e["file"] == "pic/title_back.png"]
        check(len(tiles) == 256, f"pass {line['frame']}: 256 background tiles, got {len(tiles)}")
        if tiles:
            offsets.append(tiles[0]["x"] + 1700)
    check(offsets == list(range(1, len(titles) + 1)), f"scroll offsets 1, 2, ...: {offsets}")
    # The second visit loads its pictures and music afresh.
    logo = [e for e in events(lines[41], "draw_image") if e["file"] == "pic/title_logo.png"]
    check(len(logo) == 1, "logo drawn on the second visit")
    music = plays(lines[41], "sound/pelmark_title.ogg")
    check(len(music) == 1 and music[0]["type"] == "loop", f"title music again at pass 41: {music}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("run", choices=["start_to_play", "ripples", "sound_room_wins", "second_visit"])
    parser.add_argument("--bin", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--scripts", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()
    globals()[args.run](args)
    sys.exit(report(args.run))


if __name__ == "__main__":
    main()
