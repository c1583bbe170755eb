#!/usr/bin/python3
"""Hostile files, signals and two games at once, against the real programs: one table of cases, each
with the exit code and the words on stderr it must give, and what must hold of the files after.

  hostile_files.py --headless BIN [--game BIN] --work DIR [--only NAME]

The window cases run the game under an Xvfb of their own. The two-instance races slow every write
with strace (the windows where two writers meet are then wide) and run many rounds."""
import argparse
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import time
import zlib

TIMEOUT = int(os.environ.get("HOSTILE_TIMEOUT", "60"))  # generous: a busy machine; a hang shows as this


def wait_for(what, condition, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.02)
    raise AssertionError("timed out waiting for " + what)


def fnv1a(data):
    h = 2166136261
    for b in data:
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


def replay_text(body, passes, end=True):
    text = b"# pelmark replay 1 seed 7\n" + body
    if end:
        text += b"# end %d check %08x\n" % (passes, fnv1a(text))
    return text


class Run:
    def __init__(self, argv, env, timeout=TIMEOUT):
        p = subprocess.run(argv, env=env, capture_output=True, timeout=timeout)
        self.rc = p.returncode
        self.err = p.stderr.decode(errors="replace")


class Case:
    """One hostile input: set up files in `w`, run, expect rc and a pattern on stderr, then check."""

    def __init__(self, name, items, setup, argv, rc, pattern, check=None, game=False):
        self.name, self.items, self.setup, self.argv = name, items, setup, argv
        self.rc, self.pattern, self.check, self.game = rc, pattern, check, game


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def sparse(path, size, head=b""):
    with open(path, "wb") as f:
        f.write(head)
        f.truncate(size)


def settings_dir(w):
    d = os.path.join(w, "config", "pelmark")
    os.makedirs(d, exist_ok=True)
    return d


ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
# A visit of every scene: the sound room (a track played), a whole game, the result, the title.
TOUR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "faults", "tour.input")


def data_with(w, pic=None, sound=None):
    """A data folder of links to the game's own files, every PNG a link to `pic` and every Ogg to
    `sound` when given."""
    for kind, ext, instead in (("pic", ".png", pic), ("sound", ".ogg", sound)):
        os.makedirs(w + "/data/" + kind)
        for name in os.listdir(os.path.join(ASSETS, kind)):
            target = instead if instead and name.endswith(ext) else os.path.abspath(os.path.join(ASSETS, kind, name))
            os.symlink(target, w + "/data/" + kind + "/" + name)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def big_png(w):
    """A valid, fully transparent 4096 x 4096 picture (64 MiB decoded) in a 65 KB file."""
    rows = (b"\0" + bytes(4096 * 4)) * 4096
    path = w + "/big.png"
    write(path, b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 4096, 4096, 8, 6, 0, 0, 0)) +
          png_chunk(b"IDAT", zlib.compress(rows, 9)) + png_chunk(b"IEND", b""))
    return path


def ogg_crc(page):
    crc = 0
    for b in page:
        crc ^= b << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7 if crc & 0x80000000 else crc << 1) & 0xFFFFFFFF
    return crc


def long_claim_ogg(w):
    """Twenty seconds of silence (a few pages: the first tells where the sound starts) whose last page
    says the sound lasts 16 minutes at 44.1 kHz: 161 MiB decoded, within what one sound may be."""
    raw = w + "/silence.raw"
    write(raw, bytes(20 * 44100 * 4))
    path = w + "/long.ogg"
    subprocess.run(["oggenc", "-Q", "-r", "-q", "0", "-o", path, raw], check=True)
    data = bytearray(open(path, "rb").read())
    last = data.rfind(b"OggS")
    data[last + 6:last + 14] = struct.pack("<q", 16 * 60 * 44100)
    data[last + 22:last + 26] = bytes(4)
    data[last + 22:last + 26] = struct.pack("<I", ogg_crc(bytes(data[last:])))
    write(path, bytes(data))
    return path


