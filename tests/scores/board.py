"""What the score board's tests share: a throw-away database (SQLite file or a PostgreSQL 15 cluster
started here as a non-root user on a Unix socket), pelmark-scores processes, HTTP calls, and replays
built the way the game writes them (src/platform/harness/replay.cpp).

Every wait is for a condition with a generous bound, never a fixed time."""
import hashlib
import http.client
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PG_BIN = os.environ.get("PELMARK_PG_BIN", "/usr/lib/postgresql/15/bin")
TIMEOUT = float(os.environ.get("PELMARK_SCORES_TIMEOUT", "300"))
STARTED = []


def fail(message):
    print("FAIL: " + message, flush=True)
    stop_all()
    sys.exit(1)


def check(cond, what):
    if not cond:
        fail(what)


def wait_for(what, condition, timeout=TIMEOUT, interval=0.05):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(interval)
    fail("timed out waiting for " + what)


def stop_all():
    for p in STARTED:
        if p.poll() is None:
            try:
                os.killpg(p.pid, signal.SIGKILL) if getattr(p, "own_group", False) else p.kill()
            except ProcessLookupError:
                pass
            p.wait()


def fnv1a(data, h=2166136261):
    for c in data:
        h = ((h ^ c) * 16777619) & 0xFFFFFFFF
    return h


def make_replay(seed, script, passes, comment=None):
    """A replay as the game records one: its header, the script's lines before `passes`, its end line
    (and, when given, a comment line after the header: a mark a test can find in it)."""
    body = "# pelmark replay 1 seed %d\n" % seed
    if comment:
        body += "# %s\n" % comment
    for line in script.splitlines():
        line = line.strip()
        if line and not line.startswith("#") and int(line.split()[0]) < passes:
            body += line + "\n"
    return body + "# end %d check %08x\n" % (passes, fnv1a(body.encode()))


def script(name):
    with open(os.path.join(HERE, name)) as f:
        return f.read()


def headless_clears(headless, data, replay, work):
    """Plays the replay with pelmark-headless and reads its trace here, apart from the server: for
    each game (a run of CGameScene passes) the clear cues' passes counted from the game's first."""
    path = os.path.join(work, "expected-%s.replay" % hashlib.sha256(replay.encode()).hexdigest()[:12])
    trace = path + ".jsonl"
    with open(path, "w") as f:
        f.write(replay)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    subprocess.run([headless, "--input", path, "--trace", trace, "--trace-ops", "play_sound", "--data", data],
                   env=env, check=True)
    games, start, in_game = [], 0, False
    with open(trace) as f:
        for raw in f:
            line = json.loads(raw)
            if line["scene"] != "CGameScene":
                in_game = False
                continue
            if not in_game:
                in_game, start = True, line["frame"]
                games.append([])
            if any(e.get("file", "").endswith("youmakepelmark!!.ogg") for e in line["events"]):
                games[-1].append(line["frame"] - start + 1)
    return games


# ---- databases ----

class SqliteDb:
    kind = "sqlite"

    def __init__(self, work, name="board.db"):
        self.path = os.path.join(work, name)
        for suffix in ("", "-wal", "-shm"):
            if os.path.exists(self.path + suffix):
                os.remove(self.path + suffix)
        self.uri = self.path

    def sql(self, statement, *params):
        with sqlite3.connect(self.path, timeout=30) as c:
            rows = c.execute(statement, params).fetchall()
        return rows

    def close(self):
        pass


class PostgresDb:
    kind = "postgres"

    @staticmethod
    def available():
        return os.path.exists(os.path.join(PG_BIN, "initdb")) and os.path.exists(os.path.join(PG_BIN, "postgres"))

    def __init__(self):
        # A folder every user can reach (the work folder may not be), owned by the cluster's user.
        self.dir = tempfile.mkdtemp(prefix="pelmark-pg-")
        os.chmod(self.dir, 0o755)
        self.data = os.path.join(self.dir, "data")
        self.sock = os.path.join(self.dir, "sock")
        os.mkdir(self.sock)
        self.as_user = []
        if os.geteuid() == 0:
            # PostgreSQL refuses to run as root: the cluster belongs to nobody.
            shutil.chown(self.dir, "nobody", "nogroup")
            shutil.chown(self.sock, "nobody", "nogroup")
            self.as_user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
        self.log = open(os.path.join(self.dir, "postgres.log"), "w")
        if os.geteuid() == 0:
            shutil.chown(self.log.name, "nobody", "nogroup")
        self._run([os.path.join(PG_BIN, "initdb"), "-D", self.data, "-U", "board", "--auth=trust", "-E", "UTF8",
                   "--no-locale", "--no-sync"])
        self.proc = subprocess.Popen(self.as_user + [
            os.path.join(PG_BIN, "postgres"), "-D", self.data, "-k", self.sock, "-c", "listen_addresses=",
            "-c", "max_connections=300", "-c", "fsync=on", "-c", "shared_buffers=64MB"],
            stdout=self.log, stderr=subprocess.STDOUT, cwd=self.dir)
        STARTED.append(self.proc)
        wait_for("PostgreSQL to accept connections", lambda: subprocess.run(
            [os.path.join(PG_BIN, "pg_isready"), "-h", self.sock, "-U", "board", "-q"]).returncode == 0, timeout=120)
        self._run([os.path.join(PG_BIN, "createdb"), "-h", self.sock, "-U", "board", "board"])
        self.uri = "postgresql://board@/board?host=" + self.sock

    def _run(self, cmd):
        done = subprocess.run(self.as_user + cmd, cwd=self.dir, capture_output=True, text=True)
        if done.returncode != 0:
            fail("%s failed: %s" % (cmd[0], done.stdout + done.stderr))

    def sql(self, statement, *params):
        # psql's variables would do; the tests' values are numbers and hex, so they are inlined.
        for p in params:
            statement = statement.replace("?", "'%s'" % str(p).replace("'", "''"), 1)
        done = subprocess.run([os.path.join(PG_BIN, "psql"), "-h", self.sock, "-U", "board", "-d", "board", "-At",
                               "-F", "\t", "-c", statement], capture_output=True, text=True)
        if done.returncode != 0:
            fail("psql: " + done.stderr)
        return [tuple(line.split("\t")) for line in done.stdout.splitlines() if line]

    def close(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGINT)
            try:
                self.proc.wait(60)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def open_database(kind, work):
    if kind == "postgres":
        if not PostgresDb.available():
            print("SKIP: PostgreSQL 15's programs are not installed in %s (Debian: postgresql-15)" % PG_BIN)
            sys.exit(77)
        return PostgresDb()
    return SqliteDb(work)


