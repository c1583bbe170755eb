#!/usr/bin/python3
"""pelmark-scores for real: its HTTP API over a real database, its verifiers playing runs again with
the game's own pelmark-verify (found beside the board, as installed; the clears held to the full
pelmark-headless run's) or, through --game, pelmark-headless --verify, and its faults.

  scores_test.py api      --database sqlite|postgres   every refusal, then a whole flow to the board
  scores_test.py cluster                               PostgreSQL: 2 serve + 3 verify, one verifier killed
  scores_test.py crash    --database sqlite|postgres   the server killed while runs arrive, restarted
  scores_test.py hostile                               hostile bodies and replays, slow clients, a full house
  scores_test.py cli                                   --help, --version, honest exits

Common options: --scores BIN --headless BIN --data DIR --work DIR.
A PostgreSQL group skips (exit 77) only when PostgreSQL 15's programs are not installed."""
import argparse
import json
import os
import random
import signal
import socket
import subprocess
import sys
import threading
import time

from board import (Board, challenge, check, fail, headless_clears, make_replay, new_player, open_database,
                   rig_challenge, script, stop_all, submit, wait_for, wait_verdict, fnv1a)

SEED = 7  # the seed the clear_one_*.input games were played with
# Each game clears its first mission; the replay ends a little after the clear.
GAMES = [("clear_one_1.input", 1800), ("clear_one_2.input", 1950), ("clear_one_3.input", 2305)]
TITLE_ONLY = "0 mouse 100 100\n3 press left\n4 release left\n"


def title_replay(seed, passes=120, salt=0):
    """A short session that never leaves the title (no game: nothing to put on the board)."""
    return make_replay(seed, TITLE_ONLY + "%d mouse %d 50\n" % (passes - 1, 10 + salt % 400), passes)


