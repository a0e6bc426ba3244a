#!/usr/bin/env python3
"""Writes the story levels of the gameplay scene: one level root per file, assets/level/levels/levelNN.json,
for every level except 0, 2 and 6 (written by make_gameplay.py, whose builders and scene paths this
script shares), plus the few cut-scene timelines those levels use (assets/level/levels/timelines/).

Run through `make content` after changing a level; the output is committed, the build never runs this script.

Every level follows the layout of assets/level/README.md:

    LevelN                  TaskHandeler; set-piece components where a level has them
      Spawn, CarSpawn       start placements of the player and the car
      Task1 .. TaskK        one root per task; its first child "Path" shows once the task is playable
        Path/<Marker>       AutoTaskStart volume (walk or drive into it), or
        Path/<Zone>         TaskButtonEnabeler volume that offers a button of LevelUI, or
        Path/Arrow, Finish  the last task: the LevelComplete volume
      TaskDoneK             TaskOnEnable marker: shown when task K is done, opens the task-done panel
      Props, Cutscenes      the level's own objects and its timelines
      LevelUI               Description panel, Tasks/TaskI texts and the task buttons

Places are kept compact (tens of metres), so walking a level at 4 m/s or driving it at 12 m/s takes seconds.
The house rooms match scenes/house.json, the hospital matches scenes/hospital.json.
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # nothing but the content is written into the tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import make_gameplay as base  # noqa: E402  (the gameplay scene's own generator: builders and scene paths)

obj, comp, call, set_active, text, button, trigger = (base.obj, base.comp, base.call, base.set_active, base.text,
                                                      base.button, base.trigger)

BUILT_ELSEWHERE = {0, 2, 6}
LEVEL_COUNT = base.LEVEL_COUNT

LH = base.LH
GAMEPLAY_UI = base.GAMEPLAY_UI
SCREEN_UI = base.SCREEN_UI
PANELS = base.PANELS
COMPLETE_PANEL = base.COMPLETE_PANEL
PLAYER_UI = GAMEPLAY_UI + "/PlayerUI"
CAR_UI = GAMEPLAY_UI + "/CarUI"
PLAYER_CAM = "Cameras/PlayerCam"
CAR_CAM = "Cameras/CarCam"
TASK_DONE = PANELS + "/TaskDone"
TASK_DONE_TIMER = TASK_DONE + "/Countdown"
PETS = ["Pets/Pet1", "Pets/Pet2", "Pets/Pet3"]
# The scene's own trumpet set-piece; its cut-scene switches hide and restore the controls.
SHARED_TRUMPET = LH

CUTSCENE = "level/timelines/cutscene4.json"   # 4 s: "start", "end"
ENDING = "level/timelines/ending.json"        # 3 s: "start"
KICK = "level/levels/timelines/kick.json"     # 4 s: "start", "kick" (vibration burst), "end"
CUTSCENE_SECONDS = 4.0
# A task-done panel comes up 2 s after its marker. After a task without a cut-scene the next task is
# playable 1.5 s after the press, after a cut-scene at its end; the next place must lie far enough away
# that the panel comes up before the player gets there (4 m/s, plus the half-widths of the volumes).
PLAIN_DONE_DELAY = 1.5
MIN_GAP_AFTER_DONE = {"plain": 7.0, "cutscene": 13.0}

# Places in and around the house (house.json: living room, kitchen, bedroom, daughter's room, garden).
HALL = [0, 0, 0]
SOFA = [-3, 0, 6]
PHONE = [-4, 0, 3]
CURTAINS = [-4, 0, 1]
KITCHEN_DOOR = [0, 0, 9]
STOVE = [2, 0, 13]
FRIDGE = [-2, 0, 14]
DINING_TABLE = [-5, 0, 1]
KITCHEN_CHAIR = [-2, 0, 14]
HALL_CLOSET = [-4, 0, -2]
BEDROOM = [6, 0, 5]
WARDROBE = [7, 0, 2]
BED = [6, 0, 7]
BATHROOM = [6, 0, 10]
NURSERY = [8, 0, 15]
DAUGHTER_ROOM = [-8, 0, 22]
DAUGHTER_DOOR = [-7, 0, 18]
GARDEN = [-6, 0, 18]
GARDEN_BENCH = [-14, 0, 18]
GARDEN_TAP = [-6, 0, 22]
PATIO = [3, 0, 18]
SHED = [-12, 0, 24]
FRONT_DOOR = [2, 0, 27]
FRONT_GATE = [6, 0, 29]
DRIVEWAY = [3, 0, 33]
GARAGE = [10, 0, 26]
# The town to the north of the house.
BAKERY = [18, 0, 50]
NEIGHBOUR = [16, 0, 30]
PARK_GATE = [-12, 0, 46]
POND = [-22, 0, 56]
ICE_CREAM = [-8, 0, 62]
# The hospital (hospital.json: parking, reception, ward).
HOSPITAL_PARKING = [14, 0, 110]
RECEPTION = [20, 0, 115]
FRONT_DESK = [18, 0, 119]
WARD = [26, 0, 124]


def at(p, dx=0.0, dy=0.0, dz=0.0):
    return [p[0] + dx, p[1] + dy, p[2] + dz]


def prop(name, position, active=True, components=None, children=None):
    return obj(name, components or [comp("MeshRenderer")], children, active=active, position=position)


def coins(points, prefix="Coin"):
    return [{"prefab": "level/prefabs/coin.json", "name": f"{prefix}{i + 1}", "position": [p[0], 0.5, p[2]]}
            for i, p in enumerate(points)]


def on_enable(calls):
    return comp("onEnableDisable", onEnableoBject=calls)


class Level:
    """One level root being put together task by task."""

    def __init__(self, n, title, intro, *, spawn=HALL, spawn_rotation=None, car_spawn=None, car_rotation=None,
                 in_house=True):
        self.n = n
        self.name = f"Level{n}"
        self.title = title
        self.intro = intro
        self.spawn = spawn
        self.spawn_rotation = spawn_rotation
        self.car_spawn = car_spawn
        self.car_rotation = car_rotation
        self.handler = dict(playerFlag=True, inHouseLevel=in_house)
        self.components = []
        self.tasks = []          # task roots, task number = index + 1
        self.descriptions = []
        self.task_buttons = {}   # task number -> button path
        self.buttons = []        # LevelUI buttons
        self.props = []
        self.cutscenes = []
        self.timelines = []      # the cut-scenes that play a timeline
        self.extra = []          # set-piece holders and other children of the root
        self.description_extra = []
        self.done_markers = 0
        self.volumes = {}        # task number -> position of the volume it is played through
        self.starts = {}         # task number -> where the player is placed when the task begins
        self.done_kind = {}      # task number -> "plain" or "cutscene" for tasks that end in a task-done panel

    def path(self, *parts):
        return "/".join([self.name, *parts])

    def next_task(self):
        return len(self.tasks) + 1

    def task_path(self, task, *parts):
        return self.path(f"Task{task}", "Path", *parts)

    # ---- the level's starting set-up ------------------------------------------------------------------------

    def starts_in_car(self, first_target):
        self.handler.update(startWithPlayer=False, playerFlag=False, carFlag=True, car="Car",
                            carspawnPoint=self.path("CarSpawn"), target=first_target)

    def car_waits(self, first_target):
        """The level starts on foot beside the parked car (level 26)."""
        self.handler.update(carFlag=True, car="Car", carspawnPoint=self.path("CarSpawn"), target=first_target)

    # ---- moments ---------------------------------------------------------------------------------------------

    def done_marker(self, task):
        """The TaskOnEnable marker of `task`: shown when the task is done, it opens the task-done panel. The
        panel's own countdown runs once per level run, so every later marker brings a fresh countdown along
        and puts the countdown's display back on the panel."""
        self.done_markers += 1
        name = f"TaskDone{task}"
        components = [comp("TaskOnEnable", taskpanel=TASK_DONE, Confetti="Effects/Confetti",
                           TaskEnable=PANELS + "/TaskBanner", GamePlayUI=GAMEPLAY_UI, ScreenUI=SCREEN_UI)]
        if self.done_markers > 1:
            # Shown at the moment the task is done; the panel follows 2 s later, so it counts from 6.
            components += [on_enable([set_active(TASK_DONE_TIMER, True)]),
                           comp("CountDouwn", countdownDuration=6, countdownText=TASK_DONE_TIMER + "/Digits",
                                Timer=TASK_DONE_TIMER, TaskComplete=TASK_DONE)]
        self.extra.append(obj(name, components, active=False))
        return self.path(name)

    def cutscene(self, name, timeline=CUTSCENE, reactions=None, on_end=None, camera=PLAYER_CAM, children=None):
        """A cut-scene played by showing its object: the controls vanish at its start, the gameplay camera
        makes way for its own while it runs, and the object hides itself at its end."""
        where = self.path("Cutscenes", name)
        signals = [{"signal": "start", "reaction": [call(SHARED_TRUMPET, "trumptplay", "CtsActive")]}]
        for signal, calls in (reactions or {}).items():
            signals.append({"signal": signal, "reaction": calls})
        signals.append({"signal": "end", "reaction": (on_end or []) + [set_active(where, False)]})
        components = [comp("PlayableDirector", playableAsset=timeline, playOnAwake=True, signalReactions=signals)]
        if camera:
            components.append(comp("tpcamraonoff", tpcamera=camera))
        self.timelines.append(where)
        self.cutscenes.append(obj(name, components, [obj("CutSceneCamera", [comp("Camera")])] + (children or []),
                                  active=False))
        return where

    # ---- tasks -----------------------------------------------------------------------------------------------

    def _add(self, description, path_children, components=None, children=None, volume_at=None, start_at=None):
        task = self.next_task()
        self.volumes[task] = volume_at
        if start_at:
            self.starts[task] = start_at
        self.descriptions.append(description)
        path = obj("Path", children=path_children, active=False)
        self.tasks.append(obj(f"Task{task}", components, [path] + (children or []), active=False))
        return task

    def walk(self, description, marker, position, delay=1.0, extras=None, components=None, children=None,
             marker_components=None, start_at=None):
        """Walk (or drive) into the marker's volume; the next task starts with a cut-scene pause of `delay`.
        Other reactions of the volume come before the task start, which hides the volume."""
        volume = obj(marker, [trigger()] + (marker_components or [])
                     + [comp("AutoTaskStart", CurrentLevelGO=self.name, timelineDelay=float(delay))], position=position)
        return self._add(description, [volume] + (extras or []), components, children, position, start_at)

    def act(self, description, zone, position, button_name, label, calls=None, delay=1.0, done=False,
            cutscene=None, starts_next=True, extras=None, components=None, children=None, start_at=None):
        """Walk into the zone; its button appears and pressing it does the task. With `cutscene` (a
        (name, options) pair) the cut-scene plays first and the task-done panel follows its end."""
        task = self.next_task()
        button_path = self.path("LevelUI", button_name)
        clicks = []
        end_calls = []
        if done:
            marker = self.done_marker(task)
            (end_calls if cutscene else clicks).append(set_active(marker, True))
            self.done_kind[task] = "cutscene" if cutscene else "plain"
            if not cutscene:
                delay = max(delay, PLAIN_DONE_DELAY)
        clicks += calls or []
        if cutscene:
            name, options = cutscene
            where = self.cutscene(name, on_end=end_calls, **options)
            clicks.append(set_active(where, True))
            delay = max(delay, CUTSCENE_SECONDS)
        if starts_next:
            clicks.append(call(self.name, "TaskHandeler", "BtnTaskPress", float(delay)))
        self.buttons.append(button(button_name, label, clicks, active=False))
        self.task_buttons[task] = button_path
        volume = obj(zone, [trigger(3), comp("TaskButtonEnabeler", TaskButton=button_path)], position=position)
        return self._add(description, [volume] + (extras or []), components, children, position, start_at)

    def wardrobe(self, description, position, delay=0.5):
        """Change clothes: the wardrobe opens, and its "Wear it" button closes it again."""
        return self.act(description, "WardrobeSpot", position, "WardrobeButton", "Wardrobe",
                        [call(LH, "LevelHandeler", "Customization"), call(LH, "LevelHandeler", "CustomizationPanel")],
                        delay=delay)

    def finish(self, description, position, delay=1.0, ending=None, extras=None, components=None, children=None,
               start_at=None):
        """The last task: the completion volume, with an arrow pointing at it."""
        task = self.next_task()
        complete = comp("LevelComplete", CompleteLevelPanel=COMPLETE_PANEL, delay=float(delay),
                        LastTaskPathAssets=self.task_path(task, "Arrow"),
                        playButtonOnLastLevel=COMPLETE_PANEL + "/Navigation/PlayAgain",
                        nextBtnForLastLevel=COMPLETE_PANEL + "/Navigation/NextLastLevel")
        if ending:
            complete.update(HasEndingTimeline=True, EndingTimeLine=ending)
        arrow = obj("Arrow", [comp("MeshRenderer")], position=at(position, dz=-3))
        volume = obj("Finish", [trigger(3), complete], position=position)
        return self._add(description, (extras or []) + [arrow, volume], components, children, position, start_at)

    def ending(self, name, timeline=ENDING):
        where = self.path("Cutscenes", name)
        self.cutscenes.append(obj(name, [comp("PlayableDirector", playableAsset=timeline, playOnAwake=True),
                                         comp("tpcamraonoff", tpcamera=PLAYER_CAM)],
                                  [obj("CutSceneCamera", [comp("Camera")])], active=False))
        self.timelines.append(where)
        return where

    # ---- output ----------------------------------------------------------------------------------------------

    def level_ui(self):
        description = obj("Description", [comp("Image"), comp("EnableDisableEventTriggerer", enableEvent=[
            call(self.name, "TaskHandeler", "LevelDecComplted")])], [
            text("Title", f"Level {self.n + 1}: {self.title}", 40),
            text("Text", self.intro, 30),
            button("Close", "Close", [set_active(self.path("LevelUI", "Description"), False)], active=False)]
            + self.description_extra, active=False)
        tasks = [text(f"Task{i + 1}", t, 26, active=False) for i, t in enumerate(self.descriptions)]
        return base.level_canvas(description, tasks, self.buttons)

    def check_spacing(self):
        for task, kind in self.done_kind.items():
            if task + 1 not in self.volumes:
                continue
            here = self.starts.get(task + 1, self.volumes[task])
            gap = math.dist(here, self.volumes[task + 1])
            if gap < MIN_GAP_AFTER_DONE[kind]:
                sys.exit(f"{self.name}: task {task + 1} lies {gap:.1f} m from where task {task} ends; its task-done "
                         f"panel needs {MIN_GAP_AFTER_DONE[kind]} m")

    def build(self):
        self.check_spacing()
        count = len(self.tasks)
        handler = base.task_handler(self.n, count, self.task_buttons, selectedPlayer=0,
                                    Timelines=self.timelines,
                                    **self.handler)
        spawns = [obj("Spawn", position=self.spawn, rotation=self.spawn_rotation),
                  obj("CarSpawn", position=self.car_spawn or [0, 0, 40], rotation=self.car_rotation)]
        children = spawns + self.tasks + self.extra
        if self.props:
            children.append(obj("Props", children=self.props))
        if self.cutscenes:
            children.append(obj("Cutscenes", children=self.cutscenes))
        children.append(self.level_ui())
        return obj(self.name, [handler] + self.components, children, active=False)