SCRIPT = b"0 mouse 240 320\n3 press s\n"
REPLAY = replay_text(b"0 mouse 240 320\n3 press s\n9 release s\n", 20)


def cases():
    c = []
    H, G = "H", "G"  # placeholders for the programs
    # Reading without bound.
    c.append(Case("input_dev_zero", "2", None, [H, "--input", "/dev/zero"], 2, r"cannot read /dev/zero: not a regular file"))
    c.append(Case("input_folder", "4", None, [H, "--input", "{w}"], 2, r"cannot read .*: a folder, not a file"))
    for opt in ("--input", "--trace", "--audio-out"):
        c.append(Case("empty" + opt.replace("-", "_"), "4", None, [H, opt, ""], 2, opt + r": an empty file name"))
    c.append(Case("replay_over_cap", "4", lambda w: sparse(w + "/big.replay", 129 << 20, b"# pelmark replay 1 seed 1\n"),
                  [H, "--input", "{w}/big.replay"], 2, r"big.replay: larger than 128 MiB, the most such a file may hold"))
    c.append(Case("long_word_cut", "4", lambda w: write(w + "/word.input", b"x" * (10 << 20) + b" press s\n"),
                  [H, "--input", "{w}/word.input"], 2, r"^pelmark-headless: .*word.input:1: bad frame number 'x{40}\.\.\. \(10485760 bytes\)'\n$"))
    c.append(Case("byte_order_mark", "4", lambda w: write(w + "/bom.input", b"\xef\xbb\xbf" + SCRIPT),
                  [H, "--input", "{w}/bom.input", "--frames", "5"], 0, r"^$"))
    c.append(Case("passes_past_counter", "4",
                  lambda w: write(w + "/huge.replay", replay_text(b"0 mouse 1 1\n", 2 ** 63 - 1)),
                  [H, "--input", "{w}/huge.replay"], 2, r"huge.replay:3: damaged end line: 9223372036854775807 passes, more than the 2147483647"))
    # An output that is the input.
    same = [("trace", ["--trace", "{w}/a.replay"]), ("screenshot", ["--screenshot", "2:{w}/a.replay"]),
            ("audio_out", ["--audio-out", "{w}/a.replay"]), ("trace_through_link", ["--trace", "{w}/link.replay"])]
    for name, extra in same:
        def setup(w):
            write(w + "/a.replay", REPLAY)
            os.symlink("a.replay", w + "/link.replay")
        c.append(Case("output_is_input_" + name, "6", setup, [H, "--input", "{w}/a.replay", *extra], 2,
                      r"is the input file .*a.replay: writing it would destroy it",
                      lambda w: open(w + "/a.replay", "rb").read() == REPLAY))
    c.append(Case("game_trace_is_replay", "6", lambda w: write(w + "/a.replay", REPLAY),
                  [G, "--replay", "{w}/a.replay", "--trace", "{w}/a.replay"], 2, r"writing it would destroy it",
                  lambda w: open(w + "/a.replay", "rb").read() == REPLAY, game=True))
    # A replay cut short, played on purpose.
    cut = replay_text(b"0 mouse 240 320\n3 press s\n9 release s\n12 mou", 0, end=False)
    c.append(Case("cut_replay_refused", "11", lambda w: write(w + "/cut.replay", cut),
                  [H, "--input", "{w}/cut.replay"], 2, r"truncated.*--salvage plays it up to its last whole pass"))
    c.append(Case("cut_replay_salvaged", "11", lambda w: write(w + "/cut.replay", cut),
                  [H, "--input", "{w}/cut.replay", "--salvage", "--trace", "{w}/cut.jsonl"], 0,
                  r"cut.replay: no end line; played up to its last whole pass, 9",
                  lambda w: len(open(w + "/cut.jsonl").readlines()) == 9))
    # A full disk under a screenshot: no cut picture left, under its name or any other.
    c.append(Case("screenshot_disk_full", "13", None,
                  ["strace", "-f", "-o", "/dev/null", "-e", "trace=write", "-e", "inject=write:error=ENOSPC",
                   H, "--frames", "4", "--screenshot", "2:{w}/shots/two.png"], 1, r"",
                  lambda w: os.listdir(w + "/shots") == []))
    # The game's own files: never read without bound or waited on.
    def settings_link_zero(w):
        os.symlink("/dev/zero", settings_dir(w) + "/settings.ini")

    def settings_fifo(w):
        os.mkfifo(settings_dir(w) + "/settings.ini")

    def settings_huge(w):
        sparse(settings_dir(w) + "/settings.ini", 1 << 30, b"fullscreen = no\n")
    for name, setup, why in [("link_to_dev_zero", settings_link_zero, "not a regular file"),
                             ("fifo", settings_fifo, "not a regular file"),
                             ("sparse_gigabyte", settings_huge, "larger than 4 KiB, the most such a file may hold")]:
        c.append(Case("settings_" + name, "1 3", setup, [G], 0,
                      r"settings .*settings.ini: cannot be read: " + why + "; using the defaults", game=True))
    # Data files that are there but cannot be read: one word each, and the game goes on.
    def broken_data(w):
        assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
        os.makedirs(w + "/data/pic")
        os.symlink(os.path.abspath(assets + "/sound"), w + "/data/sound")
        for name in os.listdir(assets + "/pic"):
            os.symlink(os.path.abspath(assets + "/pic/" + name), w + "/data/pic/" + name)
        for name in ("title_back.png", "back.png", "frame.png", "BC.png"):
            os.remove(w + "/data/pic/" + name)
        os.mkfifo(w + "/data/pic/title_back.png")
        os.makedirs(w + "/data/pic/back.png")
        os.symlink("/dev/zero", w + "/data/pic/frame.png")
        os.symlink("BC.png", w + "/data/pic/BC.png")
    c.append(Case("data_files_unreadable", "15", broken_data, [H, "--data", "{w}/data", "--frames", "60"], 0,
                  r"(?=.*title_back.png: not a regular file; it is not read)(?=.*back.png: a folder, not a file)"
                  r"(?=.*frame.png: not a regular file)(?=.*BC.png: Too many levels of symbolic links)"))
    # Data that is valid but decodes to gigabytes: a budget each for pictures and sounds, one word.
    c.append(Case("pictures_over_budget", "5", lambda w: data_with(w, pic=big_png(w)), [H, "--data", "{w}/data", "--input",
                  TOUR, "--frames", "700"], 0,
                  r"^pelmark: picture .*/pic/\w+\.png: the 512 MiB for decoded pictures are used up; it is drawn as "
                  r"nothing, as is any other picture that does not fit from now on\n$"))
    c.append(Case("sounds_over_budget", "5", lambda w: data_with(w, sound=long_claim_ogg(w)), [H, "--data", "{w}/data",
                  "--input", TOUR, "--frames", "700"], 0,
                  r"^pelmark: sound .*/sound/\w+\.ogg: the 512 MiB for decoded sounds are used up; it is not played, "
                  r"as is any other sound that does not fit from now on\n$"))
    # Movies that cannot be shown: one word each, and the game goes on.
    def broken_movies(w):
        whole = open(os.path.join(ASSETS, "pic", "movie1.gif"), "rb").read()
        data_with(w)
        os.remove(w + "/data/pic/movie1.gif")
        os.remove(w + "/data/pic/movie2.gif")
        write(w + "/data/pic/movie1.gif", whole[:len(whole) // 3])
        write(w + "/data/pic/movie2.gif", b"GIF89a" + struct.pack("<HHBBB", 65535, 65535, 0, 0, 0) + b";")
    c.append(Case("movies_unreadable", "15", broken_movies, [H, "--data", "{w}/data", "--input", TOUR], 0,
                  r"(?=.*movie2.gif: a screen of 65535 x 65535 pixels, more than the 1024 x 1024 a movie may have; "
                  r"it is not shown\n)(?=.*movie1.gif: cut short or damaged at picture \d+; it stops at its last "
                  r"whole picture\n)"))
    # No fonts at all: said, naming what was looked for.
    c.append(Case("no_fonts", "14", lambda w: write(w + "/fonts.conf", b"<?xml version='1.0'?><fontconfig></fontconfig>\n"),
                  ["env", "FONTCONFIG_FILE={w}/fonts.conf", H, "--frames", "200"], 0,
                  r"^pelmark: no font found \(looked for IPAGothic, IPAexGothic, DejaVu Sans, Noto Mono, Droid Sans "
                  r"Fallback\): without a font the game cannot show the numbers it is played by[^\n]*\n$"))
    c.append(Case("game_no_fonts", "14", lambda w: write(w + "/fonts.conf", b"<?xml version='1.0'?><fontconfig></fontconfig>\n"),
                  ["env", "FONTCONFIG_FILE={w}/fonts.conf", G], 0,
                  r"^pelmark: no font found \(looked for IPAGothic, [^\n]*\): without a font the game cannot show the "
                  r"numbers it is played by[^\n]*\n$", game=True))
    c.append(Case("game_replay_dev_zero", "2", None, [G, "--replay", "/dev/zero"], 2, r"not a regular file", game=True))
    return c


def expand(argv, args, w):
    out = []
    for a in argv:
        a = {"H": args.headless, "G": args.game}.get(a, a)
        out.append(a.replace("{w}", w))
    return out


def game_env(args, w):
    env = dict(os.environ, XDG_CONFIG_HOME=w + "/config", XDG_DATA_HOME=w + "/data", SDL_AUDIODRIVER="dummy",
               DISPLAY=args.display)
    return env


def run_case(case, args):
    w = os.path.join(args.work, case.name)
    shutil.rmtree(w, ignore_errors=True)
    os.makedirs(w + "/shots")
    if case.setup:
        case.setup(w)
    env = game_env(args, w)
    if case.game:
        env["PELMARK_EXIT_AFTER_FIRST_PRESENT"] = "1"
    try:
        r = Run(expand(case.argv, args, w), env)
    except subprocess.TimeoutExpired:
        return "hung for %d s" % TIMEOUT
    problems = []
    if r.rc != case.rc:
        problems.append("exit %d, expected %d" % (r.rc, case.rc))
    if not re.search(case.pattern, r.err, re.M | re.S if case.pattern.startswith(("^", "(?=")) else re.M):
        problems.append("stderr does not match /%s/: %r" % (case.pattern, r.err[-600:]))
    try:
        files_ok = case.check is None or case.check(w)
    except OSError:
        files_ok = False
    if not files_ok:
        problems.append("the files after it are not as they should be")
    return "; ".join(problems)


# ---- the real window: settings written, signals, two games at once ----

def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


class Game:
    def __init__(self, args, w, extra=(), slow_writes=False, slow_opens=False):
        self.log = open(os.path.join(w, "game-%d.log" % time.monotonic_ns()), "w+")
        argv = [args.game, *extra]
        if slow_writes:
            # Slow opens as well widen the step between a look at a name and the file's creation.
            calls = "write,openat" if slow_opens else "write"
            argv = ["strace", "-f", "-o", "/dev/null", "-e", "trace=" + calls, "-e",
                    "inject=%s:delay_enter=%d" % (calls, args.delay_us)] + argv
        self.proc = subprocess.Popen(argv, env=game_env(args, w), stdout=subprocess.DEVNULL, stderr=self.log)
        self.pid = self.proc.pid
        self.window = None

        def found():
            # Under strace the game is strace's child: its window tells its process.
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Pelmark!$"],
                               capture_output=True, text=True)
            for window in r.stdout.split():
                pid = subprocess.run(["xdotool", "getwindowpid", window], capture_output=True, text=True).stdout
                if pid.strip().isdigit() and (int(pid) == self.proc.pid or int(pid) in children(self.proc.pid)):
                    self.window, self.pid = window, int(pid)
            return self.window is not None or self.proc.poll() is not None
        try:
            wait_for("the game's window", found)
        except AssertionError:
            raise AssertionError("no window of the game %d (alive: %s): %s" % (
                self.pid, self.proc.poll() is None, self.stderr()[-300:]))
        if self.window is None:
            raise AssertionError("the game ended before its window: " + self.stderr())

    def signal(self, sig):
        os.kill(self.pid, sig)

    def wait(self):
        return self.proc.wait(timeout=TIMEOUT)

    def stderr(self):
        self.log.seek(0)
        return self.log.read()


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""


def window_settings_cases(args):
    results = []

    def one(name, items, setup, check):
        w = os.path.join(args.work, name)
        shutil.rmtree(w, ignore_errors=True)
        os.makedirs(w)
        d = settings_dir(w)
        setup(w, d)
        game = None
        try:
            game = Game(args, w)
            subprocess.run(["xdotool", "windowsize", game.window, "500", "700"], check=True)
            # Written once the change settles, while the game runs on: a crash now loses nothing.
            wait_for("the new size in settings.ini", lambda: b"window = 500x700" in read(d + "/settings.ini"))
            game.signal(signal.SIGTERM)
            rc = game.wait()
            problem = check(w, d)
            if rc != 0:
                problem = (problem + "; " if problem else "") + "exit %d" % rc
            if "not saved" in game.stderr():
                problem = (problem + "; " if problem else "") + game.stderr()
        except AssertionError as e:
            problem = str(e)
        finally:
            if game and game.proc.poll() is None:
                game.proc.kill()
                game.proc.wait()
        results.append((name, items, problem or ""))
        print(name, problem, flush=True)

    one("settings_written_after_a_resize", "10", lambda w, d: None,
        lambda w, d: "" if os.path.isfile(d + "/settings.ini") else "no settings.ini")

    def plant_link(w, d):
        write(w + "/victim", b"precious\n")
        os.symlink(w + "/victim", d + "/settings.ini.new")
    one("settings_new_planted_link", "9", plant_link,
        lambda w, d: "" if read(w + "/victim") == b"precious\n" else "the link's target was written")
    one("settings_new_a_folder", "9", lambda w, d: os.makedirs(d + "/settings.ini.new"), lambda w, d: "")

    def dotfiles(w, d):
        os.makedirs(w + "/dotfiles")
        write(w + "/dotfiles/pelmark.ini", b"fullscreen = no\n")
        os.symlink(w + "/dotfiles/pelmark.ini", d + "/settings.ini")
    one("settings_kept_a_link", "9", dotfiles,
        lambda w, d: "" if os.path.islink(d + "/settings.ini") and b"500x700" in read(w + "/dotfiles/pelmark.ini")
        else "the link was replaced by a plain file")

    # A window never larger than its display (1024x768 here), however it was remembered or resized.
    name = "window_capped_to_the_display"
    w = os.path.join(args.work, name)
    shutil.rmtree(w, ignore_errors=True)
    os.makedirs(w)
    write(settings_dir(w) + "/settings.ini", b"fullscreen = no\nwindow = 16384x16384\nvolume = 100\n")
    problem = ""
    game = None
    try:
        game = Game(args, w)

        def size():
            out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", game.window], capture_output=True,
                                 text=True).stdout
            v = dict(line.split("=", 1) for line in out.split())
            return int(v.get("WIDTH", 0)), int(v.get("HEIGHT", 0))
        if size()[0] > 1024 or size()[1] > 768:
            problem = "opened at %dx%d" % size()
        subprocess.run(["xdotool", "windowsize", game.window, "16384", "16384"], check=True)
        wait_for("a size remembered", lambda: b"16384" not in read(settings_dir(w) + "/settings.ini"))
        wait_for("the window back within the display", lambda: size()[0] <= 1024 and size()[1] <= 768)
        game.signal(signal.SIGTERM)
        game.wait()
        if not re.search(rb"window = (\d+)x(\d+)", read(settings_dir(w) + "/settings.ini")) or \
                b"16384" in read(settings_dir(w) + "/settings.ini"):
            problem += " remembered %r" % read(settings_dir(w) + "/settings.ini")
    except AssertionError as e:
        problem = str(e)
    finally:
        if game and game.proc.poll() is None:
            game.proc.kill()
            game.proc.wait()
    results.append((name, "5", problem))

    # A closed terminal while recording: the replay ends whole and plays back.
    name = "recording_ended_on_sighup"
    w = os.path.join(args.work, name)
    shutil.rmtree(w, ignore_errors=True)
    os.makedirs(w)
    problem = ""
    game = None
    try:
        game = Game(args, w, ["--record", w + "/session.replay"])
        wait_for("the recording to start", lambda: read(w + "/session.replay").startswith(b"# pelmark replay"))
        game.signal(signal.SIGHUP)
        rc = game.wait()
        if rc != 0:
            problem = "exit %d: %s" % (rc, game.stderr()[-300:])
        r = Run([args.headless, "--input", w + "/session.replay"], game_env(args, w))
        if r.rc != 0:
            problem += " the replay does not play: " + r.err[-300:]
    except AssertionError as e:
        problem = str(e)
    finally:
        if game and game.proc.poll() is None:
            game.proc.kill()
            game.proc.wait()
    results.append((name, "11", problem))

    # The display goes away while recording: the replay still gets its end line.
    name = "recording_ended_on_the_display_lost"
    w = os.path.join(args.work, name)
    shutil.rmtree(w, ignore_errors=True)
    os.makedirs(w)
    problem = ""
    game = None
    own_x, own_display = start_xvfb(args.work)
    shared_display = args.display
    try:
        args.display = os.environ["DISPLAY"] = own_display
        game = Game(args, w, ["--record", w + "/session.replay"])
        wait_for("the recording to start", lambda: read(w + "/session.replay").startswith(b"# pelmark replay"))
        own_x.terminate()
        own_x.wait()
        game.wait()
        r = Run([args.headless, "--input", w + "/session.replay"], game_env(args, w))
        if r.rc != 0:
            problem = "the replay does not play: " + r.err[-300:]
    except AssertionError as e:
        problem = str(e)
    finally:
        args.display = os.environ["DISPLAY"] = shared_display
        if own_x.poll() is None:
            own_x.terminate()
            own_x.wait()
        if game and game.proc.poll() is None:
            game.proc.kill()
            game.proc.wait()
    results.append((name, "11", problem))

    # A headless run stopped by a signal did not do what it was asked.
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        name = "headless_stopped_by_" + sig.name
        w = os.path.join(args.work, name)
        shutil.rmtree(w, ignore_errors=True)
        os.makedirs(w)
        p = subprocess.Popen([args.headless, "--frames", "1000000", "--trace", w + "/t.jsonl"],
                             stderr=subprocess.PIPE, env=game_env(args, w))
        problem = ""
        try:
            wait_for("the first passes traced", lambda: os.path.getsize(w + "/t.jsonl") > 0
                     if os.path.exists(w + "/t.jsonl") else False)
            p.send_signal(sig)
            rc = p.wait(timeout=TIMEOUT)
            err = p.stderr.read().decode()
            if rc != 128 + sig or "stopped by signal %d after" % sig not in err:
                problem = "exit %d: %r" % (rc, err)
        except AssertionError as e:
            problem = str(e)
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
        results.append((name, "12", problem))
    return results