def api_group(a, db):
    board = Board(a, db, a.work, "api-serve.log",
                  extra=["--verifiers", "2", "--allow-origin", "http://page.test", "--rate-address", "100000"])
    zoe = new_player(board, "Zoé")
    check(len(zoe["key"]) >= 22, "a key of at least 128 bits")
    other = new_player(board, "Other-one_2")
    stored = db.sql("SELECT key_hash FROM players WHERE name = ?", "Zoé")[0][0]
    check(zoe["key"] not in stored and len(stored) == 64, "only the key's hash is stored")

    def fresh_challenge(player=zoe):
        return challenge(board, player)

    c_used = fresh_challenge()
    rig_challenge(db, c_used["challenge"])
    first = title_replay(c_used["seed"], salt=1)
    status, body, text, _ = submit(board, zoe, c_used["challenge"], first)
    check(status == 202 and body["status"] == "pending", "a good run is accepted: %d %s" % (status, text))
    first_run = body["run"]

    c = fresh_challenge()
    rig_challenge(db, c["challenge"])
    c_other = fresh_challenge(other)
    rig_challenge(db, c_other["challenge"])
    c_expired = fresh_challenge()
    rig_challenge(db, c_expired["challenge"])
    import hashlib
    db.sql("UPDATE challenges SET expires = issued + 1 WHERE token_hash = ?",
           hashlib.sha256(c_expired["challenge"].encode()).hexdigest())
    c_fresh = fresh_challenge()  # not rigged: made just now

    good = title_replay(c["seed"], salt=2)
    damaged = good.replace("mouse 100 100", "mouse 100 101")
    truncated = good[: good.rindex("# end")]
    newer = good.replace("# pelmark replay 1 ", "# pelmark replay 9 ")
    long_game = make_replay(c_fresh["seed"], TITLE_ONLY, 60 * 600)
    who = {"name": "zoé", "key": zoe["key"]}  # names are found without regard to case

    def run(**fields):
        return dict(who, **fields)

    big = "{\"name\": \"x\", \"pad\": \"" + "a" * (1 << 20) + "\"}"
    cases = [
        # (what, method, path, body (dict or raw text), status, reason contains)
        ("bad JSON", "POST", "/api/players", "{\"name\": ", 400, "bad JSON"),
        ("not an object", "POST", "/api/players", "[1]", 400, "not a JSON object"),
        ("text after the object", "POST", "/api/players", "{\"name\": \"a\"} x", 400, "text after"),
        ("a name that is no string", "POST", "/api/players", {"name": 5}, 400, "name is needed"),
        ("no name", "POST", "/api/players", {}, 400, "name is needed"),
        ("an empty name", "POST", "/api/players", {"name": "   "}, 400, "empty"),
        ("a name of 21 letters", "POST", "/api/players", {"name": "a" * 21}, 400, "longer than 20"),
        ("a name with a sign", "POST", "/api/players", {"name": "a<b"}, 400, "only letters"),
        ("a name with a tab", "POST", "/api/players", {"name": "a\tb"}, 400, "only letters"),
        ("a name taken, other case", "POST", "/api/players", {"name": " ZOÉ "}, 409, "taken"),
        ("invalid UTF-8", "POST", "/api/players", b"{\"name\": \"\xff\xfe\"}", 400, ""),
        ("over the body limit", "POST", "/api/players", big, 413, "limit"),
        ("a wrong key", "POST", "/api/challenges", {"name": "Zoé", "key": "nope"}, 401, "wrong name or key"),
        ("an unknown name", "POST", "/api/challenges", {"name": "Nobody", "key": zoe["key"]}, 401, "wrong name"),
        ("another's key", "POST", "/api/challenges", {"name": "Zoé", "key": other["key"]}, 401, "wrong name"),
        ("no key", "POST", "/api/challenges", {"name": "Zoé"}, 400, "name and key"),
        ("a run without key", "POST", "/api/runs", {"name": "Zoé", "challenge": c["challenge"], "replay": good},
         400, "name and key"),
        ("a run with a wrong key", "POST", "/api/runs", dict(run(challenge=c["challenge"], replay=good), key="x"),
         401, "wrong name or key"),
        ("no challenge", "POST", "/api/runs", run(replay=good), 400, "challenge is needed"),
        ("no replay", "POST", "/api/runs", run(challenge=c["challenge"]), 400, "replay is needed"),
        ("a replay that is not one", "POST", "/api/runs", run(challenge=c["challenge"], replay="hello\n"), 400,
         "line 1: not a replay"),
        ("a damaged replay", "POST", "/api/runs", run(challenge=c["challenge"], replay=damaged), 400,
         "the check does not match"),
        ("a truncated replay", "POST", "/api/runs", run(challenge=c["challenge"], replay=truncated), 400,
         "truncated"),
        ("a newer format", "POST", "/api/runs", run(challenge=c["challenge"], replay=newer), 400, "newer game"),
        ("an unknown challenge", "POST", "/api/runs", run(challenge="abc", replay=good), 400, "unknown challenge"),
        ("another player's challenge", "POST", "/api/runs",
         run(challenge=c_other["challenge"], replay=title_replay(c_other["seed"])), 400, "another player's"),
        ("an expired challenge", "POST", "/api/runs",
         run(challenge=c_expired["challenge"], replay=title_replay(c_expired["seed"])), 400, "expired"),
        ("a used challenge", "POST", "/api/runs",
         run(challenge=c_used["challenge"], replay=title_replay(c_used["seed"], salt=3)), 400, "used already"),
        ("another seed", "POST", "/api/runs",
         run(challenge=c["challenge"], replay=title_replay((c["seed"] + 1) % (1 << 32))), 400,
         "is not the challenge's"),
        ("faster than real time", "POST", "/api/runs", run(challenge=c_fresh["challenge"], replay=long_game), 400,
         "too soon"),
        ("another player's replay", "POST", "/api/runs",
         {"name": other["name"], "key": other["key"], "challenge": c_other["challenge"], "replay": first}, 400,
         "another player's run"),
        ("a run that does not exist", "GET", "/api/runs/99999", None, 404, "no such run"),
        ("a run id that is no number", "GET", "/api/runs/abc", None, 404, "no such run"),
        ("its replay", "GET", "/api/runs/99999/replay", None, 404, "no such run"),
        ("a limit of 0", "GET", "/api/board?limit=0", None, 400, "limit"),
        ("a limit that is no number", "GET", "/api/board?limit=ten", None, 400, "limit"),
        ("a negative offset", "GET", "/api/board?offset=-1", None, 400, "offset"),
        ("an unknown player's runs", "GET", "/api/players/Nobody/runs", None, 404, "no such player"),
        ("GET where POST is meant", "GET", "/api/players", None, 405, "method"),
        ("POST where GET is meant", "POST", "/api/board", {}, 405, "method"),
        ("an unknown path", "GET", "/api/nothing", None, 404, "not found"),
    ]
    for what, method, path, body, want, reason in cases:
        raw = body if isinstance(body, (str, bytes)) else None
        status, parsed, text, _ = board.call(method, path, body=None if raw is not None else body, raw=raw)
        if status != want or (reason and (not parsed or reason not in parsed.get("error", ""))):
            fail("%s: got %d %s, want %d with '%s'" % (what, status, text.strip()[:300], want, reason))
        print("ok: %s -> %d" % (what, status))
    check(db.sql("SELECT COUNT(*) FROM runs")[0][0] in (1, "1"), "refused runs leave nothing stored")

    # The same replay again: the first run's answer; the challenge it came with is used, not refused.
    status, body, text, _ = submit(board, zoe, c_used["challenge"], first)
    check(status == 202 and body["run"] == first_run, "the same replay again answers its first run: " + text)
    status, body, text, _ = submit(board, zoe, c["challenge"], first)
    check(status == 202 and body["run"] == first_run, "also with another challenge: " + text)

    verdict = wait_verdict(board, first_run)
    check(verdict["status"] == "verified" and verdict["cleared"] == 0 and "rank" not in verdict,
          "a session that never played is verified with no mission and no rank: %r" % verdict)

    # The same session played on (its replay up to the first's end line, then more passes) goes in
    # with the same challenge as a run of its own; then only what continues that one does.
    longer = make_replay(c_used["seed"], TITLE_ONLY + "119 mouse 11 50\n200 mouse 30 30\n", 240)
    check(longer.startswith(first[:first.index("# end")]), "the fixture continues the first run's session")
    status, body, text, _ = submit(board, zoe, c_used["challenge"], longer)
    check(status == 202 and body["run"] != first_run, "a session played on is a run of its own: " + text)
    later_run = body["run"]
    status, body, text, _ = submit(board, zoe, c_used["challenge"], make_replay(c_used["seed"], TITLE_ONLY + "119 mouse 11 50\n150 mouse 5 5\n", 260))
    check(status == 400 and "does not continue" in body.get("error", ""),
          "a replay that continues the first run but not the latest is refused: " + text)
    verdict = wait_verdict(board, later_run)
    check(verdict["status"] == "verified", "the session played on is verified: %r" % verdict)

    # The whole road: recorded games, verified, on the board in order of their passes.
    players = [new_player(board, n) for n in ("Ünïcødé 名前", "Bob", "Ada")]
    runs = []
    for player, (name, passes) in zip(players, GAMES):
        ch = challenge(board, player)
        rig_challenge(db, ch["challenge"], seed=SEED)
        replay = make_replay(SEED, script(name), passes)
        status, body, text, _ = submit(board, player, ch["challenge"], replay)
        check(status == 202, "run of %s: %d %s" % (player["name"], status, text))
        runs.append((player, replay, body["run"]))
    for player, replay, run_id in runs:
        verdict = wait_verdict(board, run_id)
        games = headless_clears(a.headless, a.data, replay, a.work)
        want = [g for g in games if g]
        check(verdict["status"] == "verified", "run %d verified: %r" % (run_id, verdict))
        check(len(want) == 1 and verdict["cleared"] == len(want[0]) and verdict["passes"] == want[0][-1],
              "run %d: the missions and passes the headless run found (%r): %r" % (run_id, games, verdict))
        status, _, text, headers = board.call("GET", "/api/runs/%d/replay" % run_id)
        check(status == 200 and text == replay and headers["Content-Type"].startswith("text/plain"),
              "the replay comes back as it was sent")

    def board_names():
        status, body, _, _ = board.call("GET", "/api/board")
        return [r["name"] for r in body["runs"]] if status == 200 else []
    wait_for("the board to show the three runs", lambda: len(board_names()) == 3)
    status, body, _, _ = board.call("GET", "/api/board")
    order = sorted(runs, key=lambda r: wait_verdict(board, r[2])["passes"])
    check([r["name"] for r in body["runs"]] == [p["name"] for p, _, _ in order], "ranked by passes: %r" % body)
    check([r["rank"] for r in body["runs"]] == [1, 2, 3], "ranks 1, 2, 3")
    check(all(set(r) == {"rank", "name", "cleared", "passes", "run", "verified"} for r in body["runs"]),
          "board rows carry rank, name, cleared, passes, run, verified")
    status, body, _, _ = board.call("GET", "/api/board?limit=1&offset=1")
    check(len(body["runs"]) == 1 and body["runs"][0]["rank"] == 2, "limit and offset")

    # The best of a player's runs counts: Ada's slow game, then a quicker one, as quick as the leader's:
    # the earlier verification ranks first.
    ada = players[2]
    ch = challenge(board, ada)
    rig_challenge(db, ch["challenge"], seed=SEED)
    quick = make_replay(SEED, script(GAMES[0][0]), GAMES[0][1] + 1)
    status, body, text, _ = submit(board, ada, ch["challenge"], quick)
    check(status == 202, "Ada's second run: " + text)
    quick_run = body["run"]
    wait_verdict(board, quick_run)
    wait_for("Ada's best to come second", lambda: board.call("GET", "/api/board")[1]["runs"][1]["run"] == quick_run)
    status, body, _, _ = board.call("GET", "/api/board")
    check([r["name"] for r in body["runs"]].count("Ada") == 1, "one line per player")
    status, body, _, _ = board.call("GET", "/api/players/ada/runs")
    check(status == 200 and [r["run"] for r in body["runs"]] == [quick_run, runs[2][2]] and
          body["runs"][0].get("rank") == 2 and "rank" not in body["runs"][1],
          "a player's runs, newest first, the best with its rank: %r" % body)
    status, body, _, _ = board.call("GET", "/api/players/%C3%9Cn%C3%AFc%C3%B8d%C3%A9%20%E5%90%8D%E5%89%8D/runs")
    check(status == 200 and len(body["runs"]) == 1, "a name in another script, escaped in the path")

    status, _, page, headers = board.call("GET", "/")
    check(status == 200 and headers["Content-Type"].startswith("text/html") and "Ünïcødé 名前" in page and
          "<script" not in page and "viewport" in page, "the board as a plain page")
    status, _, text, _ = board.call("GET", "/healthz")
    check(status == 200, "healthz")
    status, _, text, _ = board.call("GET", "/metrics")
    check(status == 200 and 'pelmark_scores_runs{status="verified"} 6' in text and
          "pelmark_scores_queue_length 0" in text and "pelmark_scores_verification_seconds_count 6" in text,
          "metrics: runs by status, queue, verification seconds:\n" + text)

    # CORS: the configured page's origin only.
    status, _, _, headers = board.call("OPTIONS", "/api/runs", headers={"Origin": "http://page.test",
                                                                       "Access-Control-Request-Method": "POST"})
    check(status == 204 and headers.get("Access-Control-Allow-Origin") == "http://page.test" and
          "POST" in headers.get("Access-Control-Allow-Methods", ""), "a preflight from the page")
    status, _, _, headers = board.call("GET", "/api/board", headers={"Origin": "http://page.test"})
    check(headers.get("Access-Control-Allow-Origin") == "http://page.test", "the page reads the board")
    status, _, _, headers = board.call("GET", "/api/board", headers={"Origin": "http://elsewhere.test"})
    check("Access-Control-Allow-Origin" not in headers, "another origin gets no CORS header")
    status, _, _, headers = board.call("OPTIONS", "/api/runs", headers={"Origin": "http://elsewhere.test"})
    check(status == 403, "another origin's preflight is refused")

    log = board.log_text()
    for p in [zoe, other] + players:
        check(p["key"] not in log, "no key in the log")
    for tok in (c["challenge"], c_used["challenge"]):
        check(tok not in log, "no challenge token in the log")
    check("127.0.0.1" not in log, "no address in the log")
    check(board.stop() == 0, "SIGTERM: a clean stop")

    # Rate limits, in a board of their own.
    limited = Board(a, db, a.work, "api-limits.log", extra=["--verifiers", "0", "--rate-address", "5",
                                                              "--rate-player", "3"])
    statuses = [limited.call("POST", "/api/players", {"name": "Rate %d" % i})[0] for i in range(7)]
    check(statuses[:5] == [201] * 5 and statuses[5:] == [429, 429], "5 POSTs a minute from one address: %r" % statuses)
    check(limited.stop() == 0, "clean stop")
    limited = Board(a, db, a.work, "api-limits2.log", extra=["--verifiers", "0", "--rate-player", "3"])
    statuses = [limited.call("POST", "/api/challenges", {"name": "Bob", "key": players[1]["key"]})[0] for _ in range(5)]
    check(statuses == [201, 201, 201, 429, 429], "3 challenges a minute for one player: %r" % statuses)
    check(limited.call("POST", "/api/challenges", {"name": "Ada", "key": ada["key"]})[0] == 201,
          "another player is not held back")
    check(limited.stop() == 0, "clean stop")


