#!/usr/bin/python3
"""The conveniences around the game, in a real (virtual) X window driven with real X events:

1. A session recorded with --record (start a game from the title, fire shots, back with Escape),
   closed through its window, then replayed by pelmark-headless and by pelmark --replay: all
   three traces agree frame by frame (scene changes, sounds started and stopped, everything traced).
2. F12 leaves a 480x640 PNG in the user's data folder; F12 never reaches the game.
3. F11, then a new start: the game comes back fullscreen (the settings file remembered it);
   --windowed is for one run only.

Every wait is for a condition (a window, a line of the trace, a file), never a fixed time.

Usage: record_replay.py --game PATH --headless PATH --work DIR
"""
import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CLOSE_WINDOW = os.path.join(HERE, "..", "smoke", "close_window.py")
TIMEOUT = float(os.environ.get("PELMARK_REPLAY_TIMEOUT", "120"))  # seconds per condition (slow builds)


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(what, condition, timeout=TIMEOUT, alive=None, detail=None):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        if alive is not None and alive.poll() is not None:
            fail(f"the game ended (code {alive.returncode}) while waiting for {what}")
        time.sleep(0.05)
    fail(f"timed out waiting for {what}" + (f" ({detail()})" if detail else ""))


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True).stdout


def read_trace(path):
    """The complete lines written so far (the last one may still be on its way)."""
    lines = []
    try:
        with open(path, encoding="utf-8") as f:
            for raw in f:
                if raw.endswith("\n"):
                    lines.append(json.loads(raw))
    except FileNotFoundError:
        pass
    return lines


STARTED = []  # every program this test started, so none outlives it