def placements(level, **targets):
    """The fixed placements of levels 1, 3 and 4: each target a child transform of "Placements"."""
    fields = {"_Player": "Player"}
    children = []
    for field, spot in targets.items():
        if field == "_Camera":
            fields[field] = spot
            continue
        name, position, rotation = spot
        children.append(obj(name, position=position, rotation=rotation))
        fields[field] = level.path("Placements", name)
    level.extra.append(obj("Placements", [comp("playerpositionandrotation", **fields)], children))
    return level.path("Placements")


def placement_call(level, op):
    return call(level.path("Placements"), "playerpositionandrotation", op)


# ---- the levels ----------------------------------------------------------------------------------------------

def level1():
    lv = Level(1, "Breakfast for two", "Your daughter is hungry. Make her a big breakfast!")
    cam = lv.path("Cutscenes", "Cooking", "CutSceneCamera")
    at_the_stove = at(STOVE, dz=-0.8)
    placements(lv, Level1=("CookingView", [4, 1.6, 10], [10, -60, 0]), Level1_1=("AtTheStove", at_the_stove, [0, 0, 0]),
               _Camera=cam)
    lv.walk("Walk to the kitchen", "KitchenDoor", KITCHEN_DOOR)
    lv.act("Cook pancakes at the stove", "Stove", STOVE, "CookButton", "Cook",
           [placement_call(lv, "setplayerposinCts"), placement_call(lv, "setPosRot1")], done=True,
           cutscene=("Cooking", {}))
    lv.act("Serve breakfast at the dining table", "DiningTable", DINING_TABLE, "ServeButton", "Serve", done=True,
           extras=[prop("Plates", at(DINING_TABLE, dy=0.8))], start_at=at_the_stove)
    lv.finish("Call your daughter in from the garden", GARDEN)
    return lv


