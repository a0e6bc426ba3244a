#!/usr/bin/env python3
"""Writes the gameplay scene (scenes/gameplay.json), its house and hospital sub-scenes and the level
assets under level/: one prefab per level root, materials, textures, animation controllers, camera
states, timelines, meshes and the coin prefabs.

Run through `make content` after changing a level; the output is committed.

Levels are described in LEVELS below. Most are short walks or drives; 0, 2 and 6 are the fully built
levels (a task button and a trigger, a trumpet set-piece, a drive to the hospital).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import LEVEL_ROOTS, solid_png, write, write_json  # noqa: E402
import ui_layout as ui  # noqa: E402  (screen layout shared with the menu's generator)
LEVEL_COUNT = LEVEL_ROOTS
# Levels whose start shows the driving camera and controls (the level controller's drivingLevels).
DRIVING = {6, 9, 23, 26}

LH = "Managers/LevelManager"          # the level controller
GAMEPLAY_UI = "Canvas/GamePlayUI"
SCREEN_UI = "Canvas/ScreenUI"
PANELS = "Canvas/Panels"
COMPLETE_PANEL = PANELS + "/LevelComplete"
CAMERA_STATES = "level/cameras/level.json"
# The level's player is character 0 of the menu's shop (every level's selectedPlayer), dressed in that
# character's shared materials, which the menu's generator writes: a look applied in the menu or in the
# wardrobe changes the one material both scenes show. Order: outfit, eyes, hair.
PLAYER_MATERIALS = [f"menu/materials/player0_{slot}.json" for slot in ("cloth", "eyes", "hair")]
# The pets wear the pet shop's shared materials, one per pet.
PET_MATERIALS = [f"menu/materials/pet{p}.json" for p in range(3)]


# ---- small builders ---------------------------------------------------------------------------------------

def obj(name, components=None, children=None, active=True, position=None, rotation=None, scale=None, tag=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = position
    if rotation is not None:
        o["rotation"] = rotation
    if scale is not None:
        o["scale"] = scale
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_, **fields):
    c = {"type": type_}
    c.update(fields)
    return c


def call(target, component, method, arg=None):
    c = {"target": target, "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def set_active(target, value):
    return call(target, "GameObject", "SetActive", value)


def text(name, value, size=28, active=True, children=None):
    return obj(name, [comp("Text", text=value, fontSize=size)], children, active=active)


def button(name, label, on_click, active=True, children=None, extra=None):
    comps = [comp("Image"), comp("Button", onClick=on_click)] + (extra or [])
    kids = [text("Label", label)] + (children or [])
    return obj(name, comps, kids, active=active)


def trigger(size=2.0):
    return comp("BoxCollider", isTrigger=True, size=[size, 2, size], center=[0, 1, 0])


def write_png(relative, rgb, size=8):
    write(relative, solid_png(rgb, size))


# ---- assets -----------------------------------------------------------------------------------------------

CLOTHS = [(230, 90, 120), (90, 140, 230), (250, 210, 80), (120, 200, 120), (200, 120, 230), (250, 150, 60),
          (60, 60, 70), (240, 240, 240)]
CLOTH_PRICES = [0, 0, 300, 400, 500, 600, 800, 1000]
EYES = [(90, 60, 40), (60, 120, 200), (70, 160, 90), (120, 120, 130)]
EYE_PRICES = [0, 150, 250, 350]
HAIRS = [(40, 30, 20), (200, 160, 80), (160, 60, 30), (30, 30, 30)]
HAIR_PRICES = [0, 200, 300, 400]


def write_assets():
    for kind, colours in (("cloth", CLOTHS), ("eye", EYES), ("hair", HAIRS)):
        for i, rgb in enumerate(colours):
            write_png(f"level/textures/{kind}{i}.png", rgb)
    for slot, kind in (("Cloth", "cloth"), ("Eyes", "eye"), ("Hair", "hair")):
        write_json(f"level/materials/Preview{slot}.json",
                   {"type": "Material", "mainTexture": f"level/textures/{kind}0.png"})
    write_json("level/materials/Ground.json", {"type": "Material", "color": [0.45, 0.7, 0.4]})
    write_json("level/materials/Coin.json", {"type": "Material", "color": [1, 0.85, 0.2]})

    def controller(states, parameters=None, default=None):
        c = {"type": "AnimatorController", "states": states}
        if parameters:
            c["parameters"] = parameters
        if default:
            c["defaultState"] = default
        return c

    walk_states = [{"name": "Idle", "length": 2}, {"name": "Walk", "length": 1},
                   {"name": "PickTrumpet", "length": 1.3, "loop": False},
                   {"name": "Trumpetplay", "length": 3}]
    write_json("level/controllers/Player.json", controller(walk_states))
    for name in ("PlayerExpecting", "PlayerParcel", "PlayerNormal", "PlayerDress"):
        write_json(f"level/controllers/{name}.json", controller(walk_states))
    write_json("level/controllers/Pet.json", controller(
        [{"name": "Idle", "length": 2}, {"name": "Run", "length": 0.6}],
        [{"name": "run", "type": "Bool"}, {"name": "idle", "type": "Int"}]))
    write_json(CAMERA_STATES, {"type": "CameraStateList", "tpCameraStates": [
        {"Name": "Default", "defaultDistance": 2.5, "height": 1.5},
        {"Name": "Strafing", "defaultDistance": 3, "height": 1.6, "right": 0.4}]})
    write_json("level/timelines/cutscene4.json", {"type": "TimelineAsset", "duration": 4,
                                                  "signals": [{"name": "start", "time": 0}, {"name": "end", "time": 4}]})
    write_json("level/timelines/ending.json", {"type": "TimelineAsset", "duration": 3,
                                               "signals": [{"name": "start", "time": 0}]})
    write_json("level/meshes/Mother.json", {"type": "Mesh", "blendShapeNames": ["Belly", "Smile"], "vertexCount": 4200})
    for name, length in (("click", 0.2), ("music", 120), ("trumpet", 3), ("coin", 0.5)):
        write_json(f"level/audio/{name}.json", {"type": "AudioClip", "length": length})

    write_json("level/prefabs/coin.json", {"root": obj("Coin", [
        comp("SphereCollider", isTrigger=True, radius=0.6),
        comp("MeshRenderer", sharedMaterial="level/materials/Coin.json"),
        comp("coin", score=20, explode="level/prefabs/coin_explode.json", scoreText="level/prefabs/coin_score.json")])})
    write_json("level/prefabs/coin_explode.json", {"root": obj("CoinSparkle", [
        comp("ParticleSystem", duration=1, loop=False), comp("destroyp", time=1)])})
    write_json("level/prefabs/coin_score.json", {"root": obj("CoinScore", [
        comp("Text", text="+20", fontSize=32), comp("destroyp", time=1.5)])})


# ---- levels -----------------------------------------------------------------------------------------------

TITLES = [
    "Good morning", "Breakfast for two", "A tune for the daughter", "Tidy the garden", "Visit the neighbour",
    "Water the flowers", "Drive to the hospital", "Yoga time", "Pack the bag", "Drive to the market",
    "The baby kicks", "A new dress", "Baby shower", "Paint the nursery", "Walk the pet",
    "Doctor's visit", "Lunch in the park", "Build the crib", "Fold the clothes", "Parcel delivery",
    "Check-up at the hospital", "Bake a cake", "Family picture", "Drive to grandma", "Quiet evening",
    "The car won't wait", "Road to the clinic", "The big day", "Welcome home"]


def level_ui(n, tasks, buttons=()):
    """The level's own canvas: its description panel, one description per task and its task buttons."""
    name = f"Level{n}"
    desc = obj("Description", [comp("Image"), comp("EnableDisableEventTriggerer", enableEvent=[
        call(name, "TaskHandeler", "LevelDecComplted")])], [
        text("Title", f"Level {n + 1}: {TITLES[n]}", 40),
        text("Text", tasks[0], 30),
        button("Close", "Close", [set_active(f"{name}/LevelUI/Description", False)], active=False)], active=False)
    descriptions = [text(f"Task{i + 1}", t, 26, active=False) for i, t in enumerate(tasks)]
    return level_canvas(desc, descriptions, list(buttons))


