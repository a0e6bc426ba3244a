#!/usr/bin/env python3
"""Fails when an include runs against the advertising layers' direction.

ads/core sees only platform/, state/ and itself; the network adapters (ads/networks/), crosspromo/ and
the consent components (services/consent/) see ads/core but never the manager in ads/. Prints every
offending line as file:line: include, and exits 1 when there is one.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')

# (folder, allowed prefixes of project includes, or None for "anything but ads/ outside ads/core/")
RULES = [
    ("ads/core", ("platform/", "state/", "ads/core/")),
    ("ads/networks", None),
    ("crosspromo", None),
    ("services/consent", None),
]


def offends(folder, allowed, target):
    if target.startswith(folder + "/") or "/" not in target:
        return False  # its own files, and a file beside the includer
    if allowed is not None:
        return not target.startswith(allowed)
    return target.startswith("ads/") and not target.startswith("ads/core/")


def main():
    bad = []
    for folder, allowed in RULES:
        base = ROOT / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for n, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                m = INCLUDE.match(line)
                if m and offends(folder, allowed, m.group(1)):
                    bad.append(f"{path.relative_to(ROOT)}:{n}: {m.group(1)}")
    for b in bad:
        print(b)
    if bad:
        print(f"{len(bad)} include(s) against the advertising layers' direction", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