def races(args):
    """Two games at once, every write slowed: their settings, then their F12 screenshots."""
    results = []
    name = "two_games_save_settings_at_once"
    w = os.path.join(args.work, name)
    shutil.rmtree(w, ignore_errors=True)
    os.makedirs(w)
    d = settings_dir(w)
    problem = ""
    for rnd in range(args.rounds):
        games = []
        try:
            games = [Game(args, w, slow_writes=True) for _ in range(2)]
            for i, g in enumerate(games):
                subprocess.run(["xdotool", "windowsize", g.window, str(400 + i), "700"], check=True)
            for g in games:
                g.signal(signal.SIGTERM)
            rcs = [g.wait() for g in games]
            text = read(d + "/settings.ini").decode(errors="replace")
            said = " ".join(g.stderr() for g in games)
            if any(rcs) or "not saved" in said or not re.fullmatch(
                    r"#[^\n]*\nfullscreen = no\nwindow = 40[01]x700\nvolume = 100\n", text):
                problem = "round %d: exits %s, settings %r, said %r" % (rnd, rcs, text, said[-400:])
                break
            left = [f for f in os.listdir(d) if f != "settings.ini"]
            if left:
                problem = "round %d: left behind %s" % (rnd, left)
                break
        except AssertionError as e:
            problem = "round %d: %s (%s)" % (rnd, e, " ".join(g.stderr()[-300:] for g in games))
            break
        finally:
            for g in games:
                if g.proc.poll() is None:
                    g.proc.kill()
                    g.proc.wait()
    results.append((name, "8", problem))

    name = "two_games_f12_at_once"
    w = os.path.join(args.work, name)
    shutil.rmtree(w, ignore_errors=True)
    os.makedirs(w)
    shots = os.path.join(w, "data", "pelmark", "screenshots")
    problem = ""
    games = []
    try:
        games = [Game(args, w, slow_writes=True, slow_opens=True) for _ in range(2)]
        for rnd in range(args.rounds):
            before = [g.stderr().count("screenshot saved") for g in games]
            for g in games:
                subprocess.Popen(["xdotool", "key", "--window", g.window, "F12"])
            wait_for("both screenshots saved",
                     lambda: all(g.stderr().count("screenshot saved") > b or "cannot" in g.stderr()
                                 for g, b in zip(games, before)))
            saved = sum(g.stderr().count("screenshot saved") for g in games)
            files = len([f for f in os.listdir(shots) if f.endswith(".png")]) if os.path.isdir(shots) else 0
            if files != saved:
                problem = "round %d: %d saved, %d files" % (rnd, saved, files)
                break
        if not problem:
            left = [f for f in os.listdir(shots) if not f.endswith(".png")]
            if left:
                problem = "left behind " + " ".join(left)
    except AssertionError as e:
        problem = str(e)
    finally:
        for g in games:
            if g.proc.poll() is None:
                g.signal(signal.SIGTERM)
                try:
                    g.wait()
                except subprocess.TimeoutExpired:
                    g.proc.kill()
    results.append((name, "7", problem))
    return results