def level_canvas(description, task_texts, buttons):
    """A level's canvas, above the HUD: the description is a card in the middle (the HUD stays in reach),
    the task texts sit under the HUD and the task buttons in a row near the bottom, above the band that a
    bottom banner (a network one or the taller in-house one) takes, so a banner never covers them."""
    ui.placed(description, ui.band(0.05, 0.15, 0.95, 0.82))
    tasks = ui.placed(obj("Tasks", children=task_texts), ui.band(0.15, 0.84, 0.85, 0.91))
    ui.row(buttons, 0.1, 0.14, 0.9, 0.23)
    root = obj("LevelUI", [comp("Canvas", sortingOrder=5), ui.scaler()], [description, tasks] + buttons)
    ui.lay_out(root)
    return root


def task_handler(n, task_count, buttons=None, **fields):
    name = f"Level{n}"
    h = comp("TaskHandeler",
             _tpsCamera="Cameras/PlayerCam", state1=CAMERA_STATES, audioData="Managers/Audio/Click",
             Player="Player", spawnPoint=f"{name}/Spawn", Pets=["Pets/Pet1", "Pets/Pet2", "Pets/Pet3"],
             startingWait=0.5,
             LevelDecPanel=f"{name}/LevelUI/Description", LevelDec=f"{name}/LevelUI/Description/Text",
             LevelDecCloesBtn=f"{name}/LevelUI/Description/Close",
             GameControllerActive=GAMEPLAY_UI, ScreenUI=SCREEN_UI,
             TaskAssets=[None] + [f"{name}/Task{i}" for i in range(1, task_count + 1)],
             Taskdec=[None] + [f"{name}/LevelUI/Tasks/Task{i}" for i in range(1, task_count + 1)],
             TaskButton=[None] + [(buttons or {}).get(i) for i in range(1, task_count + 1)],
             DriveCamera="Cameras/CarCam", DriveCanvas=GAMEPLAY_UI + "/CarUI", MobileUI=GAMEPLAY_UI + "/PlayerUI")
    h.update(fields)
    return h


