#!/usr/bin/python3
"""Load on a pelmark-scores board over loopback, bounded in time and count (it stops by itself).

Starts a board on a fresh SQLite file (or --database postgresql://... for an existing empty
database), then at once: wrk reading the board (--readers connections for --seconds) and --writers
processes submitting --runs runs through the API. Reports board reads a second and their 99th
percentile, submissions a second, the time until every run is verified, lost runs (acknowledged but
not in the database: must be 0), the board's CPU time (its verifiers' children included) beside the
wall time, and the machine's load. The board plays runs again with the program it finds by
default (pelmark-verify beside it) unless --game names another. Separately, whole games verified a
second a core, a process a game as the board starts them (--games of them), by pelmark-verify and by
pelmark-headless --verify.

  bench/scores_load.py --scores build/src/scores/pelmark-scores --headless build/src/pelmark-headless \\
      --data assets [--game PATH] [--runs 3000] [--seconds 10] [--readers 64] [--writers 8] [--verifiers 4]
      [--games 40]

A challenge must be older than its replay's passes take to play: the benchmark's challenges are
made first and aged in the database (as the tests do), and the timed part is the submissions."""
import argparse
import hashlib
import http.client
import json
import multiprocessing
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "scores"))
from board import make_replay, script  # noqa: E402


def call(conn, method, path, body=None):
    conn.request(method, path, body=json.dumps(body) if body is not None else None)
    r = conn.getresponse()
    return r.status, json.loads(r.read() or b"null")


def submitter(port, jobs, out):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    acked = []
    latencies = []
    for player, token, replay in jobs:
        t0 = time.monotonic()
        status, body = call(conn, "POST", "/api/runs", {"name": player["name"], "key": player["key"],
                                                        "challenge": token, "replay": replay})
        latencies.append(time.monotonic() - t0)
        if status == 202:
            acked.append(body["run"])
    out.put((acked, latencies))