def held_back_game(a):
    """The game's re-play takes milliseconds: a game program that holds back the runs marked
    "# held back" (make_replay's comment) for two minutes before playing them, so that a test can kill
    or stop a verifier while it plays one; every other run plays at once. In memory: a re-play may
    write no file. It plays with pelmark-headless --verify, so the board's runs with --game are
    played by the other of the game's programs too."""
    held = os.path.join(a.work, "held-back-game.sh")
    with open(held, "w") as f:
        f.write("#!/bin/sh\n"
                "replay=$(cat)\n"
                "case $replay in *'\n# held back\n'*) sleep 120 ;; esac\n"
                "printf '%%s\\n' \"$replay\" | '%s' \"$@\"\n" % a.headless)
    os.chmod(held, 0o755)
    return held


def cluster_group(a, db):
    """Two serve and three verify processes on one PostgreSQL; one verifier killed mid-run."""
    common = ["--rate-address", "100000", "--rate-player", "100000", "--verify-timeout", "120"]
    serves = [Board(a, db, a.work, "cluster-serve-%d.log" % i, extra=["--verifiers", "0"] + common) for i in (1, 2)]
    verifier = lambda i: Board(a, db, a.work, "cluster-verify-%d.log" % i, command="verify",
                               extra=["--verifiers", "1", "--lease", "3"] + common)
    victim = Board(a, db, a.work, "cluster-verify-1.log", command="verify",
                   extra=["--verifiers", "1", "--lease", "3"] + common, game=held_back_game(a))
    player = new_player(serves[0], "Many")
    submitted = []
    lock = threading.Lock()

    def pour(board, count, salt):
        for i in range(count):
            ch = challenge(board, player)
            if i == 0 and salt == 0:  # a long one first, for the victim to be killed in
                rig_challenge(db, ch["challenge"], seed=SEED)
                replay = make_replay(SEED, script(GAMES[2][0]), GAMES[2][1], comment="held back")
            else:
                rig_challenge(db, ch["challenge"])
                replay = title_replay(ch["seed"], passes=100 + (i * 7 + salt) % 200, salt=salt * 1000 + i)
            status, body, text, _ = submit(board, player, ch["challenge"], replay)
            check(status == 202, "run accepted: " + text)
            with lock:
                submitted.append(body["run"])

    pour(serves[0], 1, 0)
    wait_for("the first verifier to claim the long run",
             lambda: db.sql("SELECT COUNT(*) FROM runs WHERE claim IS NOT NULL")[0][0] == "1")
    victim.kill()
    print("a verifier killed with SIGKILL while it played run %d" % submitted[0])
    others = [verifier(i) for i in (2, 3, 4)]
    pourers = [threading.Thread(target=pour, args=(serves[i % 2], 12, i + 1)) for i in range(4)]
    for t in pourers:
        t.start()
    for t in pourers:
        t.join()
    check(len(submitted) == 49, "49 runs acknowledged, got %d" % len(submitted))

    def all_done():
        rows = db.sql("SELECT status, COUNT(*) FROM runs GROUP BY status")
        return dict(rows).get("pending") is None and rows
    wait_for("every run to be verified", all_done)
    rows = db.sql("SELECT id, status, attempts FROM runs ORDER BY id")
    check(len(rows) == 49 and all(r[1] == "verified" for r in rows), "every run verified: %r" % rows)
    check(dict((int(r[0]), int(r[2])) for r in rows)[submitted[0]] == 2, "the killed verifier's run was claimed again")
    # Exactly once: each run has one verdict line among the verifiers that lived, none lost its claim.
    counts = {}
    for v in others:
        v.stop()
        for line in v.log_text().splitlines():
            if line.startswith("pelmark-scores: run ") and " verified " in line:
                run_id = int(line.split()[2])
                check("claim was lost" not in line, "a verdict written once: " + line)
                counts[run_id] = counts.get(run_id, 0) + 1
    check(sorted(counts) == sorted(submitted) and set(counts.values()) == {1},
          "every run verified exactly once: %r" % counts)
    for s in serves:
        check(s.stop() == 0, "clean stop")