def finish(n, task, at, delay=1.0, ending=None):
    """The last task's path: an arrow and the completion volume."""
    name = f"Level{n}"
    lc = comp("LevelComplete", CompleteLevelPanel=COMPLETE_PANEL, delay=delay,
              LastTaskPathAssets=f"{name}/Task{task}/Path/Arrow",
              playButtonOnLastLevel=COMPLETE_PANEL + "/Navigation/PlayAgain",
              nextBtnForLastLevel=COMPLETE_PANEL + "/Navigation/NextLastLevel")
    if ending:
        lc.update(HasEndingTimeline=True, EndingTimeLine=ending)
    return obj(f"Task{task}", children=[obj("Path", children=[
        obj("Arrow", [comp("MeshRenderer")], position=[at[0], 0, at[2] - 3]),
        obj("Finish", [trigger(3), lc], position=at)], active=False)], active=False)


def auto_task(n, task, marker, at, delay=1.0, extra=None):
    return obj(f"Task{task}", children=[obj("Path", children=[
        obj(marker, [trigger(), comp("AutoTaskStart", CurrentLevelGO=f"Level{n}", timelineDelay=delay)], position=at)]
        + (extra or []), active=False)], active=False)


def button_task(n, task, zone, at, button_path):
    return obj(f"Task{task}", children=[obj("Path", children=[
        obj(zone, [trigger(3), comp("TaskButtonEnabeler", TaskButton=button_path)], position=at)], active=False)],
        active=False)


def coins(at_list):
    return [{"prefab": "level/prefabs/coin.json", "name": f"Coin{i + 1}", "position": p} for i, p in enumerate(at_list)]


def level0():
    """On foot: walk to the kitchen, pick up the parcel (task button, task-done panel), change clothes at
    the wardrobe, walk out to the garden gate."""
    n, name = 0, "Level0"
    ui = f"{name}/LevelUI"
    buttons = [
        button("PickButton", "Pick up", [set_active(f"{name}/TaskDone2", True),
                                         call(name, "TaskHandeler", "BtnTaskPress", 1.0)], active=False),
        button("WardrobeButton", "Wardrobe", [call(LH, "LevelHandeler", "Customization"),
                                              call(LH, "LevelHandeler", "CustomizationPanel"),
                                              call(name, "TaskHandeler", "BtnTaskPress", 0.5)], active=False)]
    root = obj(name, [task_handler(n, 4, {2: f"{ui}/PickButton", 3: f"{ui}/WardrobeButton"}, playerFlag=True)], [
        obj("Spawn", position=[0, 0, 0]),
        auto_task(n, 1, "KitchenDoor", [0, 0, 12], extra=coins([[0, 0.5, 4], [0, 0.5, 8]])),
        button_task(n, 2, "ParcelSpot", [6, 0, 14], f"{ui}/PickButton"),
        button_task(n, 3, "WardrobeSpot", [6, 0, 4], f"{ui}/WardrobeButton"),
        finish(n, 4, [-6, 0, 20]),
        obj("TaskDone2", [comp("TaskOnEnable", taskpanel=PANELS + "/TaskDone", Confetti="Effects/Confetti",
                               TaskEnable=PANELS + "/TaskBanner", GamePlayUI=GAMEPLAY_UI, ScreenUI=SCREEN_UI)],
            active=False),
        level_ui(n, ["Walk to the kitchen", "Pick up the parcel", "Change your clothes", "Go out to the garden gate"],
                 buttons)], active=False)
    return root