def start_xvfb(work):
    r, wfd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                             "-noreset"], pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(wfd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise AssertionError("Xvfb did not start")
        number += chunk
    os.close(r)
    return xvfb, ":" + number.decode().strip()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--headless", required=True)
    ap.add_argument("--game")
    ap.add_argument("--work", required=True)
    ap.add_argument("--only", default="")
    ap.add_argument("--rounds", type=int, default=12)
    ap.add_argument("--delay-us", type=int, default=20000)
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    xvfb = None
    args.display = os.environ.get("DISPLAY", "")
    if args.game:
        xvfb, args.display = start_xvfb(args.work)
        os.environ["DISPLAY"] = args.display  # for xdotool
    results = []
    try:
        for case in cases():
            if case.game and not args.game:
                continue
            if args.only and not re.search(args.only, case.name):
                continue
            results.append((case.name, case.items, run_case(case, args)))
        if args.game and (not args.only or re.search(args.only, "window_cases")):
            results += window_settings_cases(args)
        if args.game and (not args.only or re.search(args.only, "races")):
            results += races(args)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
    failed = 0
    for name, items, problem in results:
        print("%-4s %-40s (%s) %s" % ("ok" if not problem else "FAIL", name, items, problem))
        failed += bool(problem)
    print("%d passed, %d failed" % (len(results) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