def crash_group(a, db):
    """The server killed with SIGKILL while runs arrive, then started again: nothing acknowledged lost."""
    extra = ["--verifiers", "0", "--rate-address", "100000", "--rate-player", "100000", "--quiet"]
    board = Board(a, db, a.work, "crash-serve-1.log", extra=extra)
    player = new_player(board, "Crash")
    acked, stop = {}, threading.Event()

    def pour(worker):
        i = 0
        while not stop.is_set():
            try:
                ch = challenge(board, player) if False else None
                status, body, _, _ = board.call("POST", "/api/challenges", {"name": player["name"], "key": player["key"]},
                                                timeout=10)
                if status != 201:
                    continue
                rig_challenge(db, body["challenge"])
                replay = title_replay(body["seed"], salt=worker * 100000 + i)
                status, body, _, _ = submit(board, player, body["challenge"], replay)
                if status == 202:
                    acked[body["run"]] = replay
                i += 1
            except (OSError, ValueError, http_errors()):
                return  # the server is gone
    threads = [threading.Thread(target=pour, args=(w,)) for w in range(4)]
    for t in threads:
        t.start()
    wait_for("40 runs acknowledged", lambda: len(acked) >= 40)
    board.kill()
    stop.set()
    for t in threads:
        t.join()
    print("killed the server after %d acknowledged runs" % len(acked))
    # SIGTERM: a request in progress is answered, the run being verified goes back to the queue.
    held = held_back_game(a)
    long_replay = make_replay(SEED, script(GAMES[2][0]), GAMES[2][1], comment="held back")
    board = Board(a, db, a.work, "crash-serve-term.log", extra=["--verifiers", "1", "--rate-address", "100000"],
                  game=held)
    ch = challenge(board, player)
    rig_challenge(db, ch["challenge"], seed=SEED)
    status, body, text, _ = submit(board, player, ch["challenge"], long_replay)
    check(status == 202, "a long run: " + text)
    long_run = body["run"]
    wait_for("the long run to be claimed",
             lambda: int(db.sql("SELECT COUNT(*) FROM runs WHERE id = ? AND claim IS NOT NULL", long_run)[0][0]) == 1)
    slow = socket.create_connection(("127.0.0.1", board.port))
    # A first request on the connection: the board has it open before the second one begins.
    slow.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n")
    first = b""
    while not first.endswith(b"ok\n"):
        chunk = slow.recv(4096)
        check(chunk, "healthz on the kept-alive connection")
        first += chunk
    request = json.dumps({"name": "Late"}).encode()
    slow.sendall(b"POST /api/players HTTP/1.1\r\nHost: x\r\nContent-Length: %d\r\n\r\n" % len(request) +
                 request[:5])
    board.proc.send_signal(signal.SIGTERM)
    slow.sendall(request[5:])
    slow.settimeout(60)
    answer = b""
    while b"\r\n\r\n" not in answer:
        chunk = slow.recv(4096)
        if not chunk:
            break
        answer += chunk
    check(answer.startswith(b"HTTP/1.1 201") and b"Connection: close" in answer,
          "the request in progress at SIGTERM is answered, and the connection closed: %r" % answer[:200])
    slow.close()
    check(board.proc.wait(120) == 0, "SIGTERM: exit 0")
    row = db.sql("SELECT status, claim, attempts FROM runs WHERE id = ?", long_run)[0]
    check(row[0] == "pending" and row[1] in (None, "") and int(row[2]) == 0,
          "the run being verified went back to the queue: %r" % (row,))
    acked[long_run] = long_replay

    board = Board(a, db, a.work, "crash-serve-2.log", extra=["--verifiers", "3", "--rate-address", "100000"])
    for run_id, replay in acked.items():
        status, _, text, _ = board.call("GET", "/api/runs/%d/replay" % run_id)
        check(status == 200 and text == replay, "acknowledged run %d kept after the crash" % run_id)
    for run_id in acked:
        check(wait_verdict(board, run_id)["status"] == "verified", "run %d verified after the restart" % run_id)
    check(board.stop() == 0, "clean stop")