def cpu_of(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    tick = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12]) + int(fields[13]) + int(fields[14])) / tick  # self and children


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--scores", required=True)
    ap.add_argument("--headless", required=True)
    ap.add_argument("--game", help="the board's --game (default: the board's own choice, pelmark-verify)")
    ap.add_argument("--data", required=True)
    ap.add_argument("--database")
    ap.add_argument("--runs", type=int, default=3000)
    ap.add_argument("--seconds", type=int, default=10)
    ap.add_argument("--readers", type=int, default=64)
    ap.add_argument("--writers", type=int, default=8)
    ap.add_argument("--verifiers", type=int, default=4)
    ap.add_argument("--games", type=int, default=40)
    a = ap.parse_args()
    a.scores, a.headless, a.data = (os.path.abspath(p) for p in (a.scores, a.headless, a.data))
    if not shutil.which("wrk"):
        sys.exit("wrk is needed (Debian: wrk)")
    work = tempfile.mkdtemp(prefix="pelmark-scores-bench-")
    database = a.database or os.path.join(work, "board.db")
    log = open(os.path.join(work, "serve.log"), "w")
    serve = [a.scores, "serve", "--database", database, "--listen", "127.0.0.1:0", "--quiet",
             "--verifiers", str(a.verifiers), "--data", a.data,
             "--rate-address", "100000000", "--rate-player", "100000000", "--threads", "4"]
    if a.game:
        serve += ["--game", os.path.abspath(a.game)]
    proc = subprocess.Popen(serve, stdout=subprocess.PIPE, stderr=log, text=True)
    port = int(proc.stdout.readline().rsplit(":", 1)[1].strip().rstrip("/"))
    try:
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        players = []
        for i in range(50):
            status, body = call(conn, "POST", "/api/players", {"name": "Bench %d" % i})
            players.append(body)
        # Some verified games on the board, for it to be worth reading.
        for i, (name, passes) in enumerate([("clear_one_1.input", 1800), ("clear_one_2.input", 1950),
                                            ("clear_one_3.input", 2305)]):
            players[i]["board_replay"] = make_replay(7, script(name), passes)
        challenges = []
        for i in range(a.runs + 3):
            p = players[i % len(players)]
            status, body = call(conn, "POST", "/api/challenges", {"name": p["name"], "key": p["key"]})
            challenges.append((p, body))
        if a.database:
            sys.exit("aging challenges in PostgreSQL is done by the tests; the benchmark runs on SQLite")
        with sqlite3.connect(database, timeout=60) as db:
            db.execute("UPDATE challenges SET issued = issued - 3600000")
        # The board's games first (the mission replays were recorded with seed 7).
        with sqlite3.connect(database, timeout=60) as db:
            for p, c in challenges[:3]:
                db.execute("UPDATE challenges SET seed = 7 WHERE token_hash = ?",
                           (hashlib.sha256(c["challenge"].encode()).hexdigest(),))
        for p, c in challenges[:3]:
            call(conn, "POST", "/api/runs", {"name": p["name"], "key": p["key"], "challenge": c["challenge"],
                                             "replay": p["board_replay"]})
        jobs = [(p, c["challenge"], make_replay(c["seed"], "0 mouse 100 100\n%d mouse 10 10\n" % (i % 100 + 1), 120))
                for i, (p, c) in enumerate(challenges[3:])]

        cpu0, wall0, load0 = cpu_of(proc.pid), time.monotonic(), os.getloadavg()
        wrk = subprocess.Popen(["wrk", "-t4", "-c%d" % a.readers, "-d%ds" % a.seconds, "--latency",
                                "http://127.0.0.1:%d/api/board" % port], stdout=subprocess.PIPE, text=True)
        out = multiprocessing.Queue()
        writers = [multiprocessing.Process(target=submitter, args=(port, jobs[w::a.writers], out))
                   for w in range(a.writers)]
        t0 = time.monotonic()
        for w in writers:
            w.start()
        results = [out.get() for _ in writers]
        submit_seconds = time.monotonic() - t0
        for w in writers:
            w.join()
        acked = [r for ids, _ in results for r in ids]
        lat = sorted(x for _, l in results for x in l)
        # Every run verified: the queue empty (while the readers may still be reading).
        deadline = time.monotonic() + 3600
        while time.monotonic() < deadline:
            status, _ = 0, None
            conn.request("GET", "/metrics")
            text = conn.getresponse().read().decode()
            if re.search(r"^pelmark_scores_queue_length 0$", text, re.M):
                break
            time.sleep(0.05)
        all_verified = time.monotonic() - t0
        wrk_out = wrk.communicate()[0]
        cpu1, wall1 = cpu_of(proc.pid), time.monotonic()
        with sqlite3.connect(database, timeout=60) as db:
            stored = {r[0] for r in db.execute("SELECT id FROM runs")}
            statuses = dict(db.execute("SELECT status, COUNT(*) FROM runs GROUP BY status").fetchall())
        lost = [r for r in acked if r not in stored]

        reads = re.search(r"Requests/sec:\s+([\d.]+)", wrk_out)
        p99 = re.search(r"99%\s+([\d.]+)(us|ms|s)", wrk_out)
        p99ms = float(p99.group(1)) * {"us": 0.001, "ms": 1, "s": 1000}[p99.group(2)] if p99 else float("nan")
        print("board reads: %s a second, p99 %.2f ms (%d connections, %d s, beside the submissions)" %
              (reads.group(1) if reads else "?", p99ms, a.readers, a.seconds))
        print("submissions: %d acknowledged of %d in %.2f s: %.0f a second (p99 %.1f ms, %d writers)" %
              (len(acked), len(jobs), submit_seconds, len(acked) / submit_seconds,
               lat[int(len(lat) * 0.99) - 1] * 1000 if lat else 0, a.writers))
        print("every run verified %.1f s after the first submission (%d verifiers): %r" %
              (all_verified, a.verifiers, statuses))
        print("lost runs: %d" % len(lost))
        print("board CPU time %.1f s (its verifiers' re-plays included) over %.1f s wall; load before %s, now %s"
              % (cpu1 - cpu0, wall1 - wall0, "%.1f %.1f %.1f" % load0, "%.1f %.1f %.1f" % os.getloadavg()))

        # Whole games verified a second a core: the mission replays again, a process a game, one after
        # another, as a verifier of the board starts them.
        games = [make_replay(7, script("clear_one_%d.input" % (i % 3 + 1)), 3300) for i in range(a.games)]
        verifier = os.path.join(os.path.dirname(os.path.dirname(a.scores)), "pelmark-verify")
        for label, program in (("pelmark-verify", [verifier]), ("pelmark-headless --verify", [a.headless, "--verify"])):
            t0, r0 = time.monotonic(), os.times()
            for g in games:
                subprocess.run(program + ["--input", "-", "--data", a.data], input=g.encode(),
                               stdout=subprocess.DEVNULL, check=True,
                               env=dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy"))
            r1 = os.times()
            wall = time.monotonic() - t0
            cpu = (r1.children_user + r1.children_system) - (r0.children_user + r0.children_system)
            print("verification by %s: %d whole games (3,300 passes each) in %.2f s wall, %.2f s CPU: "
                  "%.1f games a second a core" % (label, a.games, wall, cpu, a.games / cpu if cpu else 0))
        print("machine: %d cores, load %s" % (os.cpu_count(), "%.1f %.1f %.1f" % os.getloadavg()))
        return 1 if lost else 0
    finally:
        proc.terminate()
        proc.wait(120)
        if not a.database:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