def level3():
    lv = Level(3, "Tidy the garden", "The garden needs some love. Rake, water and tidy up!")
    by_the_lawn, by_the_flowers, by_the_shed = [-10, 0, 13], [-2, 0, 12], [-12, 0, 31]
    placements(lv, Level3=("ByTheLawn", by_the_lawn, [0, 0, 0]), Level3_1=("ByTheFlowers", by_the_flowers, [0, 0, 0]),
               Level3_2=("ByTheShed", by_the_shed, [0, 180, 0]))
    lv.props += [prop("Rake", at(SHED, dy=0.5)), prop("Leaves", [-10, 0, 16]), prop("WateringCan", [-2, 0.3, 24])]
    lv.act("Get the rake from the garden shed", "Shed", SHED, "RakeButton", "Take rake",
           [set_active(lv.path("Props", "Rake"), False)], delay=0.5)
    lv.act("Rake up the leaves on the lawn", "Lawn", [-10, 0, 16], "RakeLeavesButton", "Rake",
           [set_active(lv.path("Props", "Leaves"), False)], done=True, cutscene=("Raking", {}),
           components=[on_enable([placement_call(lv, "level3task2Pos")])], start_at=by_the_lawn)
    lv.act("Water the flowers", "Flowers", [-3, 0, 25], "WaterButton", "Water", done=True,
           cutscene=("Watering", {}), components=[on_enable([placement_call(lv, "level3task3Pos")])],
           start_at=by_the_flowers)
    lv.finish("Put the tools away and rest on the garden bench", GARDEN_BENCH,
              components=[on_enable([placement_call(lv, "level3task4Pos")])], start_at=by_the_shed)
    return lv


