#!/usr/bin/env python3
"""Fails when an include runs against the layering table (tools/layers.txt).

A file belongs to the module of the longest table folder that holds it; it may include its own module and
the modules below it in the table; an include spelled from the includer's folder ("../io/Registry.h")
counts as the file it reaches. Tests other than tests/support, benchmarks and tools sit on top and are
not checked. Also fails when the table is malformed (a row naming a module not above it) and when
docs/ARCHITECTURE.md no longer quotes the table as it stands. Prints every offence as file:line: reason
and exits 1 when there is one.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
TABLE = ROOT / "tools" / "layers.txt"
DOC = ROOT / "docs" / "ARCHITECTURE.md"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
UNCHECKED = ("tests/", "bench/", "tools/", "web/", "build")


def read_table(bad):
    rows, below = [], {}
    for n, line in enumerate(TABLE.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        folder, target, *uses = line.split()
        if folder in below:
            bad.append(f"tools/layers.txt:{n}: {folder} listed twice")
        reach = set()
        for u in uses:
            if u not in below:
                bad.append(f"tools/layers.txt:{n}: {folder} uses {u}, which is not a row above it")
                continue
            reach |= {u} | below[u]
        below[folder] = reach
        rows.append(line.rstrip())
    return rows, below


def module_of(path, folders):
    for f in folders:
        if path == f or path.startswith(f + "/"):
            return f
    return None


def spelled_from_root(includer, spelled):
    """The included file's path from the repository root. The compiler looks beside the includer first,
    which the include trees cannot narrow, so "../io/Registry.h" is checked as what it reaches."""
    beside = includer.parent / spelled
    if beside.is_file():
        try:
            return beside.resolve().relative_to(ROOT).as_posix()
        except ValueError:
            return None
    return spelled if "/" in spelled else None


def main():
    bad = []
    rows, below = read_table(bad)
    folders = sorted(below, key=len, reverse=True)
    tops = {f.split("/")[0] for f in below} | {"tests"}

    for path in sorted(ROOT.rglob("*")):
        if path.suffix not in (".h", ".cpp") or "node_modules" in path.parts:
            continue
        rel = path.relative_to(ROOT).as_posix()
        if rel.split("/")[0] not in tops or (rel.startswith(UNCHECKED) and not rel.startswith("tests/support/")):
            continue
        own = module_of(rel, folders)
        if own is None:
            bad.append(f"{rel}: its folder is not in the layering table")
            continue
        for n, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            included = spelled_from_root(path, m.group(1))
            if included is None or included.split("/")[0] not in tops:
                continue  # a library's header
            target = module_of(included, folders)
            if target == own or target in below[own]:
                continue
            where = target or "a folder outside the table"
            bad.append(f"{rel}:{n}: {m.group(1)} ({own} may not include {where})")

    quoted = DOC.read_text(encoding="utf-8")
    missing = [r for r in rows if r not in quoted.splitlines()]
    if missing:
        bad.append(f"docs/ARCHITECTURE.md: does not quote the layering table as it stands ({missing[0].split()[0]} ...)")

    for b in bad:
        print(b)
    if bad:
        print(f"{len(bad)} offence(s) against the layering table tools/layers.txt", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
