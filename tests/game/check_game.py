#!/usr/bin/python3
"""Script-driven game runs, checked against the play scene's timeline in the JSON Lines trace.

  check_game.py timeline --driver BIN --data DIR --out DIR --shots DIR   play scene from its first frame
  check_game.py clears   --driver BIN --data DIR --out DIR --shots DIR   forced hits and mission clears
  check_game.py whole    --headless BIN --data DIR --out DIR --shots DIR from the title to the result screen

Each run writes its trace into --out and its screenshots, for review, into --shots.
"""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from checks import check, expect_eq, read_trace, report  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ALL_OPS = "play_sound,stop_sound,change_scene,set_mouse,movie,draw_image,release_all_images,release_all_sounds"
MUSIC = ("sound/pelmark.ogg", "sound/pelmark_rev.ogg")


def run(cmd):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    print("+", " ".join(cmd), flush=True)
    done = subprocess.run(cmd, env=env)
    if done.returncode != 0:
        sys.exit(f"run failed with exit code {done.returncode}")


def ends(value, *suffixes):
    return isinstance(value, str) and any(value.endswith(s) for s in suffixes)


class Game:
    """The trace seen from the play scene: u is the scene's update number, counted from 0."""

    def __init__(self, lines, start):
        self.lines = {line["frame"] - start: line for line in lines}
        self.start = start

    def events(self, u, op=None):
        line = self.lines.get(u)
        if line is None:
            return []
        return [e for e in line["events"] if op is None or e["op"] == op]

    def frames(self, pred, lo=None, hi=None):
        us = sorted(u for u in self.lines if (lo is None or u >= lo) and (hi is None or u <= hi))
        return [u for u in us if any(pred(e) for e in self.lines[u]["events"])]

    def drawn(self, *files, lo=0, hi=None):
        return self.frames(lambda e: e["op"] == "draw_image" and ends(e.get("file"), *files), lo, hi)

    def played(self, *files, lo=0, hi=None):
        return self.frames(lambda e: e["op"] == "play_sound" and ends(e.get("file"), *files), lo, hi)

    def movie(self, file, action, lo=0, hi=None):
        return self.frames(lambda e: e["op"] == "movie" and ends(e.get("file"), file)
                           and e.get("action") == action, lo, hi)

    def clock(self, u):
        digits = [e for e in self.events(u, "draw_image") if ends(e.get("file"), "pic/number.png")]
        return [(e.get("tile"), e.get("x"), e.get("y")) for e in digits]

    def scene(self, u):
        line = self.lines.get(u)
        return line["scene"] if line else None


def span(lo, hi):
    return list(range(lo, hi + 1))


def first_game_frame(lines):
    for line in lines:
        if line["scene"] == "CGameScene":
            return line["frame"]
    sys.exit("the trace never reaches the play scene")


def check_countdown(g):
    expect_eq(g.played("sound/startcount.ogg", hi=3179), [0, 30, 60], "startcount plays")
    expect_eq(g.played("sound/start!!.ogg", hi=3179), [90], "start!! plays")
    expect_eq(g.drawn("pic/count3.png", hi=3179), span(0, 28), "count3 draws")
    expect_eq(g.drawn("pic/count2.png", hi=3179), span(29, 58), "count2 draws")
    expect_eq(g.drawn("pic/count1.png", hi=3179), span(59, 88), "count1 draws")
    expect_eq(g.drawn("pic/start.png", hi=3179), span(89, 118), "start image draws")
    expect_eq(g.drawn("pic/back.png", hi=3179), span(0, 120), "countdown backdrop draws")
    for op in ("set_mouse", "change_scene", "stop_sound", "movie"):
        expect_eq(g.frames(lambda e, op=op: e["op"] == op, 0, 120), [], f"{op} during the countdown")
    # The first play frame: music, movie 1 and the first drop (left lane).
    check(g.played(*MUSIC)[:1] == [121], "music starts in update 121")
    check(g.movie("pic/movie1.gif", "play")[:1] == [121], "movie 1 starts in update 121")
    drops = g.drawn("pic/drop_red.png", "pic/drop_blue.png", hi=3179)
    check(drops[:1] == [121], f"first drop drawn in update 121 (got {drops[:1]})")
    first = [e for e in g.events(121, "draw_image") if ends(e.get("file"), "drop_red.png", "drop_blue.png")]
    check(first and 40 <= first[0]["x"] <= 160, f"first drop in the left lane: {first[:1]}")
    expect_eq(g.clock(120), [(5, 105, 30), (0, 135, 29)], "clock in draw 120")
    expect_eq(g.clock(121), [(4, 105, 30), (9, 135, 29)], "clock in draw 121")
    # Draw order: background, backdrop, field, frame, clock, overlays.
    order = [e["file"] for e in g.events(120, "draw_image")]
    want = ["pic/movie1.gif", "pic/back.png", "pic/frame.png", "pic/number.png", "pic/number.png",
            "pic/mission_30.png"]
    expect_eq([f for f in order if not ends(f, "drop_red.png", "drop_blue.png")],
              want, "draw order of update 120")


