#!/usr/bin/env python3
"""Kills the game at random moments and checks that its settings store survives.

Each trial runs `game autoplay` and a stream of `game prefs set` side by side on one data folder and
kills both (SIGKILL) after a random delay; either is started again whenever it ends first, so the kill
lands mid-run. Then the store must open (`game prefs list`), pass SQLite's
integrity check, hold every value a `prefs set` acknowledged (exit 0) before the kill, and the game
must play on from it (`game autoplay` of one level exits 0). The data folder carries over from trial to
trial, so damage would accumulate.

usage: crash_harness.py GAME [--trials N] [--seed S] [--max-delay SECONDS]
"""
import argparse
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time


def check(data, acknowledged, game):
    problems = []
    store = os.path.join(data, "prefs.sqlite")
    listing = subprocess.run([game, "--data", data, "prefs", "list"], capture_output=True, text=True)
    if listing.returncode != 0:
        problems.append("prefs list failed: " + listing.stderr.strip())
    if os.path.exists(store):
        db = sqlite3.connect(store)
        try:
            result = db.execute("PRAGMA integrity_check").fetchall()
            if result != [("ok",)]:
                problems.append("integrity check: %r" % (result,))
            rows = dict(db.execute("SELECT key, value FROM prefs WHERE key LIKE 'crash.%'").fetchall())
        finally:
            db.close()
        for key, value in acknowledged.items():
            if rows.get(key) != value:
                problems.append("acknowledged %s=%d reads %r" % (key, value, rows.get(key)))
    elif acknowledged:
        problems.append("the store file is gone")
    play = subprocess.run([game, "--data", data, "autoplay", "--levels", "0"], capture_output=True, text=True)
    if play.returncode != 0:
        problems.append("the game does not continue: exit %d: %s" % (play.returncode, play.stderr.strip()[-300:]))
    return problems


def trial(game, data, rng, acknowledged, counter, kills, max_delay):
    """Runs both until a random moment, starting each again whenever it ends first, then kills them."""
    def start_autoplay():
        return subprocess.Popen([game, "--data", data, "--seed", str(rng.randrange(1000)), "autoplay"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    autoplay = start_autoplay()
    deadline = time.monotonic() + rng.uniform(0.02, max_delay)
    setter = None
    pending = None
    while time.monotonic() < deadline:
        if autoplay.poll() is not None:
            autoplay = start_autoplay()
        if setter is None:
            counter[0] += 1
            pending = ("crash.k%d" % rng.randrange(50), counter[0])
            setter = subprocess.Popen([game, "--data", data, "prefs", "set", pending[0], "int", str(pending[1])],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elif setter.poll() is not None:
            if setter.returncode == 0:
                acknowledged[pending[0]] = pending[1]
            setter = None
        time.sleep(0.002)
    for name, p in (("autoplay", autoplay), ("prefs set", setter)):
        if p is not None and p.poll() is None:
            p.send_signal(signal.SIGKILL)
            kills[name] += 1
    autoplay.wait()
    if setter is not None:
        setter.wait()
        # Finished before the kill landed: its value counts; killed: it may or may not be there.
        if setter.returncode == 0:
            acknowledged[pending[0]] = pending[1]
        elif setter.returncode == -signal.SIGKILL:
            return pending
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("--trials", type=int, default=50)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--max-delay", type=float, default=0.6)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    acknowledged = {}
    counter = [0]
    kills = {"autoplay": 0, "prefs set": 0}
    failures = 0
    corruptions = 0
    lost = 0
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="lifesim-crash-") as data:
        for n in range(1, args.trials + 1):
            in_flight = trial(args.game, data, rng, acknowledged, counter, kills, args.max_delay)
            if in_flight is not None:
                # A set killed mid-way: either the old or the new value may be there; take what is stored.
                key, value = in_flight
                row = None
                if os.path.exists(os.path.join(data, "prefs.sqlite")):
                    db = sqlite3.connect(os.path.join(data, "prefs.sqlite"))
                    row = db.execute("SELECT value FROM prefs WHERE key = ?", (key,)).fetchone()
                    db.close()
                if row and row[0] == value:
                    acknowledged[key] = value
            problems = check(data, acknowledged, args.game)
            if problems:
                failures += 1
                corruptions += any(p.startswith(("integrity", "prefs list", "the store")) for p in problems)
                lost += sum(p.startswith("acknowledged") for p in problems)
                print("trial %d:" % n, "; ".join(problems))
                sys.stdout.flush()
    print("%d trials: %d kills (%d of autoplay, %d of prefs set), %d trials with problems, %d corrupt stores, "
          "%d lost writes; %d prefs set started, %d keys checked, %.0f s" %
          (args.trials, sum(kills.values()), kills["autoplay"], kills["prefs set"], failures, corruptions, lost,
           counter[0], len(acknowledged), time.monotonic() - started))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