def level4():
    lv = Level(4, "Morning yoga", "A calm start to the day: yoga, a warm shower and a cup of tea.")
    on_the_mat, in_the_shower = at(GARDEN, dz=2), at(BATHROOM, dx=1)
    placements(lv, Level4_1=("OnTheMat", on_the_mat, [0, 90, 0]), Level4_2=("InTheShower", in_the_shower, [0, 0, 0]))
    lv.props.append(prop("YogaMat", on_the_mat))
    lv.act("Roll out the yoga mat in the garden", "YogaMat", at(GARDEN, dz=1), "YogaButton", "Start yoga",
           [placement_call(lv, "level4task1Pos")], done=True, cutscene=("Yoga", {}))
    lv.act("Take a warm shower", "Bathroom", BATHROOM, "ShowerButton", "Shower",
           [placement_call(lv, "level4task2Pos")], done=True, cutscene=("Shower", {}), start_at=on_the_mat)
    lv.finish("Relax on the porch with a cup of tea", at(FRONT_DOOR, dz=-3), start_at=in_the_shower)
    return lv


def level5():
    lv = Level(5, "Fresh bread", "Nothing beats fresh bread. Walk to the bakery and pick up the coins on the way!")
    lv.walk("Step out of the front door", "FrontDoor", FRONT_DOOR, extras=coins([[1, 0, 10], [2, 0, 18]]))
    lv.act("Walk down the street and buy bread at the bakery", "Bakery", BAKERY, "BuyButton", "Buy bread",
           done=True, extras=coins([[6, 0, 35], [10, 0, 41], [14, 0, 46]], "StreetCoin"))
    lv.finish("Bring the bread home", at(FRONT_DOOR, dz=-2))
    return lv


def level7():
    lv = Level(7, "Happy news", "The doctor has good news for the whole family. Share it!")
    lv.act("Phone grandma with the happy news", "Phone", PHONE, "CallButton", "Call", done=True,
           cutscene=("PhoneCall", {}))
    lv.act("Tell your daughter she will be a big sister", "DaughterRoom", DAUGHTER_ROOM, "TellButton", "Tell her",
           done=True, cutscene=("BigSister", {}))
    lv.finish("Celebrate with a stroll to the front gate", FRONT_GATE)
    return lv