class Game:
    def __init__(self, game, args, work, env, log, focus=True):
        self.log = open(os.path.join(work, log), "w")
        # In the sanitizer build, a windowed session under the window manager ends with two 56-byte blocks
        # that a system library (no frame pointers, unloaded at exit) never freed: nothing names them, so no
        # suppression can. Leak checks stay on for the headless replays here and for the rest of the suite.
        env = dict(env, ASAN_OPTIONS=env.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        self.proc = subprocess.Popen([game, *args], cwd=work, env=env, stdout=self.log, stderr=subprocess.STDOUT)
        STARTED.append(self.proc)
        out = wait_for("the window", lambda: self._find_window(), alive=self.proc)
        self.window = out
        if focus:
            wait_for("the window's focus", self._focused, alive=self.proc)

    def _focused(self):
        subprocess.run(["xdotool", "windowfocus", self.window], capture_output=True)
        r = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True)
        return r.stdout.strip() == self.window

    def _find_window(self):
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Pelmark!$"], capture_output=True, text=True)
        ids = r.stdout.split()
        return ids[0] if ids else None

    def geometry(self):
        """(width, height), or None while the window manager is still taking the window in."""
        r = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window], capture_output=True, text=True)
        if r.returncode != 0:
            return None
        values = dict(line.split("=", 1) for line in r.stdout.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def close(self):
        subprocess.run([sys.executable, CLOSE_WINDOW, self.window], check=True)
        wait_for("the game to end after its window was closed", lambda: self.proc.poll() is not None)
        self.log.close()
        return self.proc.returncode


def frames_seen(trace_path, game, at_least):
    """Waits until the game has shown frame `at_least`; returns the trace read so far."""
    return wait_for(f"frame {at_least}", lambda: (lambda t: t if t and t[-1]["frame"] >= at_least else None)(
        read_trace(trace_path)), alive=game.proc)


def scene_changes(trace):
    return [(line["frame"], e["to"]) for line in trace for e in line["events"] if e["op"] == "change_scene"]


def sound_events(trace):
    return [(line["frame"], e["op"], e.get("file")) for line in trace for e in line["events"]
            if e["op"] in ("play_sound", "stop_sound")]


def compare(name, live, other):
    if len(live) != len(other):
        fail(f"{name}: {len(other)} frames, the session had {len(live)}")
    for a, b in zip(live, other):
        if a != b:
            fail(f"{name}: frame {a['frame']} differs\n  session: {json.dumps(a)[:600]}\n  {name}: {json.dumps(b)[:600]}")
    print(f"{name}: {len(other)} frames agree with the session")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def record_and_replay(args, env, work):
    rec = os.path.join(work, "session.replay")
    live = os.path.join(work, "session.jsonl")
    game = Game(args.game, ["--record", rec, "--trace", live], work, env, "session.log")

    # The title: the start button, pressed for a few frames once the title has settled.
    frames_seen(live, game, 60)
    xdotool("mousemove", "--window", game.window, 240, 440)
    frames_seen(live, game, read_trace(live)[-1]["frame"] + 3)
    xdotool("mousedown", 1)
    frames_seen(live, game, read_trace(live)[-1]["frame"] + 5)
    xdotool("mouseup", 1)
    wait_for("the play scene", lambda: any(to == "CGameScene" for _, to in scene_changes(read_trace(live))),
             alive=game.proc)

    # Shots at different places, each once the launcher may fire again (31 frames).
    for x, y in ((120, 200), (360, 260), (240, 120), (60, 330)):
        xdotool("mousemove", "--window", game.window, x, y)
        frames_seen(live, game, read_trace(live)[-1]["frame"] + 35)
        xdotool("mousedown", 1)
        frames_seen(live, game, read_trace(live)[-1]["frame"] + 3)
        xdotool("mouseup", 1)
    frames_seen(live, game, read_trace(live)[-1]["frame"] + 40)

    # F12: a picture of the frame on show, at the game's own size; the game never sees the key.
    shots = os.path.join(env["XDG_DATA_HOME"], "pelmark", "screenshots")
    xdotool("key", "F12")
    shot = wait_for("the F12 screenshot", lambda: [os.path.join(shots, n) for n in os.listdir(shots)
                                                   if n.endswith(".png")] if os.path.isdir(shots) else None,
                    alive=game.proc)[0]
    wait_for("the screenshot written whole", lambda: os.path.getsize(shot) > 1000)
    if png_size(shot) != (480, 640):
        fail(f"F12 wrote a {png_size(shot)} picture, not 480x640")
    print(f"F12: {os.path.basename(shot)} is 480x640")

    # Escape: back to the title.
    xdotool("keydown", "Escape")
    wait_for("the title after Escape", lambda: scene_changes(read_trace(live))[-1][1] == "CMenuScene",
             alive=game.proc)
    xdotool("keyup", "Escape")
    frames_seen(live, game, read_trace(live)[-1]["frame"] + 20)
    code = game.close()
    if code != 0:
        fail(f"the recording session exited with {code}")

    session = read_trace(live)
    with open(rec) as f:
        text = f.read()
    print(f"recorded {len(session)} frames, {text.count(chr(10))} replay lines")
    if "press left" not in text or "press escape" not in text:
        fail("the replay lacks the clicks or the Escape")
    if "key:88" in text:
        fail("F12 reached the game's keys")
    changes = scene_changes(session)
    print("scene changes:", changes)
    print(f"sounds: {len(sound_events(session))} events")
    if [to for _, to in changes] != ["CGameScene", "CMenuScene"]:
        fail(f"expected the play scene and back to the title, saw {changes}")

    # The same session, headless: its seed and length come from the replay itself.
    replayed = os.path.join(work, "headless.jsonl")
    subprocess.run([args.headless, "--input", rec, "--trace", replayed], cwd=work, env=env, check=True)
    compare("pelmark-headless --input", session, read_trace(replayed))
    if scene_changes(read_trace(replayed)) != changes or sound_events(read_trace(replayed)) != sound_events(session):
        fail("scene changes or sounds differ")

    # And in the window again: it plays to the replay's end and closes by itself.
    windowed = os.path.join(work, "window-replay.jsonl")
    again = Game(args.game, ["--replay", rec, "--trace", windowed], work, env, "window-replay.log", focus=False)
    wait_for("the window replay to end by itself", lambda: again.proc.poll() is not None)
    if again.proc.returncode != 0:
        fail(f"pelmark --replay exited with {again.proc.returncode}")
    compare("pelmark --replay", session, read_trace(windowed))

    # Cut short (as by a crash while recording): both programs refuse it, naming the line, and
    # neither opens a window or plays a frame of it.
    cut = os.path.join(work, "cut.replay")
    with open(cut, "w") as f:
        f.write(text[:text.rindex("# end")])
    last_line = text[:text.rindex("# end")].count("\n")
    for program in (args.headless, args.game):
        r = subprocess.run([program, "--input" if program == args.headless else "--replay", cut, "--trace",
                            os.path.join(work, "cut.jsonl")], cwd=work, env=env, capture_output=True, text=True,
                           timeout=TIMEOUT)
        if r.returncode != 2 or f"cut.replay:{last_line}: no end line" not in r.stderr:
            fail(f"{os.path.basename(program)} took a truncated replay: code {r.returncode}, {r.stderr!r}")
        if os.path.exists(os.path.join(work, "cut.jsonl")):
            fail(f"{os.path.basename(program)} ran frames of a truncated replay")
    print("a truncated replay is refused by both programs")


def fullscreen_is_remembered(args, env, work):
    # Fullscreen is the window manager's to grant: a small one that knows the standard hints.
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    STARTED.append(wm)
    wait_for("the window manager", lambda: subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                                                          capture_output=True, text=True).stdout.count("window id"))
    screen = tuple(int(v) for v in xdotool("getdisplaygeometry").split())
    # The key goes to the window itself: a window manager may keep the focus elsewhere for a while.
    game = Game(args.game, [], work, env, "first.log", focus=False)
    wait_for("a first start's 480x640 window", lambda: game.geometry() == (480, 640), alive=game.proc,
             detail=lambda: f"window {game.window} is {game.geometry()}")
    xdotool("key", "--window", game.window, "F11")
    wait_for("fullscreen after F11", lambda: game.geometry() == screen, alive=game.proc)
    if game.close() != 0:
        fail("the game did not exit 0")
    settings = os.path.join(env["XDG_CONFIG_HOME"], "pelmark", "settings.ini")
    with open(settings) as f:
        text = f.read()
    if "fullscreen = yes" not in text:
        fail(f"settings.ini does not remember fullscreen:\n{text}")

    game = Game(args.game, [], work, env, "second.log", focus=False)
    wait_for("the second start to come back fullscreen", lambda: game.geometry() == screen, alive=game.proc)
    print(f"F11, then a new start: fullscreen {screen[0]}x{screen[1]}")
    if game.close() != 0:
        fail("the game did not exit 0")

    # --windowed is for one run: the file still says fullscreen afterwards.
    game = Game(args.game, ["--windowed"], work, env, "third.log", focus=False)
    wait_for("--windowed to open 480x640", lambda: game.geometry() == (480, 640), alive=game.proc)
    if game.close() != 0:
        fail("the game did not exit 0")
    with open(settings) as f:
        if "fullscreen = yes" not in f.read():
            fail("--windowed changed the remembered setting")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--headless", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    # A display number of the server's own choosing: other tests may hold any fixed one. -noreset: an
    # X server starts over when its last client leaves and refuses connections meanwhile.
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                             "-noreset"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_fd,))
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        number = f.readline().strip()
    if not number:
        fail("Xvfb did not start")
    display = f":{number}"
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy",
               XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_DATA_HOME=os.path.join(work, "data"))
    env.pop("SDL_VIDEODRIVER", None)
    os.environ["DISPLAY"] = display
    try:
        wait_for("the X server", lambda: subprocess.run(["xdpyinfo"], env=env, capture_output=True).returncode == 0)
        record_and_replay(args, env, work)
        fullscreen_is_remembered(args, env, work)
    finally:
        for proc in STARTED:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        xvfb.terminate()
        xvfb.wait()
    print("ok")


if __name__ == "__main__":
    main()