def level2():
    """The trumpet: pick it up, play it for the sleeping daughter (cut-scene), walk to her room."""
    n, name = 2, "Level2"
    ui = f"{name}/LevelUI"
    buttons = [
        button("PickButton", "Pick trumpet", [call(f"{name}/TrumpetPlay", "trumptplay", "pick"),
                                              call(name, "TaskHandeler", "BtnTaskPress", 1.5)], active=False),
        button("PlayButton", "Play", [call(f"{name}/TrumpetPlay", "trumptplay", "play")], active=False)]
    cutscene = obj("DaughterWakes", [
        comp("PlayableDirector", playableAsset="level/timelines/cutscene4.json", playOnAwake=True, signalReactions=[
            {"signal": "start", "reaction": [call(f"{name}/TrumpetPlay", "trumptplay", "CtsActive")]},
            {"signal": "end", "reaction": [call(f"{name}/TrumpetPlay", "trumptplay", "CtsinActive")]}]),
        comp("CameraOffForTimneline")], [obj("CutSceneCamera", [comp("Camera")])], active=False)
    ending = obj("Ending", [comp("PlayableDirector", playableAsset="level/timelines/ending.json", playOnAwake=True)],
                 active=False)
    return obj(name, [task_handler(n, 3, {1: f"{ui}/PickButton", 2: f"{ui}/PlayButton"}, playerFlag=True)], [
        obj("Spawn", position=[0, 0, 0]),
        obj("Props", children=[obj("Trumpet", [comp("MeshRenderer")], position=[4, 1, 8])]),
        obj("TrumpetPlay", [comp("trumptplay", clip="Managers/Audio/Trumpet", Player="Player",
                                 Trumpet=f"{name}/Props/Trumpet", Trumpet1="Player/Hand/Trumpet",
                                 cts=f"{name}/Cutscenes/DaughterWakes", CurrentLevelGO=name,
                                 tasktrigger=f"{name}/Task2/Path/PlayZone", Playbutton=f"{ui}/PlayButton",
                                 timelineDelay=4, mobileui=GAMEPLAY_UI, screenui=SCREEN_UI)]),
        button_task(n, 1, "PickZone", [4, 0, 8], f"{ui}/PickButton"),
        button_task(n, 2, "PlayZone", [-4, 0, 14], f"{ui}/PlayButton"),
        finish(n, 3, [-8, 0, 22], ending=f"{name}/Cutscenes/Ending"),
        obj("Cutscenes", children=[cutscene, ending]),
        level_ui(n, ["Pick up the trumpet", "Play a tune for your daughter", "Go to her room"], buttons)],
        active=False)


def level6():
    """Driving: drive through the town gate, then park at the hospital."""
    n, name = 6, "Level6"
    return obj(name, [task_handler(n, 2, startWithPlayer=False, carFlag=True, car="Car",
                                   carspawnPoint=f"{name}/CarSpawn", target=f"{name}/Task1/Path/TownGate")], [
        obj("Spawn", position=[0, 0, 0]),
        obj("CarSpawn", position=[0, 0, 40], rotation=[0, 0, 0]),
        auto_task(n, 1, "TownGate", [0, 0, 80], delay=2),
        finish(n, 2, [20, 0, 118], delay=0.5),
        level_ui(n, ["Drive through the town gate", "Park at the hospital"])], active=False)


def generic(n):
    """A walk (or drive) to a marker, then to the completion volume."""
    name = f"Level{n}"
    car_start = n in (9, 23, 25)  # 25 switches to driving through level26 at its start
    if car_start:
        handler = task_handler(n, 2, startWithPlayer=False, carFlag=True, car="Car", carspawnPoint=f"{name}/CarSpawn",
                               target=f"{name}/Task1/Path/Marker")
        tasks = ["Drive to the crossing", "Park the car"]
        marker, end = [10, 0, 80], [-10, 0, 110]
    else:
        # Level 26 begins beside the parked car: its driving controls are swapped for the on-foot ones.
        extra = dict(carFlag=True, car="Car", carspawnPoint=f"{name}/CarSpawn", target=f"{name}/Task1/Path/Marker") \
            if n == 26 else {}
        handler = task_handler(n, 2, playerFlag=True, selectedPlayer=n % 7, **extra)
        tasks = [TITLES[n], "Head back home"]
        marker, end = [(n % 5) * 2 - 4, 0, 10 + n % 4], [(n % 3) * 4 - 4, 0, 18]
    children = [obj("Spawn", position=[0, 0, 0]), obj("CarSpawn", position=[0, 0, 40]),
                auto_task(n, 1, "Marker", marker), finish(n, 2, end), level_ui(n, tasks)]
    comps = [handler]
    if n == 20:
        comps.append(comp("LoadHospitalLtwenty", house="Environment/HouseTrigger", hospital="Environment/HospitalTrigger"))
    return obj(name, comps, children, active=False)


