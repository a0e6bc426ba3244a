#!/usr/bin/env python3
"""Writes the cross-promotion content:
- the sample catalogues and their pictures under assets/web/crosspromo/ (the maker's web host serves them);
- the game's own "Icon" resource (assets/resources/Icon.png) that the in-house app-open screen shows;
- the prefabs of the in-house slots: assets/crosspromo/inhouse_ads.json (the five slots under their
  controller, placed in scene 0) and assets/crosspromo/list_tile.json (the in-house tile of a scrolling list).

Two catalogues share the same games: icons (square, for banner, native and list slots) and renders (wide,
for the full-screen slots). Pictures are small PNGs drawn here; run through `make content`, the output is
committed.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import png, write, write_json  # noqa: E402

FOLDER = "web/crosspromo"  # under assets/

GAMES = [
    # id, title, description, weight, colour
    ("com.lifesim.farmstory", "Farm Story", "Grow a farm with your family", 2, (86, 170, 60)),
    ("com.lifesim.citybus", "City Bus", "Drive the morning route on time", 1, (230, 170, 40)),
    ("com.lifesim.babycare", "Baby Care", "Feed, bathe and play with the baby", 2, (230, 110, 160)),
    ("com.lifesim.petvet", "Pet Vet", "Heal the town's pets", 1, (70, 130, 220)),
]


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

    return png(width, height, pixel, level=9)


# ---- prefabs of the slots ----------------------------------------------------------------------------

def rect(amin, amax, size=(0, 0), pos=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax), "sizeDelta": list(size),
            "anchoredPosition": list(pos), "pivot": list(pivot)}


def band(left, bottom, right, top):
    """A rectangle that stretches with its parent: fractions of the parent's width and height."""
    return rect((left, bottom), (right, top))


def label(name, r, size=32):
    return {"name": name, "components": [r, {"type": "Text", "text": "", "fontSize": size, "raycastTarget": False}]}


def button(name, r, text, calls=None):
    return {"name": name, "components": [r, {"type": "Image", "color": [0.2, 0.6, 0.3, 1]},
                                         {"type": "Button", "onClick": calls or []}],
            "children": [{"name": "Label", "components": [
                {"type": "Text", "text": text, "fontSize": 36, "raycastTarget": False}]}]}


def picture_element(r):
    return {"name": "Picture", "components": [r, {"type": "Image", "preserveAspect": True}]}


CATALOGUE = "http://maker.test/crosspromo/catalogue_%s.json"
GROUP = "InHouseAds/InHouse/"
APP_OPEN_CONTROLLER = "crosspromo/appopen_controller.json"  # the app-open screen's "Start" animation


def slot(name, kind, image, window_rect, children, window_components=(), **values):
    """A slot object with its window (hidden until shown); the window's elements are `children`."""
    manager = {"type": "InHouseManager", "inHouse": kind, "ImageType": image,
               "DescriptorUrl": CATALOGUE % ("icon" if image == "Icon" else "render"),
               "ShowAdOnStart": False, "UseOldFile": False, "RefreshTime": 5,
               "PromoWindow": "./Window", "PromoImage": "./Window/Picture", "PlayBtn": "./Window/Play",
               "AppName": "./Window/Name", "AppDescription": "./Window/Description"}
    if any(c["name"] == "Ok" for c in children):
        manager["OkBtn"] = "./Window/Ok"
    manager.update(values)
    window = {"name": "Window", "active": False,
              "components": [window_rect, {"type": "Image", "color": [1, 1, 1, 1]}, *window_components],
              "children": children}
    return {"name": name, "components": [manager], "children": [window]}


def close_button(slot_path):
    return button("Close", band(0.85, 0.92, 0.98, 0.99), "X",
                  [{"target": slot_path, "component": "InHouseManager", "method": "HideInhouseAd"}])


def banner_elements():
    return [picture_element(band(0.02, 0.08, 0.2, 0.92)), label("Name", band(0.22, 0.5, 0.72, 0.95), 36),
            label("Description", band(0.22, 0.05, 0.72, 0.5), 24), button("Play", band(0.75, 0.15, 0.98, 0.85), "PLAY")]


def full_screen_elements(slot_path):
    return [picture_element(band(0.05, 0.35, 0.95, 0.85)), label("Name", band(0.05, 0.27, 0.95, 0.34), 56),
            label("Description", band(0.05, 0.2, 0.95, 0.27), 32), button("Play", band(0.1, 0.08, 0.48, 0.17), "PLAY"),
            button("Ok", band(0.52, 0.08, 0.9, 0.17), "OK"), close_button(slot_path)]


