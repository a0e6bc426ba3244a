#!/usr/bin/env python3
"""Feeds hostile versions of every file the game reads from outside to the real `game` binary.

For each kind of input (scene, prefab, build list, device profile, scenario, product catalogue,
remote-settings template, ad-identifier text file and document, cross-promotion catalogue) it writes
the hostile cases (numbers past range, deep nesting, truncation, bad UTF-8, wrong types, a FIFO, an
endless device, a path out of the asset folder) and seeded random byte mutations of the real file, runs
the game on each, and counts the outcomes:
  crash   the process died of a signal, or aborted (an uncaught exception)
  hang    it ran past the time limit
  unclear it refused the input without naming the file, or passed over a document that is not JSON
          without a word
  ok      it ran, or it said which file (and where) it did not take
usage: hostile_inputs.py GAME ASSETS [--mutations N] [--seed S] [--timeout SECONDS] [--verbose]
"""
import argparse
import json
import os
import random
import re
import resource
import shutil
import subprocess
import sys
import tempfile

KINDS = {
    # kind: (file under the asset folder or None for a path option, how the game is run)
    "scene": ("scenes/splash.json", ["validate"]),
    "prefab": ("level/prefabs/coin.json", ["validate"]),
    "build list": ("scenes/build.json", ["validate"]),
    "device profile": ("devices/phone-2gb.json", ["--device", "{file}", "autoplay", "--levels", "0"]),
    "scenario": (None, ["script", "{file}"]),
    "product catalogue": ("catalog/products.json", ["autoplay", "--levels", "0"]),
    "remote template": ("web/config/remote_config.json", ["--remote", "{file}", "autoplay", "--levels", "0"]),
    "ad-id text": ("config/ads/android_ids.txt", ["autoplay", "--levels", "0"]),
    "ad-id document": ("web/ads/ids.json", ["autoplay", "--levels", "0"]),
    "cross-promo catalogue": ("web/crosspromo/catalogue_icon.json", ["autoplay", "--levels", "0"]),
}
SCENARIO = '{"steps": [{"wait": 1.0}, {"expect": {"scene": "Splash"}}]}'


def first_number(text):
    return re.search(r'(?<![\w."])-?\d+(\.\d+)?([eE][-+]?\d+)?(?![\w"])', text)


def replace_number(text, value, integer=True):
    m = None
    for cand in re.finditer(r'(?<=[:\[,\s])-?\d+(?=[,\]\}\s])', text):
        m = cand
        break
    if not m:
        return None
    return text[:m.start()] + value + text[m.end():]


def cases(kind, base):
    """(name, bytes or a special marker, what a clear error names besides the file)."""
    out = []
    if kind == "ad-id text":
        out += [("number past int32", base + "\nBundleCodeX:X99999999999999999999\n"),
                ("no separator", base + "\njust text\n"),
                ("two separators", base + "\nBannerIDX:XaX:Xb\n"),
                ("binary", bytes(range(256)) * 8),
                ("1 MB line", "BannerIDX:X" + "a" * (1 << 20) + "\n"),
                ("empty", "")]
    else:
        for name, value in (("1e400", "1e400"), ("18446744073709551615", "18446744073709551615"),
                            ("1e300 in an integer", "1e300"), ("-1e400", "-1e400")):
            t = replace_number(base, value)
            if t is not None:
                out.append((name, t))
        out += [("30000 deep array", "[" * 30000 + "]" * 30000),
                ("30000 deep object", '{"a":' * 30000 + "1" + "}" * 30000),
                ("truncated", base[: len(base) // 2]),
                ("bad UTF-8", base.replace('"', '"\xff\xfe', 1).encode("latin-1", "replace")),
                ("empty", ""), ("array at the top", "[]"), ("null", "null"), ("string", '"x"')]
        if kind == "build list":
            out.append(("path out of the assets", re.sub(r'"[^"]*\.json"', '"../../../../../../etc/passwd"', base, 1)))
    out += [("FIFO", "FIFO"), ("/dev/zero", "ZERO"), ("directory", "DIR")]
    return out


def mutations(base, rng, n):
    data = base.encode() if isinstance(base, str) else base
    for i in range(n):
        b = bytearray(data)
        for _ in range(rng.randint(1, 8)):
            op = rng.randrange(4)
            pos = rng.randrange(len(b) + 1) if b else 0
            if op == 0 and b:
                b[min(pos, len(b) - 1)] = rng.randrange(256)
            elif op == 1:
                b[pos:pos] = bytes(rng.choice(['"', "{", "[", "]", "}", ",", ":", "9e999", "-", "\\u", "\x00"]).encode())
            elif op == 2 and b:
                del b[pos:pos + rng.randint(1, 16)]
            else:
                chunk = b[rng.randrange(len(b) + 1):][:64] if b else b""
                b[pos:pos] = chunk
        yield ("mutation %d" % i, bytes(b))


def limits():
    resource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))