def write_levels():
    built = {0: level0, 2: level2, 6: level6}
    for n in range(LEVEL_COUNT):
        if n not in built:
            continue  # the other story levels are written by make_levels.py
        root = built[n]() if n in built else generic(n)
        write_json(f"level/levels/level{n:02d}.json", {"root": root})


# ---- the gameplay scene -------------------------------------------------------------------------------------

def wardrobe_canvas():
    def item_buttons(kind, op, count, prefix):
        return [button(f"{prefix}{i}", f"{prefix} {i}", [call(LH, "LevelHandeler", op, i)],
                       children=[obj("Lock", [comp("Image")]), obj("LockIcon", [comp("Image")])])
                for i in range(count)]
    close = set_active("WardrobeCanvas/CustomPanel", False)
    panel = obj("CustomPanel", [
        comp("Image"),
        comp("CustomizationInGame",
             smallPanels=["WardrobeCanvas/CustomPanel/Tabs/Cloths", "WardrobeCanvas/CustomPanel/Tabs/Eyes",
                          "WardrobeCanvas/CustomPanel/Tabs/Hairs"],
             eyesMaterial=PLAYER_MATERIALS[1], hairsMaterial=PLAYER_MATERIALS[2],
             clothsMaterial=PLAYER_MATERIALS[0], eyesMaterial1="level/materials/PreviewEyes.json",
             hairsMaterial1="level/materials/PreviewHair.json", clothsMaterial1="level/materials/PreviewCloth.json")], [
        text("Coins", "0", 30),
        obj("TabButtons", children=[
            button("ClothsTab", "Outfits", [call("WardrobeCanvas/CustomPanel", "CustomizationInGame", "openPanel", 0)]),
            button("EyesTab", "Eyes", [call("WardrobeCanvas/CustomPanel", "CustomizationInGame", "openPanel", 1)]),
            button("HairsTab", "Hair", [call("WardrobeCanvas/CustomPanel", "CustomizationInGame", "openPanel", 2)])]),
        obj("Tabs", children=[
            obj("Cloths", children=item_buttons("cloth", "ChangePlayerCloth", len(CLOTHS), "Cloth")),
            obj("Eyes", children=item_buttons("eye", "changeEyes", len(EYES), "Eye"), active=False),
            obj("Hairs", children=item_buttons("hair", "changeHairs", len(HAIRS), "Hair"), active=False)]),
        obj("PriceTag", [comp("Image")], [text("Price", "0", 30)]),
        button("Buy", "Buy", [call(LH, "LevelHandeler", "buyCloth")]),
        button("Select", "Wear it", [call(LH, "LevelHandeler", "BackCustomization"), close]),
        button("Back", "Back", [call(LH, "LevelHandeler", "Backfromcustomization"), close]),
        button("ToMenu", "More looks", [call(LH, "LevelHandeler", "BtnClothChange")])], active=False)
    root = obj("WardrobeCanvas", [comp("Canvas", renderMode="ScreenSpaceOverlay", sortingOrder=20), ui.scaler()],
               [panel])
    ui.lay_out(root)
    return root