def level8():
    lv = Level(8, "Ready for the market", "It's market day! Get dressed and write a shopping list.")
    lv.wardrobe("Choose an outfit at the bedroom wardrobe", WARDROBE)
    lv.act("Write the shopping list in the kitchen", "Kitchen", at(STOVE, dx=-2), "ListButton", "Write list",
           done=True)
    lv.finish("Walk out to the car in the driveway", DRIVEWAY)
    return lv


def level9():
    lv = Level(9, "Drive to the market", "Drive carefully to the market, and grab the coins on the road.",
               car_spawn=[0, 0, 40], in_house=False)
    lv.starts_in_car(lv.task_path(1, "MainRoad"))
    lv.walk("Drive out to the main road", "MainRoad", [0, 0, 80], extras=coins([[0, 0, 55], [0, 0, 66]]))
    lv.walk("Turn left at the roundabout", "Roundabout", [-20, 0, 108], extras=coins([[-10, 0, 95]]))
    lv.finish("Park in front of the market", [-40, 0, 128], delay=0.5)
    return lv


def level10():
    lv = Level(10, "The baby kicks", "Your belly is growing, and the baby is busy in there!")
    lv.props += [prop("DressStand", at(BEDROOM, dx=2)), prop("Dress", at(BED, dy=0.6))]
    lv.extra.append(obj("DressChange", [comp("Level10animator", delay=1.0, player="Player",
                                             controllerWithdress="level/controllers/PlayerDress.json",
                                             spawnOnly=False, dressSpawnpoint=lv.path("Props", "DressStand"),
                                             dress=lv.path("Props", "Dress"))]))
    kick = {"kick": [call(lv.name, "TaskHandeler", "DoMultipleVibration")]}
    lv.act("Sit down on the garden bench and rest", "GardenBench", GARDEN_BENCH, "RestButton", "Rest", done=True,
           cutscene=("BabyKicks", {"timeline": KICK, "reactions": kick}))
    # The double of the cut-scene wears the shoes that the new dress comes with.
    shoes = lv.path("Cutscenes", "NewDress", "Double")
    double = obj("Double", [comp("CutsceneShoes", ShoesCutscenes=[f"{shoes}/Shoes{i}" for i in range(3)])],
                 [obj(f"Shoes{i}", [comp("MeshRenderer")], active=(i == 0)) for i in range(3)])
    lv.act("Your clothes feel tight: try on the new maternity dress", "Bedroom", BEDROOM, "DressButton",
           "Put on dress", [call(lv.path("DressChange"), "Level10animator", "ChangeController"),
                            call(LH, "LevelHandeler", "changeclothcutscene")], done=True,
           cutscene=("NewDress", {"children": [double]}))
    lv.finish("Show your daughter the new dress", DAUGHTER_ROOM)
    return lv


def level11():
    lv = Level(11, "Wake up, sleepyhead", "Your daughter is fast asleep. Wake her up with a happy tune!")
    props = lv.path("Props")
    lv.props += [
        prop("Trumpet", [-3, 1, 3]),
        obj("PickupSpot", position=[-3, 0, 2], rotation=[0, 0, 0]),
        obj("PickSound", [comp("AudioSource", clip="level/audio/click.json")], active=False),
        prop("SleepingDaughter", at(DAUGHTER_ROOM, dz=1)),
        prop("Daughter", DAUGHTER_ROOM, active=False, components=[
            comp("MeshRenderer"), comp("Animator", runtimeAnimatorController="level/controllers/Player.json"),
            comp("changeAnimationController", delay=0.5, newController="level/controllers/PlayerNormal.json")]),
        obj("Notes", [comp("ParticleSystem", duration=2, loop=True)], active=False, position=DAUGHTER_DOOR)]
    lv.cutscenes.append(obj("PickCamera", [comp("Camera")], active=False, position=[-5, 1.6, 1]))
    lv.cutscenes.append(obj("DaughterCamera", [comp("Camera")], active=False, position=[-6, 1.4, 24]))
    wakes = lv.cutscene("DaughterWakes")
    lv.extra.append(obj("TrumpetPlay", [comp(
        "trumptplay", clip="Managers/Audio/Trumpet", Player="Player", Trumpet=f"{props}/Trumpet",
        Trumpet1="Player/Hand/Trumpet", cts1=wakes, CurrentLevelGO=lv.name,
        tasktrigger1=lv.task_path(2, "DaughterDoor"), Dest=lv.task_path(2, "DoorArrow"), Particles=f"{props}/Notes",
        Playbutton1=lv.path("LevelUI", "PlayButton"), timelineDelay1=CUTSCENE_SECONDS, mobileui=GAMEPLAY_UI, screenui=SCREEN_UI)]))
    lv.extra.append(obj("WakeUp", [comp(
        "onPickTrampoline", Camera=lv.path("Cutscenes", "PickCamera"), DriveCamera=PLAYER_CAM,
        Sound=f"{props}/PickSound", ScreenUI=SCREEN_UI, GamePlayUI=GAMEPLAY_UI,
        CameraforDaughter=lv.path("Cutscenes", "DaughterCamera"), PickupPos=f"{props}/PickupSpot", Player="Player",
        _player=f"{props}/SleepingDaughter")]))
    lv.act("Find the trumpet in the living room", "TrumpetSpot", [-3, 0, 3], "PickButton", "Pick up",
           [call(lv.path("WakeUp"), "onPickTrampoline", "pickTrampoline"),
            call(lv.path("TrumpetPlay"), "trumptplay", "pick")], delay=2.5)
    # The trumpet's own sequence starts the next task once the tune has played.
    lv.act("Play a wake-up tune at your daughter's door", "DaughterDoor", DAUGHTER_DOOR, "PlayButton", "Play",
           [call(lv.path("TrumpetPlay"), "trumptplay", "play2")], starts_next=False,
           extras=[prop("DoorArrow", at(DAUGHTER_DOOR, dy=2))])
    awake = lv.path("LevelUI", "Description", "Awake")
    lv.description_extra.append(text("Awake", "She's awake and hungry! Take her down for breakfast.", 30,
                                     active=False))
    lv.finish("Take your daughter down to the kitchen for breakfast", at(KITCHEN_DOOR, dz=2), components=[comp(
        "daughterTask", GameControllerActive=GAMEPLAY_UI, ScreenUI=SCREEN_UI,
        LevelDecPanel=lv.path("LevelUI", "Description"), LevelDec=awake, LevelDesc=awake,
        Player1=f"{props}/SleepingDaughter", Player2=f"{props}/Daughter", _tpsCamera=PLAYER_CAM,
        state1=base.CAMERA_STATES)])
    return lv