def check_timeline(g, pointer=True):
    check_countdown(g)
    expect_eq(g.drawn("pic/mission_30.png"), span(120, 163) + span(166, 209), "mission_30 banner draws")
    expect_eq(g.played("sound/youmakepelmark!!.ogg"), [], "no clear cue")
    expect_eq(g.drawn("pic/mission_clear.png"), [], "no mission_clear banner")
    expect_eq(g.played("sound/gameend.ogg"), [3121], "gameend plays")
    expect_eq(g.movie("pic/movie1.gif", "pause"), [3121], "movie 1 pauses at time up")
    expect_eq(g.frames(lambda e: e["op"] == "stop_sound" and ends(e.get("file"), *MUSIC)), [3121],
              "music stops at time up")
    expect_eq(g.drawn("pic/finish.png"), span(3121, 3179), "finish image draws")
    expect_eq(g.clock(3120), [(0, 105, 30), (0, 135, 29)], "clock in draw 3120")
    expect_eq(g.clock(3179), [(0, 105, 30), (0, 135, 29)], "clock in the last draw")
    changes = g.frames(lambda e: e["op"] == "change_scene", 0)
    check(changes[:1] == [3179], f"result asked for in update 3179 (got {changes[:1]})")
    check(all(e.get("to") == "CResultScene" for e in g.events(3179, "change_scene")), "asks for the result")
    expect_eq(g.scene(3179), "CGameScene", "the play scene still runs update 3179")
    expect_eq(g.scene(3180), "CResultScene", "the result scene follows")
    # The ending: nothing but drawing happens.
    quiet = g.frames(lambda e: e["op"] != "draw_image", 3122, 3178)
    expect_eq(quiet, [], "events during the ending")
    if pointer:
        moves = {u: [(e["x"], e["y"]) for e in g.events(u, "set_mouse")]
                 for u in g.frames(lambda e: e["op"] == "set_mouse", 0, 3179)}
        expect_eq(moves, {130: [(0, 300)], 140: [(0, -50), (-10, -30)], 141: [(0, -30)]},
                  "pointer moves")


def check_clears(g, p1, p2, p3, hit):
    fragments = g.drawn("pic/drop_red.png", "pic/drop_blue.png", lo=hit, hi=hit)
    check(fragments, "drops drawn at the hit")
    splashes = g.drawn("pic/sprash_red.png", "pic/sprash_blue.png", lo=hit, hi=hit + 5)
    expect_eq(splashes, span(hit, hit + 5), "splashes after the hit")
    for n, (p, banner) in enumerate(((p1, "pic/mission_70.png"), (p2, "pic/mission_100.png")), 1):
        seq = [(e["op"], e.get("file"), e.get("action")) for e in g.events(p)
               if e["op"] in ("movie", "play_sound")]
        want = [("movie", "pic/movie1.gif", "pause"), ("movie", "pic/movie2.gif", "play"),
                ("play_sound", "sound/youmakepelmark!!.ogg", None)]
        expect_eq([s for s in seq if s[1] != "sound/spread.ogg" and not s[1].startswith("sound/combo")],
                  want, f"clear {n}: pause movie 1, play movie 2, clear cue")
        expect_eq(g.drawn("pic/movie2.gif", lo=p - 5, hi=p + 60), span(p, p + 51), f"clear {n}: movie 2 draws")
        expect_eq(g.movie("pic/movie2.gif", "pause", lo=p, hi=p + 60), [p + 52], f"clear {n}: movie 2 hands back")
        expect_eq(g.movie("pic/movie1.gif", "play", lo=p, hi=p + 60), [p + 52], f"clear {n}: movie 1 resumes")
        expect_eq(g.drawn("pic/mission_clear.png", lo=p - 5, hi=p + 100), span(p, p + 38), f"clear {n}: banner")
        expect_eq(g.drawn(banner, lo=p - 5, hi=p + 100), span(p + 45, p + 88), f"clear {n}: next mission banner")
    # The third clear ends the game in the same update.
    expect_eq(g.played("sound/youmakepelmark!!.ogg"), [p1, p2, p3], "clear cues")
    expect_eq(g.played("sound/gameend.ogg"), [p3], "gameend with the third clear")
    expect_eq(g.drawn("pic/finish.png"), span(p3, p3 + 58), "finish draws")
    expect_eq(g.drawn("pic/mission_clear.png", lo=p3), span(p3, p3 + 58), "mission_clear stays up")
    expect_eq(g.drawn("pic/movie2.gif", lo=p3), span(p3, p3 + 58), "movie 2 stays the background")
    changes = g.frames(lambda e: e["op"] == "change_scene", 0)
    check(changes[:1] == [p3 + 58], f"result asked for 58 updates after the third clear (got {changes[:1]})")