def canvas():
    lh = lambda op, arg=None: call(LH, "LevelHandeler", op, arg)
    # The way out of the panel (next, home, replay) shows a second after the panel: by then the completion
    # sequence has asked for its advert and sent its event, which leaving the level would cut short.
    nav = COMPLETE_PANEL + "/Navigation"
    complete = obj("LevelComplete", [comp("Image"), comp("EnableDisableEventTriggerer", delayTime=1,
                                                         enableEvent=[set_active(nav, True)])], [
        text("Title", "Level complete!", 48),
        text("Reward", "0", 32), text("Reward1", "0", 24),
        button("DoubleReward", "x2 coins", [lh("BtnDualCoin")]),
        obj("Stars", children=[obj(f"Star{i}", [comp("Image", color=[0.5, 0.5, 0.5, 1]),
                                                 comp("Button", onClick=[lh("RateGame", i)])]) for i in range(5)]),
        button("Rate", "Rate us", [lh("RateUs")]),
        obj("Navigation", children=[
            button("Next", "Next", [lh("BtnNextLevel")]),
            button("Home", "Home", [lh("BtnHome")]),
            button("Restart", "Replay", [lh("BtnRestart")]),
            button("NextLastLevel", "Next", [lh("BtnNextLevel")], active=False),
            button("PlayAgain", "Play again", [lh("BtnplayLevel")], active=False)], active=False),
        obj("Countdown", [comp("CountDouwn", countdownDuration=5, countdownText=COMPLETE_PANEL + "/Countdown/Digits",
                               Timer=COMPLETE_PANEL + "/Countdown", LevelComplete=COMPLETE_PANEL)],
            [text("Digits", "", 30)])], active=False)
    task_done = obj("TaskDone", [comp("Image")], [
        text("Title", "Task done!", 44),
        button("Continue", "Continue", [lh("OnNextTask")]),
        obj("Countdown", [comp("CountDouwn", countdownDuration=5, countdownText=PANELS + "/TaskDone/Countdown/Digits",
                               Timer=PANELS + "/TaskDone/Countdown", TaskComplete=PANELS + "/TaskDone")],
            [text("Digits", "", 30)])], active=False)
    # The HUD along the top; the panels lie above the levels' canvases (5), the loading screen above
    # everything, the wardrobe (20) included.
    hud = [ui.placed(text("Coins", "0", 32), ui.band(0.02, 0.92, 0.4, 0.99)),
           ui.placed(button("PauseButton", "Pause", [lh("BtnPause")]), ui.band(0.8, 0.92, 0.98, 0.99, 8)),
           ui.placed(button("SkipButton", "Skip level", [lh("onRewardedSkipLevel")]), ui.band(0.58, 0.92, 0.78, 0.99, 8))]
    root = obj("Canvas", [comp("Canvas", renderMode="ScreenSpaceOverlay"), ui.scaler()], [
        obj("GamePlayUI", children=[
            obj("PlayerUI", [comp("Image")], [obj("Joystick", [comp("Image")])], active=False),
            obj("CarUI", [comp("carsUI")], [obj("Pedals", [comp("Image")]), obj("Wheel", [comp("Image")])],
                active=False)]),
        obj("ScreenUI", children=hud),
        obj("Panels", [comp("Canvas", sortingOrder=10)], [
            obj("Pause", [comp("Image")], [
                text("Title", "Paused", 44),
                button("Resume", "Resume", [lh("BtnResume")]),
                button("Restart", "Restart", [lh("BtnRestart")]),
                button("Home", "Home", [lh("BtnHome")])], active=False),
            obj("Loading", [comp("Image"), comp("Canvas", sortingOrder=30)],
                [text("Text", "Loading...", 36), obj("Bar", [comp("Slider")])], active=False),
            task_done,
            obj("TaskBanner", [ui.band(0.1, 0.74, 0.9, 0.84), comp("Image")], [text("Text", "Well done!", 40)],
                active=False),
            complete,
            # The wardrobe is the one that refuses a purchase: the notice draws above its canvas.
            obj("LowCoin", [comp("Image"), comp("Canvas", sortingOrder=25)], [
                text("Text", "Not enough coins", 36),
                button("Ok", "Ok", [set_active(PANELS + "/LowCoin", False)])], active=False)])])
    ui.lay_out(root)
    return root


def player():
    follow = [obj(f"FollowPoint{i}", position=p) for i, p in enumerate([[1, 0, -1], [-1, 0, -1], [1.2, 0, 0.5], [-1.2, 0, 0.5]])]
    body = obj("Body", [comp("SkinnedMeshRenderer", sharedMesh="level/meshes/Mother.json",
                             sharedMaterials=PLAYER_MATERIALS),
        comp("pregnantshape")])
    shoes = [obj(f"Shoes{i}", [comp("MeshRenderer")], active=(i == 0)) for i in range(3)]
    hand = obj("Hand", children=[obj("Trumpet", [comp("MeshRenderer")], active=False)], position=[0.3, 1.1, 0.2])
    return obj("Player", [
        comp("Rigidbody"), comp("BoxCollider", size=[0.6, 1.8, 0.6], center=[0, 0.9, 0]),
        comp("Animator", runtimeAnimatorController="level/controllers/Player.json"),
        comp("ThirdPersonController", moveSpeed=4, controlsUI=GAMEPLAY_UI + "/PlayerUI"),
        comp("pregnantwalk", controllers=["level/controllers/PlayerExpecting.json", "level/controllers/PlayerParcel.json",
                                          "level/controllers/PlayerNormal.json"])],
        follow + [body] + shoes + [hand], active=False, tag="Player")


