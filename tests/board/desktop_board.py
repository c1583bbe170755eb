#!/usr/bin/python3
"""The desktop game plays for a real pelmark-scores on loopback, in a real window under Xvfb, started
by a real click (XTEST) on the title's start button and left to play its game out to the result:

  desktop_board.py play|outbox|sockets --game PELMARK --scores PELMARK-SCORES --headless PELMARK-HEADLESS
                   --source SOURCE_DIR --work DIR

  play     the game takes a challenge, is played, submitted and verified; the submitted replay is,
           up to its end line, byte for byte the beginning of the session's whole recording; the
           player's key is kept with mode 0600 and never printed
  outbox   the board goes down after the challenge: the game keeps its submission in the outbox;
           the board comes up again and the next start delivers it, and it is verified
  sockets  without a board the game opens no network socket at all (strace), while the same run
           with one does
  silent   a board (named in settings.ini) that takes the connection and never answers: the
           window opens, the game says that this session cannot go on the board, plays, and
           closes without waiting for it

Every wait is for a condition with a generous bound, never a fixed time."""
import argparse
import os
import re
import shutil
import signal
import socket
import stat
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scores"))
sys.path.insert(0, os.path.join(HERE, "..", "windows"))
import board as boardlib  # noqa: E402
from board import check, fail, wait_for  # noqa: E402
import x_window  # noqa: E402

GAME_LIMIT = 600  # a whole game is about a minute of play; a loaded machine may take longer


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Board:
    """pelmark-scores serve on a port of its own, which stays the board's address across restarts."""

    def __init__(self, args, db, port, log):
        self.log = open(os.path.join(args.work, log), "w")
        self.proc = subprocess.Popen(
            [args.scores, "serve", "--database", db, "--listen", "127.0.0.1:%d" % port, "--game", args.headless,
             "--data", os.path.join(args.source, "assets"), "--verifiers", "2"],
            stdout=subprocess.PIPE, stderr=self.log, text=True, cwd=args.work)
        boardlib.STARTED.append(self.proc)
        first = []
        threading.Thread(target=lambda: first.append(self.proc.stdout.readline()), daemon=True).start()
        wait_for("the board to start", lambda: first or self.proc.poll() is not None, timeout=60)
        check(first and "listening on" in first[0], "the board did not start: %r" % first)
        self.url = "http://127.0.0.1:%d" % port
        self.port = port

    def get(self, path):
        c = boardlib.http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        c.request("GET", path)
        r = c.getresponse()
        return r.status, r.read().decode("utf-8")

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        self.proc.wait(120)


class Xvfb:
    def __init__(self, work):
        read, write = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten",
                                      "tcp", "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        boardlib.STARTED.append(self.proc)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        check(number.isdigit(), "Xvfb named no display")
        os.environ["DISPLAY"] = ":" + number


def game_env(home):
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), SDL_AUDIODRIVER="dummy", PELMARK_PLAIN_BUILD="1")
    for name in ("http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"):
        env.pop(name, None)
    return env


def submit(args, home, url, replay):
    return subprocess.run([args.game, "--board", url, "--submit", replay], capture_output=True, text=True,
                          env=game_env(home), timeout=900)


class Game:
    """The real game in its window, its standard output read line by line as it comes."""

    def __init__(self, args, home, extra, prefix=()):
        env = game_env(home)
        os.makedirs(home, exist_ok=True)
        self.err_path = os.path.join(home, "game-%d.err" % time.monotonic_ns())
        self.err = open(self.err_path, "w")
        self.proc = subprocess.Popen(list(prefix) + [args.game] + list(extra), stdout=subprocess.PIPE,
                                     stderr=self.err, text=True, env=env, cwd=home)
        boardlib.STARTED.append(self.proc)
        self.lines = []
        threading.Thread(target=self._read, daemon=True).start()
        self.window = None

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(line.rstrip("\n"))

    def said(self, pattern):
        for line in list(self.lines):
            m = re.search(pattern, line)
            if m:
                return m
        return None

    def wait_said(self, pattern, timeout=GAME_LIMIT):
        def seen():
            if self.proc.poll() is not None and not self.said(pattern):
                fail("the game ended (%d) without saying %r; it said %r, and on stderr: %s" %
                     (self.proc.returncode, pattern, self.lines, self.stderr()))
            return self.said(pattern)
        return wait_for("the game to say %r (it said %r)" % (pattern, self.lines), seen, timeout=timeout)

    def stderr(self):
        self.err.flush()
        with open(self.err_path) as f:
            return f.read()

    def find_window(self):
        def found():
            if self.proc.poll() is not None:
                fail("the game ended (%d) before its window showed: %s" % (self.proc.returncode, self.stderr()))
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Pelmark!$"],
                                 capture_output=True, text=True).stdout.split()
            return int(out[-1]) if out else None
        self.window = wait_for("the game's window", found, timeout=180)
        return self.window

    def start_a_game(self, playfield):
        """A click on the start button, once the title is drawn; back once the play field moves."""
        self.find_window()
        x_window.play(self.window, playfield, tap=True)

    def close(self):
        subprocess.run([sys.executable, os.path.join(HERE, "..", "smoke", "close_window.py"), str(self.window)],
                       check=True)
        wait_for("the game to end once its window is closed", lambda: self.proc.poll() is not None, timeout=120)
        check(self.proc.returncode == 0, "the game ended with %d: %s" % (self.proc.returncode, self.stderr()))