def place(path, content):
    if os.path.lexists(path):
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        else:
            os.remove(path)
    if content == "FIFO":
        os.mkfifo(path)
    elif content == "ZERO":
        os.symlink("/dev/zero", path)
    elif content == "DIR":
        os.mkdir(path)
    else:
        with open(path, "wb") as f:
            f.write(content.encode("utf-8", "surrogateescape") if isinstance(content, str) else content)


def is_json(content):
    if not isinstance(content, (str, bytes)) or content in ("FIFO", "ZERO", "DIR"):
        return False
    try:
        json.loads(content)
        return True
    except (ValueError, RecursionError):
        return False


def classify(proc, output, timed_out, file_name, content, json_kind, served):
    if timed_out:
        return "hang"
    if proc.returncode < 0 or "terminate called" in output or "Aborted" in output:
        return "crash"
    # A downloaded document has no file name: the place of the fault, or the server's 404, says enough.
    named = file_name in output or (file_name == "build.json" and "of the build list" in output) or re.search(r"line \d+, column \d+", output) is not None or \
        (served and "404" in output)
    if proc.returncode != 0 and not named:
        return "unclear"
    # A document that is not JSON, passed over without a word.
    if json_kind and proc.returncode == 0 and not named and not is_json(content):
        return "unclear"
    return "ok"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("assets")
    parser.add_argument("--mutations", type=int, default=40)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--timeout", type=float, default=20)
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--kinds", default="")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    game = os.path.abspath(args.game)
    totals = {}
    with tempfile.TemporaryDirectory(prefix="lifesim-hostile-") as tmp:
        assets = os.path.join(tmp, "assets")
        shutil.copytree(args.assets, assets, symlinks=True)
        for kind, (rel, command) in KINDS.items():
            if args.kinds and kind not in args.kinds.split(","):
                continue
            if rel:
                target = os.path.join(assets, rel)
                with open(target, "rb") as f:
                    original = f.read()
            else:
                target = os.path.join(tmp, "scenario.json")
                original = SCENARIO.encode()
            base = original.decode("utf-8", "surrogateescape")
            counts = {"tried": 0, "crash": 0, "hang": 0, "unclear": 0, "ok": 0}
            for name, content in list(cases(kind, base)) + list(mutations(original, rng, args.mutations)):
                place(target, content)
                data = tempfile.mkdtemp(dir=tmp)
                argv = [game, "--data", data, "--assets", assets] + [a.replace("{file}", target) for a in command]
                timed_out = False
                try:
                    proc = subprocess.run(argv, capture_output=True, timeout=args.timeout, preexec_fn=limits, cwd=tmp)
                    output = (proc.stdout + proc.stderr).decode("utf-8", "replace")
                except subprocess.TimeoutExpired as e:
                    timed_out, proc, output = True, None, ""
                shutil.rmtree(data, ignore_errors=True)
                outcome = classify(proc, output, timed_out, os.path.basename(target), content, kind != "ad-id text",
                                   rel is not None and rel.startswith("web/"))
                counts["tried"] += 1
                counts[outcome] += 1
                if args.verbose and outcome != "ok":
                    tail = "" if proc is None else output.strip().splitlines()[-1:] if output.strip() else ["(no output)"]
                    print("  %s / %s: %s (exit %s) %s" % (kind, name, outcome, None if proc is None else proc.returncode,
                                                          tail[0][:200] if tail else ""))
                    sys.stdout.flush()
            place(target, original)
            totals[kind] = counts
            print("%-22s tried %4d  crash %3d  hang %3d  unclear %3d" %
                  (kind, counts["tried"], counts["crash"], counts["hang"], counts["unclear"]))
            sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
