"""What every content generator shares: where the output goes and how files and pictures are written.

Output goes under the repository's assets/ folder, or under $LIFESIM_CONTENT_OUT/assets when that is set
(make_content.py --check writes there and compares with what is committed).
"""
import json
import os
import re
import struct
import zlib

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(os.environ.get("LIFESIM_CONTENT_OUT") or REPO, "assets")


def game_constant(name, header="state/Keys.h"):
    """An integer constant of the game's code (`inline constexpr int <name> = <number>;`), so that content
    and code share one definition."""
    path = os.path.join(REPO, header)
    with open(path) as f:
        found = re.search(rf"^inline constexpr int {name} = (\d+);", f.read(), re.MULTILINE)
    if not found:
        raise SystemExit(f"{header}: no integer constant {name}")
    return int(found.group(1))


# Level numbers: 0 to LAST_STORY_LEVEL are played in order (each has a menu button); the last level,
# one above it, is reached only by skipping the last story level.
LAST_STORY_LEVEL = game_constant("LastStoryLevel")
STORY_LEVELS = LAST_STORY_LEVEL + 1
LEVEL_ROOTS = STORY_LEVELS + 1

written = []


def write(rel, data):
    """Writes text or bytes to assets/<rel>."""
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w" if isinstance(data, str) else "wb") as f:
        f.write(data)
    written.append(rel)


def write_json(rel, doc, indent=1):
    write(rel, json.dumps(doc, indent=indent) + "\n")


def png(width, height, pixel, level=-1):
    """PNG bytes of an RGB image; pixel(x, y) returns an (r, g, b) tuple."""
    rows = b"".join(b"\x00" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, level)) + chunk(b"IEND", b"")


def solid_png(rgb, size=8):
    """A square of one colour."""
    return png(size, size, lambda x, y: rgb)
