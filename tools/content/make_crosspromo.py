#!/usr/bin/env python3
"""Writes the sample cross-promotion catalogues and their pictures under assets/web/crosspromo/, and the
game's own "Icon" resource (assets/resources/Icon.png) that the in-house app-open screen shows.

Two catalogues share the same games: icons (square, for banner, native and list slots) and renders (wide,
for the full-screen slots). Pictures are small PNGs drawn here; run by hand, the output is committed.
"""
import json
import os
import struct
import zlib

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
ROOT = os.path.join(ASSETS, "web", "crosspromo")

GAMES = [
    # id, title, description, weight, colour
    ("com.lifesim.farmstory", "Farm Story", "Grow a farm with your family", 2, (86, 170, 60)),
    ("com.lifesim.citybus", "City Bus", "Drive the morning route on time", 1, (230, 170, 40)),
    ("com.lifesim.babycare", "Baby Care", "Feed, bathe and play with the baby", 2, (230, 110, 160)),
    ("com.lifesim.petvet", "Pet Vet", "Heal the town's pets", 1, (70, 130, 220)),
]


def png(width, height, pixel):
    """PNG bytes of an RGB image; pixel(x, y) returns an (r, g, b) tuple."""
    rows = b"".join(b"\x00" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def picture(width, height, colour, variant):
    r, g, b = colour

    def pixel(x, y):
        # A coloured field with a lighter diagonal band; the variant moves the band.
        band = (x + y + variant * width // 3) % width < width // 4
        border = x < 2 or y < 2 or x >= width - 2 or y >= height - 2
        if border:
            return (255, 255, 255)
        if band:
            return (min(255, r + 60), min(255, g + 60), min(255, b + 60))
        return (r, g, b)

    return png(width, height, pixel)


def main():
    pictures = os.path.join(ROOT, "pictures")
    os.makedirs(pictures, exist_ok=True)
    for kind, (w, h), count in (("icon", (64, 64), 1), ("render", (160, 90), 2)):
        items = []
        for gid, title, description, weight, colour in GAMES:
            urls = []
            for i in range(count):
                name = "%s_%s%d.png" % (gid.split(".")[-1], kind, i)
                with open(os.path.join(pictures, name), "wb") as f:
                    f.write(picture(w, h, colour, i))
                urls.append("pictures/" + name)
            items.append({
                "AppTitle": title,
                "AppDescription": description,
                "IconUrl": urls,
                "Id": gid,
                "m_Probability": {"m_ChanceWeight": weight},
            })
        with open(os.path.join(ROOT, "catalogue_%s.json" % kind), "w") as f:
            json.dump({"Version": 1, "AppsList-Android": items}, f, indent=2)
            f.write("\n")
    os.makedirs(os.path.join(ASSETS, "resources"), exist_ok=True)
    with open(os.path.join(ASSETS, "resources", "Icon.png"), "wb") as f:
        f.write(picture(64, 64, (150, 90, 200), 1))


if __name__ == "__main__":
    main()