def pets():
    def one(i, colour):
        return obj(f"Pet{i}", [
            comp("NavMeshAgent", speed=5),
            comp("Animator", runtimeAnimatorController="level/controllers/Pet.json"),
            comp("MeshRenderer", sharedMaterials=[PET_MATERIALS[i - 1]]),
            comp("pet", Player=["Player", "Player", "Player", "Player", "Player", "Player", "Player"],
                 MaxIdleAniations=4),
            comp("playerPet")], active=False, position=[2 * i, 0, -2])
    return obj("Pets", children=[one(1, "dog"), one(2, "cat"), one(3, "bunny")])


def scene():
    # Built when first activated: a load pays only for the level it plays.
    levels = [{"prefab": f"level/levels/level{n:02d}.json", "deferred": True} for n in range(LEVEL_COUNT)]
    preview = obj("WardrobePreview", [comp("RotateChar", speed=0.5), comp("BoxCollider", size=[1, 2, 1])], [
        obj("Body", [comp("SkinnedMeshRenderer", sharedMesh="level/meshes/Mother.json", sharedMaterials=[
            "level/materials/PreviewCloth.json", "level/materials/PreviewEyes.json", "level/materials/PreviewHair.json"])])]
        + [obj(f"Shoes{i}", [comp("MeshRenderer")], active=(i == 0)) for i in range(3)], position=[200, 0, 0])
    manager = comp("LevelHandeler",
                   CompleteLevelPanel=COMPLETE_PANEL, nextBtnForLastLevel=COMPLETE_PANEL + "/Navigation/Next",
                   AudioListnerr="AudioListener", environemnt="Environment",
                   audioBG="Managers/Audio/Music", audioData="Managers/Audio/Click",
                   ScoreText=SCREEN_UI + "/Coins",
                   coinstext="WardrobeCanvas/CustomPanel/Coins", GameplayCoins=SCREEN_UI + "/Coins",
                   priceText="WardrobeCanvas/CustomPanel/PriceTag/Price", priceImage="WardrobeCanvas/CustomPanel/PriceTag",
                   selectButton="WardrobeCanvas/CustomPanel/Select", buyButton="WardrobeCanvas/CustomPanel/Buy",
                   palyerCloth=[f"level/textures/cloth{i}.png" for i in range(len(CLOTHS))], ClothsPrice=CLOTH_PRICES,
                   playerEyes=[f"level/textures/eye{i}.png" for i in range(len(EYES))], EyesPrice=EYE_PRICES,
                   playerHairs=[f"level/textures/hair{i}.png" for i in range(len(HAIRS))], HairsPrice=HAIR_PRICES,
                   clothButtons=[f"WardrobeCanvas/CustomPanel/Tabs/Cloths/Cloth{i}" for i in range(len(CLOTHS))],
                   eyeButtons=[f"WardrobeCanvas/CustomPanel/Tabs/Eyes/Eye{i}" for i in range(len(EYES))],
                   hairButtons=[f"WardrobeCanvas/CustomPanel/Tabs/Hairs/Hair{i}" for i in range(len(HAIRS))],
                   PlayerM=PLAYER_MATERIALS,
                   PlayerMCopy=["level/materials/PreviewCloth.json", "level/materials/PreviewEyes.json",
                                "level/materials/PreviewHair.json"],
                   AllLevels=[f"Levels/Level{n}" for n in range(LEVEL_COUNT)], drivingLevels=sorted(DRIVING),
                   PausePanel=PANELS + "/Pause", LoadingPanel=PANELS + "/Loading", loadingSlider=PANELS + "/Loading/Bar",
                   LevelCompletePanel=COMPLETE_PANEL, LowCoin=PANELS + "/LowCoin",
                   playerUi=GAMEPLAY_UI + "/PlayerUI", playerCam="Cameras/PlayerCam",
                   PlayerCaeraRotation="Cameras/PlayerCam", PlayerRotation="Player",
                   carUI=GAMEPLAY_UI + "/CarUI", carCam="Cameras/CarCam",
                   rewardIncrease=COMPLETE_PANEL + "/Reward", rewardIncrease1=COMPLETE_PANEL + "/Reward1",
                   CustomPanel="WardrobeCanvas/CustomPanel", DriveUI=GAMEPLAY_UI + "/CarUI", DriveCamera="Cameras/CarCam",
                   Shoes=["Player/Shoes0", "Player/Shoes1", "Player/Shoes2"],
                   CustomShoes=["WardrobePreview/Shoes0", "WardrobePreview/Shoes1", "WardrobePreview/Shoes2"],
                   housetrigger="Environment/HouseTrigger",
                   Buttons=[f"{COMPLETE_PANEL}/Stars/Star{i}" for i in range(5)],
                   ConfettiParticles="Effects/ConfettiParticles", Player="Player",
                   _Player=["Player", "Car", "Pets/Pet1", "Pets/Pet2"],
                   PlayerCustomization="WardrobeCanvas",
                   taskpanel=PANELS + "/TaskDone", Confetti="Effects/Confetti", TaskEnable=PANELS + "/TaskBanner",
                   GamePlayUI=GAMEPLAY_UI, ScreenUI=SCREEN_UI)
    managers = obj("Managers", children=[
        obj("LevelManager", [
            manager,
            # Hides the controls at completion in every level; level 2 has its own trumpet as well.
            comp("trumptplay", Player="Player", mobileui=GAMEPLAY_UI, screenui=SCREEN_UI),
            comp("level26", MobileUI=GAMEPLAY_UI + "/PlayerUI", TpCamera="Cameras/PlayerCam",
                 DriveUI=GAMEPLAY_UI + "/CarUI", DriveCamera="Cameras/CarCam"),
            comp("QualitySettingsAdjuster", thisSceneType="Gameplay", timerForFPS_Low=10)]),
        obj("Audio", children=[
            obj("Music", [comp("AudioSource", clip="level/audio/music.json", loop=True)]),
            obj("Click", [comp("AudioSource", clip="level/audio/click.json", playOnAwake=False)]),
            obj("Trumpet", [comp("AudioSource", clip="level/audio/trumpet.json", playOnAwake=False)])])])
    environment = obj("Environment", [comp("openEnv", environment="Environment/Town")], [
        obj("Ground", [comp("MeshRenderer", sharedMaterial="level/materials/Ground.json",
                            localBounds={"center": [0, 0, 0], "size": [400, 0.1, 400]})]),
        obj("Town", children=[obj("Road", [comp("MeshRenderer")]), obj("Houses", [comp("MeshRenderer")])]),
        obj("HouseTrigger", [comp("SceneLoader", sceneName="House"), trigger(60)], position=[0, 0, 10]),
        obj("HospitalTrigger", [comp("SceneLoader", sceneName="Hospital"), trigger(40)], position=[20, 0, 120])],
        active=False)
    car = obj("Car", [comp("Rigidbody"), comp("BoxCollider", size=[2, 1.5, 4], center=[0, 0.75, 0]),
                      comp("CarController", maxSpeed=12, carUI=GAMEPLAY_UI + "/CarUI", carCamera="Cameras/CarCam")],
              [obj("Arrow", [comp("destinationDirection")], position=[0, 2.5, 0]), obj("Body", [comp("MeshRenderer")])],
              active=False, tag="Player", position=[0, 0, 40])
    cameras = obj("Cameras", children=[
        obj("PlayerCam", [comp("Camera"), comp("ThirdPersonCamera", target="Player", CameraStateList=CAMERA_STATES)], active=False,
            tag="MainCamera"),
        obj("CarCam", [comp("Camera"), comp("CarCamera", car="Car", distance=6, height=2.5)], active=False)])
    effects = obj("Effects", children=[
        obj("Confetti", [comp("ParticleSystem", duration=2, loop=False)], active=False),
        obj("ConfettiParticles", [comp("ParticleSystem", duration=2, loop=False)], active=False)])
    return {"objects": [managers, obj("AudioListener", [comp("AudioListener")], active=False), environment,
                        player(), car, pets(), cameras, effects, canvas(), wardrobe_canvas(), preview,
                        obj("Levels", children=levels)]}


def sub_scene(name, rooms):
    return {"objects": [obj(name, children=[
        obj(room, [comp("MeshRenderer", localBounds={"center": [0, 1.5, 0], "size": [6, 3, 6]})], position=p)
        for room, p in rooms])]}


def main():
    write_assets()
    write_levels()
    write_json("scenes/gameplay.json", scene())
    write_json("scenes/house.json", sub_scene("House", [("LivingRoom", [0, 0, 4]), ("Kitchen", [0, 0, 12]),
                                                         ("Bedroom", [6, 0, 4]), ("DaughterRoom", [-8, 0, 22]),
                                                         ("Garden", [-6, 0, 20])]))
    write_json("scenes/hospital.json", sub_scene("Hospital", [("Reception", [20, 0, 118]), ("Ward", [26, 0, 124]),
                                                               ("Parking", [14, 0, 112])]))


if __name__ == "__main__":
    main()