def http_errors():
    import http.client
    return http.client.HTTPException


def hostile_group(a, db):
    board = Board(a, db, a.work, "hostile-serve.log",
                  extra=["--verifiers", "2", "--verify-timeout", "8", "--verify-cpu", "6", "--rate-address",
                         "1000000", "--rate-player", "1000000", "--max-connections", "60", "--header-timeout", "3",
                         "--idle-timeout", "3", "--quiet"])
    player = new_player(board, "Hostile")

    def rigged():
        ch = challenge(board, player)
        rig_challenge(db, ch["challenge"], age_ms=40 * 86400_000)
        db.sql("UPDATE challenges SET expires = expires + ? WHERE token_hash = ?", 40 * 86400_000,
               __import__("hashlib").sha256(ch["challenge"].encode()).hexdigest())
        return ch

    # A replay that would play for days: the re-play is stopped by its limits and the run refused.
    ch = rigged()
    endless = make_replay(ch["seed"], TITLE_ONLY, 100_000_000)
    status, body, text, _ = submit(board, player, ch["challenge"], endless)
    check(status == 202, "an endless replay is taken: " + text)
    endless_run = body["run"]
    # A replay of pointer moves up to the body limit (the project's huge one, made here).
    ch = rigged()
    lines = "".join("%d mouse %d %d\n" % (i, i % 480, i % 640) for i in range(0, 45000))
    huge = make_replay(ch["seed"], lines, 45001)
    check(len(huge) < 1 << 20, "the huge replay fits the limit")
    status, body, text, _ = submit(board, player, ch["challenge"], huge)
    check(status == 202, "a huge replay within the limit is taken: %d %s" % (status, text[:200]))
    huge_run = body["run"]
    # Over the limit: refused before it is read.
    status, _, _, _ = board.call("POST", "/api/runs", raw="{\"replay\": \"" + "0 mouse 1 1\\n" * 100000 + "\"}")
    check(status == 413, "over 1 MiB: 413")

    # Fuzzed bodies and replays: never a 5xx, the board answers on.
    rng = random.Random(35)
    good_ch = rigged()
    good = title_replay(good_ch["seed"])
    import json
    base = json.dumps({"name": player["name"], "key": player["key"], "challenge": good_ch["challenge"],
                       "replay": good})
    seen = {}
    for i in range(300):
        data = bytearray(base.encode())
        for _ in range(rng.randint(1, 8)):
            op = rng.random()
            pos = rng.randrange(len(data))
            if op < 0.4:
                data[pos] = rng.randrange(256)
            elif op < 0.7:
                del data[pos:pos + rng.randint(1, 20)]
            else:
                data[pos:pos] = bytes(rng.choice(b"{}[]\",:\\0u\n ") for _ in range(rng.randint(1, 5)))
        status = board.call("POST", "/api/runs", raw=bytes(data))[0]
        seen[status] = seen.get(status, 0) + 1
        check(status < 500, "a fuzzed body got %d" % status)
    print("fuzzed bodies: %r" % seen)
    accepted = []
    for i in range(40):
        ch = rigged()
        text = title_replay(ch["seed"], salt=i)
        body = text[: text.rindex("# end")]
        lines = body.splitlines(True)
        for _ in range(rng.randint(1, 3)):
            k = rng.randrange(1, len(lines))
            choice = rng.random()
            if choice < 0.3:
                lines[k] = "%d press %s\n" % (rng.randint(-5, 200), rng.choice(["left", "escape", "key:999", "x"]))
            elif choice < 0.6:
                lines[k] = lines[k][: rng.randint(0, len(lines[k]))] + "\n"
            else:
                lines.insert(k, "%d mouse %d %d\n" % (rng.randint(0, 119), rng.randint(-10**6, 10**6), 5))
        body = "".join(lines)
        # The end line made right again: what the game's reader and the re-play say of the body counts.
        replay = body + "# end %d check %08x\n" % (rng.choice([120, 120, 5, 0]), fnv1a(body.encode()))
        status, parsed, text, _ = submit(board, player, ch["challenge"], replay)
        check(status in (202, 400), "a fuzzed replay got %d %s" % (status, text))
        if status == 202:
            accepted.append(parsed["run"])
    print("fuzzed replays accepted: %d of 40" % len(accepted))

    # Slow clients trickle their headers; the others are served meanwhile.
    slow = []
    for _ in range(30):
        s = socket.create_connection(("127.0.0.1", board.port))
        s.sendall(b"GET /api/board HTTP/1.1\r\nHost: x\r\n")
        slow.append(s)
    for i in range(20):
        t0 = time.monotonic()
        check(board.call("GET", "/api/board")[0] == 200, "served beside slow clients")
        check(time.monotonic() - t0 < 5, "not held up by slow clients")
        for s in slow:
            try:
                s.sendall(b"X")
            except OSError:
                pass
    # The header timeout frees the slow ones.
    def all_closed():
        for s in slow:
            s.setblocking(False)
            try:
                if s.recv(1) != b"":
                    return False
            except BlockingIOError:
                return False
            except OSError:
                pass
        return True
    wait_for("the header timeout to close the slow clients", all_closed, timeout=60)
    for s in slow:
        s.close()
    # A full house: past the cap a new connection is told so at once; idle ones time out; then all is well.
    idle = [socket.create_connection(("127.0.0.1", board.port)) for _ in range(70)]
    busy = idle[-1]
    busy.settimeout(10)
    got = busy.recv(200)
    check(got.startswith(b"HTTP/1.1 503"), "past the connection cap: 503 at once, got %r" % got)
    wait_for("the idle connections to be closed",
             lambda: board.call("GET", "/healthz", timeout=5)[0] == 200 if _try_connect(board) else False, timeout=60)
    for s in idle:
        s.close()

    verdict = wait_verdict(board, endless_run, timeout=120)
    check(verdict["status"] == "refused" and ("did not finish" in verdict["reason"] or "CPU" in verdict["reason"]),
          "the endless replay is refused by the limits: %r" % verdict)
    verdict = wait_verdict(board, huge_run, timeout=300)
    check(verdict["status"] in ("verified", "refused"), "the huge replay gets a verdict: %r" % verdict)
    for run_id in accepted:
        wait_verdict(board, run_id)
    check(board.call("GET", "/healthz")[0] == 200, "the board still serves")
    check(board.stop() == 0, "clean stop")