def level12():
    lv = Level(12, "Baby shower", "Your friends are throwing you a baby shower in the garden!")
    # Your friends step out as you come through the garden door.
    lv.props += [prop("Friends", [-8, 0, 21], active=False), prop("Presents", [-9, 0.4, 24]),
                 obj("GardenDoor", [trigger(4), comp("timelieContectActivator", activateThis=lv.path("Props", "Friends"),
                                                     delay=0.5)], position=at(GARDEN, dx=2, dz=-3))]
    lv.wardrobe("Dress up for the party at the bedroom wardrobe", WARDROBE)
    lv.walk("Go out and greet your friends in the garden", "GardenGate", GARDEN)
    lv.act("Open the presents at the gift table", "GiftTable", [-9, 0, 24], "PresentsButton", "Open presents",
           [set_active(lv.path("Props", "Presents"), False)], done=True, cutscene=("Presents", {}),
           extras=coins([[-5, 0, 22], [-7, 0, 26]], "GiftCoin"))
    lv.finish("Cut the cake with your friends on the patio", PATIO)
    return lv


def level13():
    lv = Level(13, "Paint the nursery", "The baby needs a room of her own. Time to paint!")
    lv.props.append(prop("PaintTins", at(GARAGE, dy=0.3)))
    lv.act("Fetch the paint tins from the garage", "Garage", GARAGE, "PaintTinsButton", "Take paint",
           [set_active(lv.path("Props", "PaintTins"), False)], delay=0.5)
    lv.act("Paint the nursery walls a soft yellow", "Nursery", NURSERY, "PaintButton", "Paint", done=True,
           cutscene=("Painting", {}))
    lv.finish("Wash the brushes at the garden tap", GARDEN_TAP)
    return lv


def level14():
    lv = Level(14, "Walk the pet", "Your pet wants to go out. Take a stroll to the park!", in_house=False)
    lv.walk("Take your pet out to the park gate", "ParkGate", PARK_GATE,
            extras=coins([[-3, 0, 32], [-7, 0, 39]]),
            components=[comp("PetEnabler", taskHandelerScript=lv.name, petEnable=True)])
    lv.act("Throw the ball by the pond", "Pond", POND, "BallButton", "Throw ball", done=True,
           cutscene=("Fetch", {}))
    lv.finish("Head back home for a rest", at(FRONT_DOOR, dz=2))
    return lv


def level15():
    lv = Level(15, "Healthy lunch", "Eating for two! Cook something warm and healthy.")
    lv.act("Take fresh vegetables from the fridge", "Fridge", FRIDGE, "FridgeButton", "Open fridge", delay=0.5)
    lv.act("Cook a warm soup at the stove", "Stove", STOVE, "SoupButton", "Cook soup", done=True,
           cutscene=("Soup", {}))
    lv.finish("Enjoy your lunch on the garden bench", GARDEN_BENCH)
    return lv


def level16():
    lv = Level(16, "A day at the park", "The sun is out. Spend the afternoon at the park!", in_house=False)
    lv.walk("Walk to the park", "ParkGate", PARK_GATE, extras=coins([[-4, 0, 33], [-8, 0, 40]]))
    lv.act("Feed the ducks at the pond", "Pond", POND, "DucksButton", "Feed ducks", done=True,
           cutscene=("Ducks", {}))
    lv.act("Buy an ice cream from the van", "IceCreamVan", ICE_CREAM, "IceCreamButton", "Buy ice cream", done=True)
    lv.finish("Rest on the bench in the shade", [-16, 0, 62])
    return lv


def level17():
    lv = Level(17, "Build the crib", "The new crib has arrived. Build it in the nursery!")
    lv.props += [prop("CribBox", [2, 0, 3]), prop("Crib", NURSERY, active=False), prop("Teddy", at(DAUGHTER_ROOM, dy=0.5))]
    lv.act("Open the crib box in the hall", "CribBox", [2, 0, 3], "OpenBoxButton", "Open box",
           [set_active(lv.path("Props", "CribBox"), False)], done=True)
    lv.act("Build the crib in the nursery", "Nursery", NURSERY, "BuildButton", "Build",
           [set_active(lv.path("Props", "Crib"), True)], done=True, cutscene=("Building", {}))
    lv.act("Fetch the teddy bear from your daughter's room", "Teddy", DAUGHTER_ROOM, "TeddyButton", "Take teddy",
           [set_active(lv.path("Props", "Teddy"), False)], delay=0.5)
    lv.finish("Put the teddy bear in the new crib", at(NURSERY, dx=1))
    return lv