def playfield_picture(args):
    path = os.path.join(args.work, "playfield.png")
    subprocess.run([args.headless, "--frames", "601", "--input",
                    os.path.join(args.source, "tests", "game", "whole_game.input"), "--screenshot", "600:" + path],
                   check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, SDL_VIDEODRIVER="offscreen",
                                                                   SDL_AUDIODRIVER="dummy"))
    return path


def body_of(replay):
    """A replay up to its end line."""
    return replay[:replay.rindex("# end ")]


def check_prefix(submitted, recording, what):
    check(submitted.startswith("# pelmark replay 2 seed "), "%s is no replay: %r" % (what, submitted[:80]))
    check(re.search(r"# end \d+ check [0-9a-f]{8}\n$", submitted), "%s has no end line" % what)
    check(recording.startswith(body_of(submitted)),
          "%s is not, up to its end line, the beginning of the whole recording" % what)
    passes = [int(re.search(r"# end (\d+) check", r).group(1)) for r in (submitted, recording)]
    check(passes[0] < passes[1], "%s ends at pass %d, not before the session's end, %d" % (what, *passes))


def player_files(home):
    return os.path.join(home, "data", "pelmark", "board")


def run_play(args):
    home = os.path.join(args.work, "home")
    playfield = playfield_picture(args)
    board = Board(args, os.path.join(args.work, "play.db"), free_port(), "board.log")
    recording = os.path.join(args.work, "session.replay")
    game = Game(args, home, ["--board", board.url, "--name", "Desk Zoé", "--record", recording])
    seed = int(game.wait_said(r"^board: playing for http://127\.0\.0\.1:\d+/ as Desk Zoé \(seed (\d+)\)$",
                              timeout=60).group(1))
    game.start_a_game(playfield)
    sent = game.wait_said(r"^board: game 1 sent: run (\d+) pending on http://127\.0\.0\.1:\d+/$")
    verdict = game.wait_said(r"^board: game 1 verified: (no mission cleared|\d+ missions? in \d+ passes)")
    check(game.said(board.url + "/"), "the board's address is said")
    game.close()
    status, submitted = board.get("/api/runs/%s/replay" % sent.group(1))
    check(status == 200, "the run's replay: %d" % status)
    with open(recording) as f:
        whole = f.read()
    check(whole.startswith("# pelmark replay 2 seed %d game " % seed), "the session is played from the challenge's seed")
    check_prefix(submitted, whole, "the submitted replay")
    # The key: kept for this user alone, and nowhere in what the game said.
    keys = os.path.join(player_files(home), "players")
    check(stat.S_IMODE(os.stat(keys).st_mode) == 0o600, "the keys file's mode is 0600")
    with open(keys) as f:
        key = [line.split("\t")[2].strip() for line in f if line.startswith(board.url + "\t")][0]
    check(len(key) >= 32, "a key is kept")
    check(key not in "\n".join(game.lines) + game.stderr(), "the key is never printed")
    check(not [n for n in os.listdir(player_files(home)) if n.startswith("session-")],
          "the game's own recording of the session is gone with it")

    # --submit: a replay of a session played for the board goes with the challenge of its seed; the
    # whole session goes on from its first game's run, so the board takes it as a run of its own.
    done = submit(args, home, board.url, recording)
    check(done.returncode == 0 and re.search(r"^board: .*session\.replay verified: ", done.stdout, re.M),
          "the whole session after its first game: %d %r %r" % (done.returncode, done.stdout, done.stderr))
    short = os.path.join(args.work, "short.replay")
    game = Game(args, home, ["--board", board.url, "--record", short])  # the name kept from the first run
    game.wait_said(r"^board: playing for .* as Desk Zoé \(seed \d+\)$", timeout=60)
    game.find_window()
    game.close()
    done = submit(args, home, board.url, short)
    check(done.returncode == 0 and re.search(r"^board: .*short\.replay verified: no mission cleared", done.stdout,
                                             re.M), "--submit of a session: %d %r %r" % (done.returncode, done.stdout,
                                                                                          done.stderr))
    stranger = os.path.join(args.work, "stranger.replay")
    subprocess.run([args.headless, "--frames", "30", "--record", stranger], check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy"))
    done = submit(args, home, board.url, stranger)
    check(done.returncode == 1 and "which is no challenge this game took" in done.stderr,
          "a replay of no challenge: %d %r" % (done.returncode, done.stderr))
    board.stop()
    print("play: seed %d, game 1 verified (%s), its replay a prefix of the session; --submit sends a session"
          % (seed, verdict.group(1)))


def run_outbox(args):
    home = os.path.join(args.work, "home")
    playfield = playfield_picture(args)
    port = free_port()
    db = os.path.join(args.work, "outbox.db")
    board = Board(args, db, port, "board-1.log")
    recording = os.path.join(args.work, "session.replay")
    game = Game(args, home, ["--board", board.url, "--name", "Outbox", "--record", recording])
    game.wait_said(r"^board: playing for .* as Outbox \(seed \d+\)$", timeout=60)
    board.stop()
    game.start_a_game(playfield)
    game.wait_said(r"^board: game 1 cannot be sent now \(.*\): it waits in the outbox for the next start$")
    game.close()
    outbox = os.path.join(player_files(home), "outbox")
    kept = os.listdir(outbox)
    check(len(kept) == 1 and kept[0].endswith(".submission"), "one submission waits in the outbox: %r" % kept)
    check(stat.S_IMODE(os.stat(os.path.join(outbox, kept[0])).st_mode) == 0o600, "the outbox's file is 0600")
    with open(os.path.join(outbox, kept[0])) as f:
        entry = f.read()
    with open(recording) as f:
        whole = f.read()
    check_prefix(entry[entry.index("\n\n") + 2:], whole, "the replay in the outbox")

    board = Board(args, db, port, "board-2.log")
    game = Game(args, home, ["--board", board.url, "--name", "Outbox"])
    sent = game.wait_said(r"^board: game 1 of an earlier session sent: run (\d+) pending")
    game.wait_said(r"^board: game 1 of an earlier session verified: ")
    check(os.listdir(outbox) == [], "the outbox is empty once delivered")
    game.find_window()
    game.close()
    status, submitted = board.get("/api/runs/%s/replay" % sent.group(1))
    check(status == 200 and submitted == entry[entry.index("\n\n") + 2:], "the board has the outbox's replay")
    board.stop()
    print("outbox: kept while the board was down, delivered and verified at the next start")


def run_sockets(args):
    home = os.path.join(args.work, "home")
    playfield = playfield_picture(args)
    port = free_port()  # nothing listens there: the game with a board tries it and plays on
    found = {}
    for case, extra in (("no board", []), ("a board", ["--board", "http://127.0.0.1:%d" % port, "--name", "Net"])):
        trace = os.path.join(args.work, "strace-%s.txt" % case.replace(" ", "-"))
        game = Game(args, home, extra, prefix=["strace", "-f", "-qq", "-e", "trace=socket,connect", "-o", trace])
        game.start_a_game(playfield)
        game.close()
        with open(trace) as f:
            calls = [line for line in f if re.search(r"\b(socket|connect)\(", line)]
        found[case] = [line.strip() for line in calls if re.search(r"AF_INET6?\b", line)]
    check(found["no board"] == [], "without a board the game opened network sockets: %r" % found["no board"])
    check(found["a board"], "with a board the trace shows its socket (the check sees sockets)")
    print("sockets: none without a board; %d calls with one" % len(found["a board"]))


def run_silent(args):
    home = os.path.join(args.work, "home")
    playfield = playfield_picture(args)
    with socket.socket() as silent:
        silent.bind(("127.0.0.1", 0))
        silent.listen(16)  # connections complete in the backlog; nothing ever reads them
        url = "http://127.0.0.1:%d" % silent.getsockname()[1]
        recording = os.path.join(args.work, "session.replay")
        # Named by the settings file this time, as a player who always plays for it would.
        os.makedirs(os.path.join(home, "config", "pelmark"))
        with open(os.path.join(home, "config", "pelmark", "settings.ini"), "w") as f:
            f.write("volume = 40\nboard = %s/\nname = Quiet\n" % url)
        game = Game(args, home, ["--record", recording])
        game.wait_said(r"^board: no answer from %s within 3 s: this session cannot go on the board$" % re.escape(url),
                       timeout=120)
        game.start_a_game(playfield)
        game.close()
    check(not game.said(r"^board: playing for"), "no challenge came, so none is played for")
    check(not os.path.exists(os.path.join(player_files(home), "challenges")), "no challenge is remembered")
    with open(recording) as f:
        check(f.read().startswith("# pelmark replay 2 seed "), "the session is recorded all the same")
    print("silent: the game played without the board and said so")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("mode", choices=["play", "outbox", "sockets", "silent"])
    for name in ("--game", "--scores", "--headless", "--source", "--work"):
        p.add_argument(name, required=True)
    args = p.parse_args()
    for name in ("game", "scores", "headless", "source"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    args.work = os.path.join(os.path.abspath(args.work), "%s-%d" % (args.mode, os.getpid()))
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    for tool in ("Xvfb", "xdotool") + (("strace",) if args.mode == "sockets" else ()):
        if shutil.which(tool) is None:
            print("SKIP: %s is not installed" % tool)
            sys.exit(77)
    Xvfb(args.work)
    try:
        {"play": run_play, "outbox": run_outbox, "sockets": run_sockets, "silent": run_silent}[args.mode](args)
    finally:
        boardlib.stop_all()
    if os.environ.get("PELMARK_KEEP_TMP") != "1":
        shutil.rmtree(args.work, ignore_errors=True)


if __name__ == "__main__":
    main()
