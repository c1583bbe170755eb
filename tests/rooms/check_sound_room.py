#!/usr/bin/python3
"""Runs pelmark-headless from the title into the sound room and back, and checks its trace and
screenshots: the room is reached with S, the third track plays, Escape stops it and the title
follows with its own music; the credits of the track list stand in one column."""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from checks import check, events, read_trace, report  # noqa: E402

FRAMES = 230
IDLE_SHOT, PLAYING_SHOT = 70, 140
THIRD_TRACK = "sound/pelmark_title3.ogg"
def credit_columns(path):
    """x of the first lit pixel right of the titles (x >= 300) in each of the five list rows."""
    from PIL import Image
    image = Image.open(path).convert("RGB")
    check(image.size == (480, 640), f"{path}: 480x640")
    columns = []
    for i in range(5):
        top = 300 + 50 * i
        found = None
        for x in range(300, 480):
            if any(sum(image.getpixel((x, y))) > 600 for y in range(top, top + 20)):
                found = x
                break
        columns.append(found)
    return columns, image


def cursor_text(line):
    return [(e["text"], e["y"]) for e in events(line, "draw_text") if e["x"] == 35]


def main():
    parser = argparse.ArgumentParser()
    for name in ("bin", "data", "input", "work", "screenshots"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    os.makedirs(args.screenshots, exist_ok=True)
    trace = os.path.join(args.work, "trace.jsonl")
    idle = os.path.join(args.screenshots, "sound_room_idle.png")
    playing = os.path.join(args.screenshots, "sound_room_playing.png")
    for path in (idle, playing):
        if os.path.exists(path):
            os.remove(path)
    cmd = [args.bin, "--frames", str(FRAMES), "--seed", "1", "--data", args.data, "--input", args.input,
           "--trace", trace, "--screenshot", f"{IDLE_SHOT}:{idle}", "--screenshot", f"{PLAYING_SHOT}:{playing}"]
    result = subprocess.run(cmd, capture_output=True, text=True, timeout=150)
    if result.returncode != 0:
        sys.exit(f"pelmark-headless exited with {result.returncode}: {result.stderr.strip()}")
    lines = read_trace(trace)
    by_frame = {l["frame"]: l for l in lines}

    changes = [(l["frame"], e["to"]) for l in lines for e in events(l, "change_scene")]
    room_frames = [l["frame"] for l in lines if l["scene"] == "CConfigScene"]
    if not check(room_frames, f"the sound room is reached from the title with S (scene changes: {changes})"):
        return report()
    entered = room_frames[0]
    check(changes and changes[0] == (30, "CConfigScene"), f"S held at pass 30 asks for the room: {changes[:1]}")
    check(entered == 31, f"the room is current from the pass after the request, got {entered}")

    plays = [(l["frame"], e["file"], e["type"]) for l in lines for e in events(l, "play_sound")
             if l["scene"] == "CConfigScene"]
    check(plays == [(80, THIRD_TRACK, "once")], f"Enter at pass 80 plays the third track once: {plays}")

    stops = [(l["frame"], e["file"]) for l in lines for e in events(l, "stop_sound") if l["scene"] == "CConfigScene"]
    check(stops == [(200, THIRD_TRACK)], f"Escape stops the third track: {stops}")
    check((200, "CMenuScene") in changes, f"Escape asks for the title: {changes}")
    check(room_frames[-1] == 200, f"the room is current up to the Escape pass, last {room_frames[-1]}")
    check(by_frame.get(201, {}).get("scene") == "CMenuScene", "the title follows in the next pass")
    title_music = [e for e in events(by_frame.get(201, {"events": []}), "play_sound") if e["type"] == "loop"]
    check(title_music, "the title starts its own music in that pass")

    check(cursor_text(by_frame[IDLE_SHOT]) == [("→", 400)], f"idle cursor on the third line: "
          f"{cursor_text(by_frame[IDLE_SHOT])}")
    check(cursor_text(by_frame[PLAYING_SHOT]) == [("♪", 400)], f"note while playing: "
          f"{cursor_text(by_frame[PLAYING_SHOT])}")
    texts = events(by_frame[IDLE_SHOT], "draw_text")
    check(len(texts) == 11, f"eleven texts a frame, got {len(texts)}")

    for path, what in ((idle, "idle"), (playing, "playing")):
        if not check(os.path.exists(path), f"screenshot {path} written"):
            continue
        columns, image = credit_columns(path)
        check(None not in columns and len(set(columns)) == 1, f"{what}: credits in one column, got x {columns}")
        # The room has no background picture: black around the text.
        check(sum(image.getpixel((470, 250))) == 0, f"{what}: black background")
    return report("sound room")


if __name__ == "__main__":
    sys.exit(main())