def level18():
    lv = Level(18, "Fold the clothes", "The laundry is dry. Bring it in before it rains!")
    lv.props.append(prop("Laundry", [-10, 1, 27]))
    lv.act("Take the dry laundry off the washing line", "WashingLine", [-10, 0, 26], "LaundryButton",
           "Take laundry", [set_active(lv.path("Props", "Laundry"), False)], delay=0.5)
    lv.act("Fold the clothes on the bed", "Bed", BED, "FoldButton", "Fold", done=True, cutscene=("Folding", {}))
    lv.finish("Put the clothes away in the hall closet", HALL_CLOSET)
    return lv


def level19():
    lv = Level(19, "Parcel for the neighbour", "The postman left your neighbour's parcel with you. Bring it over!",
               spawn=[0, 0, 4])
    lv.props += [prop("Parcel", at(FRONT_DOOR, dy=0.3)),
                 obj("ParcelPickup", [comp("changeDressScript", delay=0.3, player="Player", spawnOnly=True,
                                           dressSpawnpoint="Player/Hand", dress=lv.path("Props", "Parcel"))],
                     active=False)]
    lv.act("Pick up the parcel by the front door", "Doorstep", FRONT_DOOR, "PickButton", "Pick up",
           [call("Player", "pregnantwalk", "Level19Parcel"), set_active(lv.path("Props", "ParcelPickup"), True)])
    lv.act("Carry the parcel next door to your neighbour", "NeighbourDoor", NEIGHBOUR, "HandOverButton", "Hand over",
           [call("Player", "pregnantwalk", "PregnantWalk")], done=True,
           components=[comp("disableobjects", parcel=lv.path("Props", "Parcel"))])
    lv.finish("Walk back home", at(FRONT_DOOR, dz=-3))
    return lv


def level20():
    lv = Level(20, "Check-up at the hospital", "Time for your scan. Let's see how the baby is doing!",
               spawn=HOSPITAL_PARKING, in_house=False)
    lv.components.append(comp("LoadHospitalLtwenty", house="Environment/HouseTrigger",
                              hospital="Environment/HospitalTrigger"))
    lv.walk("Walk into the hospital reception", "Reception", RECEPTION)
    lv.act("Check in at the front desk", "FrontDesk", FRONT_DESK, "CheckInButton", "Check in", done=True)
    lv.act("Lie down in the ward for your scan", "Ward", WARD, "ScanButton", "Lie down", done=True,
           cutscene=("Scan", {}))
    lv.finish("Head back to the car park with the scan picture", at(HOSPITAL_PARKING, dz=-3))
    return lv


def level21():
    lv = Level(21, "Bake a cake", "It's grandpa's birthday. Bake him a cake!")
    lv.act("Get flour and eggs from the pantry", "Pantry", [-4, 0, 14], "PantryButton", "Take", delay=0.5)
    lv.act("Mix the batter and bake the cake", "Oven", STOVE, "BakeButton", "Bake", done=True,
           cutscene=("Baking", {}))
    lv.finish("Carry the cake out to grandpa in the garden", [-10, 0, 22])
    return lv


def level22():
    lv = Level(22, "Family picture", "One last family picture before the baby comes. Look your best!")
    lv.wardrobe("Put on your best outfit for the picture", WARDROBE)
    lv.walk("Meet your family in the garden", "Garden", GARDEN)
    lv.act("Smile for the camera!", "PhotoSpot", [-8, 0, 25], "SmileButton", "Smile", done=True,
           cutscene=("Photo", {}))
    lv.finish("Hang the new picture in the hall", [1, 0, 2])
    return lv


def level23():
    lv = Level(23, "Drive to grandma", "Grandma made soup. Drive over to her house across the river!",
               car_spawn=[0, 0, 40], in_house=False)
    lv.starts_in_car(lv.task_path(1, "TownEdge"))
    lv.walk("Drive out of town", "TownEdge", [0, 0, 88], extras=coins([[0, 0, 58], [0, 0, 72]]))
    lv.walk("Cross the bridge over the river", "Bridge", [-28, 0, 116], extras=coins([[-14, 0, 102]]))
    lv.finish("Park in front of grandma's house", [-56, 0, 128], delay=0.5)
    return lv


def level24():
    lv = Level(24, "Quiet evening", "The day is done. Time to wind down.")
    lv.act("Draw the curtains in the living room", "Curtains", CURTAINS, "CurtainsButton", "Close curtains",
           delay=0.5)
    lv.act("Read your daughter a bedtime story", "StoryTime", DAUGHTER_ROOM, "StoryButton", "Read story", done=True,
           cutscene=("Story", {}))
    lv.finish("Go to bed, it has been a long day", BED)
    return lv