def _try_connect(board):
    try:
        return board.call("GET", "/healthz", timeout=5)[0] == 200
    except OSError:
        return False


def cli_group(a, db):
    def run(*args):
        return subprocess.run([a.scores, *args], capture_output=True, text=True, cwd=a.work)
    done = run("--help")
    check(done.returncode == 0 and "serve --database DB" in done.stdout, "--help")
    done = run("--version")
    check(done.returncode == 0 and done.stdout.startswith("pelmark-scores "), "--version")
    for args, why in [((), "a command is needed"), (("dance",), "unknown command"), (("serve",), "--database is needed"),
                      (("serve", "--database", "x.db", "--verifiers", "many"), "bad --verifiers"),
                      (("serve", "--database", "x.db", "--listen", "nowhere"), "HOST:PORT"),
                      (("submit", "http://127.0.0.1:9", "f.replay"), "--name and --key")]:
        done = run(*args)
        check(done.returncode == 2 and why in done.stderr, "%r: exit 2 with '%s', got %d %s" %
              (args, why, done.returncode, done.stderr[:200]))
    done = run("serve", "--database", "x.db", "--game", "/nonexistent/pelmark-headless")
    check(done.returncode == 1 and "cannot find the game's program" in done.stderr, "no game to verify with: exit 1")
    done = run("serve", "--database", "/nonexistent/dir/board.db", "--game", a.headless)
    check(done.returncode == 1 and "cannot open" in done.stderr, "an unopenable database: exit 1: " + done.stderr)
    done = run("submit", "http://127.0.0.1:9", "/nonexistent.replay", "--name", "a", "--key", "b", "--challenge", "c")
    check(done.returncode == 1 and "cannot read" in done.stderr, "a missing file: exit 1")
    done = run("submit", "http://127.0.0.1:9", os.path.join(os.path.dirname(__file__), "clear_one_1.input"),
               "--name", "a", "--key", "b", "--challenge", "c")
    check(done.returncode == 1 and "cannot connect" in done.stderr, "no board there: exit 1: " + done.stderr)

    # The road on the command line: player, challenge, a recorded game, submit --wait.
    board = Board(a, db, a.work, "cli-serve.log", extra=["--verifiers", "1"])
    url = "http://127.0.0.1:%d" % board.port
    import json
    done = run("player", url, "Cli")
    check(done.returncode == 0, "player: " + done.stderr)
    player = json.loads(done.stdout)
    done = run("player", url, "cli")
    check(done.returncode == 1 and "taken" in done.stderr, "a taken name: exit 1")
    done = run("challenge", url, "--name", "Cli", "--key", player["key"])
    check(done.returncode == 0, "challenge: " + done.stderr)
    ch = json.loads(done.stdout)
    rig_challenge(db, ch["challenge"], seed=SEED)
    path = os.path.join(a.work, "cli.replay")
    with open(path, "w") as f:
        f.write(make_replay(SEED, script(GAMES[0][0]), GAMES[0][1]))
    done = run("submit", url, path, "--name", "Cli", "--key", player["key"], "--challenge", ch["challenge"], "--wait")
    check(done.returncode == 0 and '"status": "verified"' in done.stdout and '"cleared": 1' in done.stdout,
          "submit --wait: %d %s %s" % (done.returncode, done.stdout, done.stderr))
    done = run("submit", url, path, "--name", "Cli", "--key", "wrong", "--challenge", ch["challenge"])
    check(done.returncode == 1 and "wrong name or key" in done.stderr, "a refused submit: exit 1")
    check(board.stop() == 0, "clean stop")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("group", choices=["api", "cluster", "crash", "hostile", "cli"])
    ap.add_argument("--database", choices=["sqlite", "postgres"], default="sqlite")
    ap.add_argument("--scores", required=True)
    ap.add_argument("--headless", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--work", required=True)
    a = ap.parse_args()
    # Stopped from outside (a timeout): the board's processes and the cluster go too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped by SIGTERM"))
    a.scores, a.headless, a.data = (os.path.abspath(p) for p in (a.scores, a.headless, a.data))
    a.work = os.path.join(a.work, "%s-%s" % (a.group, a.database))
    os.makedirs(a.work, exist_ok=True)
    if a.group == "cluster":
        a.database = "postgres"
    db = open_database(a.database, a.work)
    try:
        {"api": api_group, "cluster": cluster_group, "crash": crash_group, "hostile": hostile_group,
         "cli": cli_group}[a.group](a, db)
    finally:
        stop_all()
        db.close()
    print("all checks passed")


if __name__ == "__main__":
    main()
