"""Screen layout of the generated canvases: the RectTransforms that put each element on the screen.

A panel fills its parent unless placed; the generators place what stays on screen beside other things (the
HUD, strips of shared buttons) and `lay_out` gives every other element of a row of buttons its own cell,
so a tap on one button never lands on another.
"""

# The area of a panel that its grid fills (left, bottom, right, top): the bottom strip is kept for the
# shared buttons that show over panels, the top strip for the HUD.
GRID_AREA = (0.05, 0.12, 0.95, 0.90)
CELL_PADDING = 16  # canvas units between cells
REFERENCE = [1080, 1920]


def rect(anchor_min, anchor_max, size=(0, 0), position=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "sizeDelta": list(size), "anchoredPosition": list(position), "pivot": list(pivot)}


def band(left, bottom, right, top, padding=0):
    """A rectangle that stretches with its parent: fractions of the parent's width and height."""
    return rect((left, bottom), (right, top), (-padding, -padding))


def scaler():
    """The root canvases' scaler: a portrait layout scaled to the device's screen."""
    return {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": REFERENCE,
            "matchWidthOrHeight": 0.5}


def placed(o, rect_transform):
    """Puts `o` (an object dict) at `rect_transform`; returns it."""
    o.setdefault("components", []).insert(0, rect_transform)
    return o


def row(objects, left, bottom, right, top):
    """Places `objects` side by side across the band."""
    n = len(objects)
    width = (right - left) / max(n, 1)
    for i, o in enumerate(objects):
        placed(o, band(left + i * width, bottom, left + (i + 1) * width, top, CELL_PADDING))
    return objects


def column(objects, left, bottom, right, top):
    """Places `objects` one above the other down the band (the first on top)."""
    n = len(objects)
    height = (top - bottom) / max(n, 1)
    for i, o in enumerate(objects):
        placed(o, band(left, top - (i + 1) * height, right, top - i * height))
    return objects


def _types(o):
    return [c.get("type", c.get("component")) for c in o.get("components", [])]


def _grid(kids):
    n = len(kids)
    if not n:
        return
    cols = 1 if n <= 7 else (2 if n <= 16 else 3)
    rows = (n + cols - 1) // cols
    left, bottom, right, top = GRID_AREA
    w, h = (right - left) / cols, (top - bottom) / rows
    for i, k in enumerate(kids):
        r, c = divmod(i, cols)
        placed(k, band(left + c * w, top - (r + 1) * h, left + (c + 1) * w, top - r * h, CELL_PADDING))


def lay_out(canvas):
    """Lays out a root canvas: an object that holds buttons itself (and is no button) gives each of its
    unplaced children a grid cell; everything else fills its parent. The root's own children are panels
    and fill the screen; a button among them must have been placed."""
    for k in canvas.get("children", []):
        if "Button" in _types(k) and "RectTransform" not in _types(k):
            raise SystemExit(f"{canvas['name']}/{k['name']}: a button on the root canvas needs a place")
        _lay_out(k)


def _lay_out(o):
    kids = o.get("children", [])
    if "Button" not in _types(o) and any("Button" in _types(k) for k in kids):
        _grid([k for k in kids if "prefab" not in k and "RectTransform" not in _types(k)])
    for k in kids:
        _lay_out(k)