def level25():
    lv = Level(25, "Picnic by the lake", "Pack the car and drive to the lake for a picnic!", car_spawn=[0, 0, 40],
               in_house=False)
    lake = [-30, 0, 80]
    lv.starts_in_car(lv.task_path(1, "LakeParking"))
    lv.walk("Drive to the lake", "LakeParking", lake, delay=1.5)
    # Out of the car: the on-foot camera and controls come back, the car stays parked.
    get_out = [comp("EnablerDisabler", PlayerFlag=True, Player="Player", playercamFlag=True, playerCam=PLAYER_CAM,
                    playerUIFlag=True, PlayerUI=PLAYER_UI, carFlag=True, car="Car", carcamFlag=False, carCam=CAR_CAM,
                    carUIFlag=False, carUI=CAR_UI),
               on_enable([set_active(PLAYER_UI, True)]),
               comp("SpawnOnTask", player="Player", spawnPoint=lv.path("Task2", "GetOut"), Pets=PETS, selectedPlayer=0)]
    lv.act("Carry the picnic basket down to the shore", "Shore", [-40, 0, 92], "PicnicButton", "Spread blanket",
           done=True, cutscene=("Picnic", {}), components=get_out,
           children=[obj("GetOut", position=at(lake, dx=5), rotation=[0, -90, 0])])
    lv.finish("Feed the ducks at the water's edge", [-50, 0, 102])
    return lv


def level26():
    lv = Level(26, "Road to the clinic", "Your antenatal class starts soon. Drive to the clinic!",
               spawn=[0, 0, 30], car_spawn=[6, 0, 36], in_house=False)
    lv.props.append(prop("SunShade", [6, 1.2, 37]))
    lv.car_waits(lv.task_path(2, "RiverRoad"))
    lv.walk("Walk out to the car", "CarDoor", [3, 0, 36], delay=1.5,
            marker_components=[comp("CloseCarAssasoroes", carAssasories=lv.path("Props", "SunShade"))],
            components=[on_enable([set_active(PLAYER_CAM, True), set_active("Car", True)])])
    # Into the car: a second later the driving camera and controls take over.
    lv.walk("Drive along the river road", "RiverRoad", [20, 0, 90], extras=coins([[10, 0, 60], [16, 0, 75]]),
            components=[comp("Events", MoileUIBasic=PLAYER_UI, PlayerCamera=PLAYER_CAM, CarUi=CAR_UI,
                             CarCamera=CAR_CAM, onEnable=[set_active("Player", False)]),
                        comp("PetEnabler", taskHandelerScript=lv.name, petEnable=False)])
    lv.finish("Park at the clinic's front entrance", [34, 0, 128], delay=0.5)
    return lv


def level27():
    lv = Level(27, "The big day", "Ouch! The baby is on the way. Get ready to go!")
    taxi = lv.ending("TaxiArrives")
    kick = {"kick": [call(lv.name, "TaskHandeler", "DoMultipleVibration")]}
    lv.props.append(prop("HospitalBag", at(WARDROBE, dx=-1, dy=0.3)))
    lv.act("Sit down on a kitchen chair and breathe through the contraction", "KitchenChair", KITCHEN_CHAIR,
           "BreatheButton", "Breathe", done=True,
           cutscene=("Contraction", {"timeline": KICK, "reactions": kick}))
    lv.act("Grab the hospital bag from the bedroom", "Bag", at(WARDROBE, dx=-1), "BagButton", "Take bag",
           [set_active(lv.path("Props", "HospitalBag"), False)], delay=0.5)
    lv.act("Kiss your daughter goodbye, grandma will look after her", "DaughterRoom", DAUGHTER_ROOM,
           "GoodbyeButton", "Goodbye", done=True)
    lv.finish("Hurry to the front door, the taxi is waiting!", FRONT_DOOR, delay=3.0, ending=taxi)
    return lv


def level28():
    lv = Level(28, "Welcome home", "Welcome home, little one! Show the baby around.", spawn=DRIVEWAY,
               spawn_rotation=[0, 180, 0])
    hug = lv.ending("FamilyHug")
    lv.walk("Carry the baby into the house", "Hall", [0, 0, 3])
    lv.act("Show the baby the nursery", "Nursery", NURSERY, "NurseryButton", "Show nursery", done=True,
           cutscene=("Lullaby", {}))
    lv.act("Introduce the baby to her big sister", "DaughterRoom", DAUGHTER_ROOM, "SisterButton", "Meet sister",
           done=True)
    lv.finish("Rest on the sofa with your family", SOFA, delay=3.0, ending=hug)
    return lv


LEVELS = {1: level1, 3: level3, 4: level4, 5: level5, 7: level7, 8: level8, 9: level9, 10: level10, 11: level11,
          12: level12, 13: level13, 14: level14, 15: level15, 16: level16, 17: level17, 18: level18, 19: level19,
          20: level20, 21: level21, 22: level22, 23: level23, 24: level24, 25: level25, 26: level26, 27: level27,
          28: level28}


def write_timelines():
    base.write_json("level/levels/timelines/kick.json", {
        "type": "TimelineAsset", "duration": CUTSCENE_SECONDS,
        "signals": [{"name": "start", "time": 0}, {"name": "kick", "time": 1.5}, {"name": "end", "time": CUTSCENE_SECONDS}]})


def main():
    missing = set(range(LEVEL_COUNT)) - BUILT_ELSEWHERE - set(LEVELS)
    if missing:
        sys.exit(f"no builder for levels {sorted(missing)}")
    write_timelines()
    for n, build in sorted(LEVELS.items()):
        base.write_json(f"level/levels/level{n:02d}.json", {"root": build().build()})


if __name__ == "__main__":
    main()