def shots(out, name, frames):
    os.makedirs(out, exist_ok=True)
    args = []
    for label, frame in frames:
        args += ["--screenshot", f"{frame}:{os.path.join(out, f'{name}_{label}.png')}"]
    return args


def screenshots_exist(out, name, frames):
    for label, _ in frames:
        path = os.path.join(out, f"{name}_{label}.png")
        check(os.path.getsize(path) > 0 if os.path.exists(path) else False, f"screenshot {path}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("what", choices=["timeline", "clears", "whole"])
    ap.add_argument("--driver")
    ap.add_argument("--headless")
    ap.add_argument("--data", required=True)
    ap.add_argument("--out", required=True, help="folder for the trace")
    ap.add_argument("--shots", required=True, help="folder for the screenshots")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    trace = os.path.join(a.out, f"{a.what}.jsonl")

    if a.what == "timeline":
        frames = [("countdown", 40), ("play", 400), ("finish", 3150)]
        run([a.driver, "--frames", "3190", "--seed", "3", "--data", a.data, "--trace", trace,
             "--trace-ops", ALL_OPS, "--input", os.path.join(HERE, "play_timeline.input")]
            + shots(a.shots, "timeline", frames))
        lines = read_trace(trace)
        check_timeline(Game(lines, first_game_frame(lines)))
        screenshots_exist(a.shots, "timeline", frames)
    elif a.what == "clears":
        hit, p1, p2, p3 = 560, 640, 840, 1040
        frames = [("fragments", hit + 4), ("splashes", hit + 10), ("clear", p1 + 10),
                  ("next_mission", p1 + 60), ("finish", p3 + 20)]
        run([a.driver, "--frames", str(p3 + 62), "--seed", "5", "--data", a.data, "--trace", trace,
             "--trace-ops", ALL_OPS, "--hit", str(hit), "--clear", str(p1), "--clear", str(p2),
             "--clear", str(p3)] + shots(a.shots, "clears", frames))
        lines = read_trace(trace)
        check_clears(Game(lines, first_game_frame(lines)), p1, p2, p3, hit)
        screenshots_exist(a.shots, "clears", frames)
    else:
        # The title's start button: the fade-out starts when the button has been held 2 frames
        # and runs 65 updates; the play scene comes right after it.
        expected_start = int(os.environ.get("PELMARK_GAME_START", "87"))
        offsets = [("countdown", 40), ("midgame", 700), ("finish", 3150), ("result", 3250)]

        def attempt(start):
            frames = [(label, start + off) for label, off in offsets]
            run([a.headless, "--frames", str(start + 3300), "--seed", "11", "--data", a.data,
                 "--trace", trace, "--trace-ops", ALL_OPS,
                 "--input", os.path.join(HERE, "whole_game.input")] + shots(a.shots, "whole", frames))
            lines = read_trace(trace)
            return lines, first_game_frame(lines)

        lines, start = attempt(expected_start)
        if start != expected_start:
            print(f"the play scene started at pass {start}, not {expected_start}: running again")
            lines, start = attempt(start)
        print(f"play scene from pass {start}")
        g = Game(lines, start)
        check_timeline(g, pointer=False)
        frames = [(label, start + off) for label, off in offsets]
        screenshots_exist(a.shots, "whole", frames)
        title = [line for line in lines if line["frame"] < start]
        check(all(line["scene"] == "CMenuScene" for line in title), "the title runs before the game")
        check(any(e["op"] == "release_all_images" for line in title for e in line["events"]),
              "the title releases all images before the game")
        check(any(line["scene"] == "CResultScene" for line in lines), "the result screen is reached")

    sys.exit(report(a.what))


if __name__ == "__main__":
    main()
