#!/usr/bin/env python3
"""Regenerates every generated file of the repository (`make content`), or checks that what is committed is
what the generators write (`--check`, run by ctest): a hand edit of generated content, or a generator edit
whose output was not committed, fails the check with the files that differ.

    python3 tools/content/make_content.py            # rewrite the committed content
    python3 tools/content/make_content.py --check    # regenerate into a temporary folder and compare
"""
import argparse
import filecmp
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", ".."))
# In order: the level generator builds on the gameplay scene's generator.
GENERATORS = ["make_mainmenu.py", "make_gameplay.py", "make_levels.py", "make_crosspromo.py"]


def run_all(out):
    env = dict(os.environ)
    if out:
        env["LIFESIM_CONTENT_OUT"] = out
    else:
        env.pop("LIFESIM_CONTENT_OUT", None)
    for script in GENERATORS:
        # -B: nothing but content is written into the tree.
        result = subprocess.run([sys.executable, "-B", os.path.join(HERE, script)], env=env, cwd=REPO,
                                stdout=subprocess.DEVNULL)
        if result.returncode != 0:
            sys.exit(f"{script} failed with status {result.returncode}")


def differences(out):
    """Files written under out/ that are missing from the repository or differ from it."""
    found = []
    for folder, _, files in os.walk(out):
        for name in files:
            generated = os.path.join(folder, name)
            rel = os.path.relpath(generated, out)
            committed = os.path.join(REPO, rel)
            if not os.path.isfile(committed):
                found.append(f"{rel}: generated but not committed")
            elif not filecmp.cmp(generated, committed, shallow=False):
                found.append(f"{rel}: differs from what the generators write")
    return sorted(found)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    args = parser.parse_args()
    if not args.check:
        run_all(None)
        return 0
    with tempfile.TemporaryDirectory(prefix="lifesim-content-") as out:
        run_all(out)
        found = differences(out)
        if found:
            print("generated content is out of date; run `make content` and commit the result:", file=sys.stderr)
            for line in found:
                print("  " + line, file=sys.stderr)
            return 1
        count = sum(len(files) for _, _, files in os.walk(out))
        print(f"{count} generated files match what is committed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