def inhouse_ads():
    """The slot holder with its five slots on a canvas above the game's, inactive until switched on."""
    strip = lambda height: rect((0, 0), (1, 0), (0, height), (0, 0), (0.5, 0))
    app_open = [{"name": "Icon", "components": [band(0.35, 0.62, 0.65, 0.8), {"type": "RawImage", "raycastTarget": False}]},
                label("Title", band(0.05, 0.84, 0.95, 0.92), 56),
                picture_element(band(0.25, 0.3, 0.75, 0.58)), label("Name", band(0.05, 0.24, 0.95, 0.3), 40),
                label("Description", band(0.05, 0.19, 0.95, 0.24), 28),
                button("Play", band(0.1, 0.06, 0.48, 0.15), "PLAY"), button("Ok", band(0.52, 0.06, 0.9, 0.15), "OK"),
                close_button(GROUP + "AppOpen")]
    native = [picture_element(band(0.05, 0.35, 0.95, 0.95)), label("Name", band(0.05, 0.24, 0.95, 0.34), 40),
              label("Description", band(0.05, 0.16, 0.95, 0.24), 26), button("Play", band(0.2, 0.03, 0.8, 0.14), "PLAY")]
    slots = [
        slot("AppOpen", "AppOpen", "Icon", band(0, 0, 1, 1), app_open,
             [{"type": "Animator", "updateMode": "UnscaledTime", "runtimeAnimatorController": APP_OPEN_CONTROLLER},
              {"type": "InHouseAppOpen", "AppIcon": "./Icon", "AppName": "./Title", "anim": "."}]),
        slot("Native", "Native", "Icon", rect((0.5, 0), (0.5, 0), (900, 780), (0, 220), (0.5, 0)), native),
        slot("Banner", "Banner", "Icon", strip(170), banner_elements()),
        slot("LargeBanner", "Banner", "Icon", strip(300), banner_elements()),
        slot("Interstitial", "InhouseAd", "Render", band(0, 0, 1, 1), full_screen_elements(GROUP + "Interstitial"),
             [{"type": "InhouseAd", "delay": 0}]),
    ]
    controller = {"type": "InHouseAdsController", "InHouse": GROUP[:-1], "AppOpen": GROUP + "AppOpen",
                  "NativeInHouse": GROUP + "Native", "BannerInHouse": GROUP + "Banner",
                  "LargeBannerInHouse": GROUP + "LargeBanner", "InHouseAd": GROUP + "Interstitial"}
    group = {"name": "InHouse", "active": False,
             "components": [{"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingOrder": 50},
                            {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                             "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5}],
             "children": slots}
    return {"root": {"name": "InHouseAds", "components": [controller], "children": [group]}}


def list_tile():
    """A tile for a scrolling list (it fills its place in the list): shows a pick from the cached icon
    catalogue when there is one."""
    tile = slot("InHouseTile", "Icon", "Icon", band(0, 0, 1, 1),
                [picture_element(band(0.05, 0.3, 0.95, 0.95)), label("Name", band(0.05, 0.15, 0.95, 0.3), 28),
                 label("Description", band(0.05, 0.02, 0.95, 0.15), 20), button("Play", band(0.6, 0.02, 0.95, 0.3), "PLAY")],
                ShowAdOnStart=True, UseOldFile=True)
    tile["components"].append({"type": "ScrollViewAdsController"})
    return {"root": tile}


def main():
    for kind, (w, h), count in (("icon", (64, 64), 1), ("render", (160, 90), 2)):
        items = []
        for gid, title, description, weight, colour in GAMES:
            urls = []
            for i in range(count):
                name = "%s_%s%d.png" % (gid.split(".")[-1], kind, i)
                write(FOLDER + "/pictures/" + name, picture(w, h, colour, i))
                urls.append("pictures/" + name)
            items.append({
                "AppTitle": title,
                "AppDescription": description,
                "IconUrl": urls,
                "Id": gid,
                "m_Probability": {"m_ChanceWeight": weight},
            })
        write_json(FOLDER + "/catalogue_%s.json" % kind, {"Version": 1, "AppsList-Android": items}, indent=2)
    write_json("crosspromo/inhouse_ads.json", inhouse_ads())
    write_json("crosspromo/list_tile.json", list_tile())
    write_json(APP_OPEN_CONTROLLER, {"type": "AnimatorController", "states": [{"name": "Start", "length": 0.5}]})
    write("resources/Icon.png", picture(64, 64, (150, 90, 200), 1))


if __name__ == "__main__":
    main()