# ---- the board's processes ----

class Board:
    """A pelmark-scores serve or verify process."""

    def __init__(self, args, db, work, log, command="serve", extra=(), game=None):
        self.log_path = os.path.join(work, log)
        self.log = open(self.log_path, "w")
        # Without --game the board finds the game's verifier beside itself, as when installed.
        cmd = [args.scores, command, "--database", db.uri, "--data", args.data] + (["--game", game] if game else [])
        if command == "serve":
            cmd += ["--listen", "127.0.0.1:0"]
        cmd += list(extra)
        self.proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=self.log, text=True, cwd=work,
                                     start_new_session=True)
        self.proc.own_group = True
        STARTED.append(self.proc)
        first = []
        reader = threading.Thread(target=lambda: first.append(self.proc.stdout.readline()), daemon=True)
        reader.start()
        wait_for("%s to start" % log, lambda: first or self.proc.poll() is not None, timeout=60)
        reader.join(5)
        line = first[0] if first else ""
        if command == "serve":
            if "listening on http://" not in line:
                fail("%s did not start: %r, log: %s" % (log, line, self.log_text()))
            self.port = int(line.rsplit(":", 1)[1].strip().rstrip("/"))
        elif "verifying" not in line:
            fail("%s did not start: %r, log: %s" % (log, line, self.log_text()))

    def log_text(self):
        self.log.flush()
        with open(self.log_path) as f:
            return f.read()

    def call(self, method, path, body=None, headers=None, raw=None, timeout=60):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        data = raw if raw is not None else (json.dumps(body) if body is not None else None)
        c.request(method, path, body=data, headers=headers or {})
        r = c.getresponse()
        text = r.read().decode("utf-8", "replace")
        c.close()
        try:
            parsed = json.loads(text)
        except ValueError:
            parsed = None
        return r.status, parsed, text, dict(r.getheaders())

    def kill(self, sig=signal.SIGKILL):
        """The process alone: a verifier's child plays on by itself, as after a real crash."""
        os.kill(self.proc.pid, sig)
        self.proc.wait(120)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(120)
            except subprocess.TimeoutExpired:
                fail("pelmark-scores did not stop within 120 s of SIGTERM")
        return self.proc.returncode


def new_player(board, name):
    status, body, text, _ = board.call("POST", "/api/players", {"name": name})
    check(status == 201, "player %s: %d %s" % (name, status, text))
    return body


def challenge(board, player):
    status, body, text, _ = board.call("POST", "/api/challenges", {"name": player["name"], "key": player["key"]})
    check(status == 201, "challenge: %d %s" % (status, text))
    return body


def rig_challenge(db, token, seed=None, age_ms=3600_000):
    """What the tests cannot wait for: the challenge made `age_ms` ago (a game takes its time), and,
    for a recorded game, the seed it was recorded with."""
    h = hashlib.sha256(token.encode()).hexdigest()
    db.sql("UPDATE challenges SET issued = issued - ? WHERE token_hash = ?", age_ms, h)
    if seed is not None:
        db.sql("UPDATE challenges SET seed = ? WHERE token_hash = ?", seed, h)


def submit(board, player, token, replay):
    return board.call("POST", "/api/runs", {"name": player["name"], "key": player["key"], "challenge": token,
                                            "replay": replay})


def wait_verdict(board, run, timeout=TIMEOUT):
    def done():
        status, body, _, _ = board.call("GET", "/api/runs/%d" % run)
        return body if status == 200 and body["status"] != "pending" else None
    return wait_for("run %d's verdict" % run, done, timeout=timeout, interval=0.1)
