#!/usr/bin/env python3
"""Writes the main menu scene (assets/scenes/mainmenu.json) and its assets under assets/menu/.

Run through `make content` after changing the layout below; the output is committed.

Layout: "Managers" carries MainMenuUI, the reward box, the purchase and reward handlers and the
catalogue loader; "Characters" and "Pets" hold the 3D preview models; everything a finger presses is
under "Canvas" (e.g. "Canvas/MainPanel/PlayBtn", "Canvas/FemaleScreen/Picker0/Hair/Item3").
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import STORY_LEVELS, solid_png as png, write, write_json, written  # noqa: E402
import ui_layout as ui  # noqa: E402  (screen layout shared with the gameplay scene's generator)

CHARACTERS = 5
FEMALE = 3
ITEMS = 6  # looks per kind and character: item 0 (free) and items 1 to 5 for sale
LEVELS = STORY_LEVELS  # one level button for each
KINDS = ["hair", "eye", "cloth"]
KIND_TITLES = ["Hair", "Eye", "Cloth"]
PRICES = {"hair": [200, 300, 500, 800, 1200], "eye": [100, 200, 400, 600, 1000], "cloth": [200, 300, 500, 800, 1500]}
# Material slots of each preview renderer: hair colour, eye texture, outfit texture; the fourth is skin.
PREVIEW_SLOTS = [(3, 2, 0), (1, 0, 3), (2, 1, 3), (3, 1, 0), (1, 0, 3)]
PETS = 3
PET_COLOURS = 3
FEMALE_HAIR = ["#4a2c17", "#e8c872", "#b23a1c", "#111111", "#c76b98", "#5d8ad6"]
MALE_HAIR = ["#2b1a0e", "#7a5230", "#d9b25f", "#0d0d0d", "#8c8c8c", "#3f7f3f"]
REWARDS = [("Coins", 100), ("Gems", 5), ("Coins", 200), ("Gems", 10), ("Coins", 300), ("Coins", 500)]
REWARD_COOLDOWN_MINUTES = 240
DAILY_REWARDS = [100, 200, 300, 400, 500, 750, 1000]
TIMED_REWARDS = [50, 100, 150]
TIMED_COOLDOWN_SECONDS = 3600
COIN_PACKS = [("lifesim.coins_1000", 1000), ("lifesim.coins_5000", 5000), ("lifesim.coins_10000", 10000)]

def hue(i, n, base=0):
    """A distinct colour for variant i of n."""
    import colorsys
    r, g, b = colorsys.hsv_to_rgb(((i / max(n, 1)) + base) % 1.0, 0.6, 0.9)
    return (int(r * 255), int(g * 255), int(b * 255))


# ---- assets ----------------------------------------------------------------------------------------

def texture(rel, rgb):
    write(rel, png(rgb))
    return rel


female_eyes = [texture(f"menu/textures/eyes_female_{n}.png", hue(n, ITEMS, 0.55)) for n in range(ITEMS)]
male_eyes = [texture(f"menu/textures/eyes_male_{n}.png", hue(n, ITEMS, 0.05)) for n in range(ITEMS)]
cloth = [[texture(f"menu/textures/cloth_p{c}_{n}.png", hue(n, ITEMS, c / CHARACTERS)) for n in range(ITEMS)]
         for c in range(CHARACTERS)]
pet_textures = [[texture(f"menu/textures/pet{p}_{k}.png", hue(k, PET_COLOURS, p / PETS)) for k in range(PET_COLOURS)]
                for p in range(PETS)]

# The characters' shared materials, as levels use them: hair (coloured), eyes and outfit (textured).
player_materials = []
for c in range(CHARACTERS):
    hair_colours = FEMALE_HAIR if c < FEMALE else MALE_HAIR
    eyes = female_eyes if c < FEMALE else male_eyes
    mats = [f"menu/materials/player{c}_hair.json", f"menu/materials/player{c}_eyes.json",
            f"menu/materials/player{c}_cloth.json"]
    write_json(mats[0], {"type": "Material", "color": hair_colours[0]})
    write_json(mats[1], {"type": "Material", "mainTexture": eyes[0]})
    write_json(mats[2], {"type": "Material", "mainTexture": cloth[c][0]})
    player_materials.append(mats)
skin = "menu/materials/skin.json"
write_json(skin, {"type": "Material", "color": "#e0b89a"})
pet_materials = []
for p in range(PETS):
    rel = f"menu/materials/pet{p}.json"
    write_json(rel, {"type": "Material", "mainTexture": pet_textures[p][0]})
    pet_materials.append(rel)

coin_icon = texture("menu/textures/icon_coin.png", (240, 190, 40))
gem_icon = texture("menu/textures/icon_gem.png", (60, 200, 230))
write_json("menu/sprites/coin.json", {"type": "Sprite", "texture": coin_icon})
write_json("menu/sprites/gem.json", {"type": "Sprite", "texture": gem_icon})
write_json("menu/audio/click.json", {"type": "AudioClip", "length": 0.15})
write_json("menu/audio/menu_music.json", {"type": "AudioClip", "length": 95.0})

# ---- scene helpers ---------------------------------------------------------------------------------

MENU = "Managers"


def obj(name, components=None, children=None, active=True, **extra):
    o = {"name": name}
    if not active:
        o["active"] = False
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    o.update(extra)
    return o


def call(method, arg=None, target=MENU, component="MainMenuUI"):
    c = {"target": target, "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def set_active(target, value):
    return {"target": target, "component": "GameObject", "method": "SetActive", "arg": value}


def text(name, value, active=True):
    return obj(name, [{"type": "Text", "text": value}], active=active)


def button(name, calls=None, label=None, active=True, extra=None, interactable=True, children=None):
    comp = {"type": "Button", "onClick": calls or []}
    if not interactable:
        comp["interactable"] = False
    kids = [text("Label", label)] if label is not None else []
    kids += children or []
    return obj(name, [comp] + (extra or []), kids, active=active)


def iap_button(name, product, label, price_text=True, active=True, restore=False):
    kids = [text("Label", label)]
    comps = [{"type": "IAPButton", "productId": product}]
    if restore:
        comps[0]["buttonType"] = "Restore"
    if price_text:
        kids.append(text("Price", ""))
        comps[0]["priceText"] = "./Price"
    return obj(name, [{"type": "Button", "onClick": []}] + comps, kids, active=active)


score_texts = {}


def coins_box(field, path):
    score_texts[field] = path + "/Coins/Text"
    return obj("Coins", children=[text("Text", "0")])


# ---- the canvas ------------------------------------------------------------------------------------

canvas = []

canvas.append(obj("Loading", [{"type": "Image"}], [
    text("Title", "Loading..."),
    obj("Slider", [{"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0, "interactable": False}]),
], active=False))
canvas.append(obj("DemoLoading", [{"type": "Image"}], [text("Title", "Loading...")], active=False))

main_panel = obj("MainPanel", [{"type": "Image"}], [
    button("PlayBtn", [call("BtnPlay")], "PLAY"),
    button("CustomizeBtn", [call("BtnCustomPlayerSelection")], "CUSTOMIZE"),
    button("SettingsBtn", [call("BtnSetting")], "SETTINGS"),
    button("CoinsBtn", [call("OpenCoinBuyPack")], "COINS"),
    button("WatchAndWinBtn", [call("BtnWatchAndwinPanelOpen")], "WATCH & WIN"),
    button("DailyRewardBtn", [call("BtnDailyReward")], "DAILY REWARD"),
    button("TimedRewardBtn", [set_active("Canvas/TimedRewardCanvas", True)], "FREE GIFTS"),
    button("RateUsBtn", [call("BtnRateUs")], "RATE US"),
    button("MoreGamesBtn", [call("BtnMoreGame")], "MORE GAMES"),
    button("PolicyBtn", [call("BtnPolicy")], "PRIVACY"),
    iap_button("RemoveAdsBtn", "lifesim.remove_ads", "REMOVE ADS"),
    button("UnlockEverythingBtn", [call("showUnlockEverthing")], "UNLOCK ALL"),
    button("ExitBtn", [call("BtnBackFromManue")], "EXIT"),
    # A scrolling strip that holds the in-house tile only while it has a game to show.
    obj("MoreGamesList", [{"type": "ScrollRect", "content": "./Viewport/Content", "vertical": False}], [
        obj("Viewport", children=[obj("Content", children=[{"prefab": "crosspromo/list_tile.json"}])])]),
    coins_box("ScoreText4", "Canvas/MainPanel"),
], active=False)
canvas.append(main_panel)

canvas.append(obj("ModePanel", [{"type": "Image"}], [
    button("Mode1Btn", [call("BtnModeSellection1")], "MODE 1"),
    button("Mode2Btn", [call("BtnModeSellection2")], "MODE 2"),
    button("Mode3Btn", [call("BtnModeSellection3")], "MODE 3"),
    button("BackBtn", [call("BtnCloseModeSetting")], "BACK"),
], active=False))

# Levels 0-9 in mode 1, 10-19 in mode 2, 20-27 in mode 3. A locked level's button is hidden behind its
# lock overlay; level 0 has no lock.
MODE_LEVELS = [range(0, 10), range(10, 20), range(20, LEVELS)]
level_paths = [None] * LEVELS
lock_paths = [None] * LEVELS
for m, levels in enumerate(MODE_LEVELS, start=1):
    panel = f"LevelPanel{m}"
    kids = []
    for i in levels:
        kids.append(button(f"Level{i}", [call("BtnStartLevel", i)], f"LEVEL {i + 1}", active=(i == 0)))
        level_paths[i] = f"Canvas/{panel}/Level{i}"
        if i > 0:
            kids.append(obj(f"Level{i}Lock", [{"type": "Image"}]))
            lock_paths[i] = f"Canvas/{panel}/Level{i}Lock"
    kids.append(button("BackBtn", [call("BtnBackFromLevel")], "BACK"))
    kids.append(coins_box(f"ScoreText{m}", f"Canvas/{panel}"))
    canvas.append(obj(panel, [{"type": "Image"}], kids, active=False))

canvas.append(obj("LevelOfferPopup", [{"type": "Image"}], [
    text("Title", "Unlock every level"),
    iap_button("UnlockAllLevelsBtn", "lifesim.unlock_all_levels", "UNLOCK ALL LEVELS"),
    obj("UnlockAllLevelsBadge", [{"type": "Image"}]),
    button("CloseBtn", [call("BtnCloseLevelPurchansePopUp")], "X"),
], active=False))

canvas.append(obj("SettingsPanel", [{"type": "Image"}], [
    button("SoundOnBtn", [call("VloumeOn")], "SOUND ON"),
    button("SoundOffBtn", [call("VolumeOff")], "SOUND OFF"),
    button("PolicyBtn", [call("BtnPolicy")], "PRIVACY POLICY"),
    iap_button("RestoreBtn", "", "RESTORE PURCHASES", price_text=False, restore=True),
    # The system's rate and update dialogs, through the run's PopupView.
    button("RateGameBtn", [call("OnRatePopUp", target="Canvas/SettingsPanel/RateGameBtn", component="PopupRequest")],
           "RATE THE GAME", extra=[{"type": "PopupRequest"}]),
    button("UpdateBtn", [call("OnUpdatePopUp", target="Canvas/SettingsPanel/UpdateBtn", component="PopupRequest")],
           "CHECK FOR UPDATES", extra=[{"type": "PopupRequest"}]),
    button("CloseBtn", [call("BtnCloseSettingPanel")], "X"),
], active=False))

canvas.append(obj("ExitPanel", [{"type": "Image"}], [
    text("Title", "Leave the game?"),
    button("YesBtn", [call("BtnExitGame")], "YES"),
    button("NoBtn", [call("BtnDontWanaExit")], "NO"),
], active=False))

canvas.append(obj("CoinPanel", [{"type": "Image"}], [
    *[iap_button(f"Pack{amount}Btn", product, f"{amount} COINS") for product, amount in COIN_PACKS],
    button("CloseBtn", [call("CloseCoinPackPanel")], "X"),
    coins_box("ScoreText5", "Canvas/CoinPanel"),
], active=False))

canvas.append(obj("UnlockEverythingOffer", [{"type": "Image"}], [
    text("Title", "Every level, every look, every pet, no ads"),
    iap_button("BuyBtn", "lifesim.unlock_everything", "UNLOCK EVERYTHING"),
    button("CloseBtn", [set_active("Canvas/UnlockEverythingOffer", False)], "X"),
], active=False))

# Opened from the character choice, which comes later in the canvas: its own canvas draws it on top.
canvas.append(obj("SettingOfferPopup", [{"type": "Image"}, {"type": "Canvas", "sortingOrder": 10}], [
    text("Title", "Unlock every look"),
    iap_button("BuyBtn", "lifesim.unlock_customization", "UNLOCK ALL LOOKS"),
    button("CloseBtn", [call("BtnCloseSettingPurchansePopUp")], "X"),
], active=False))

# Reward box: cards with frame, icon and amount; check marks; progress bar; badge; watch button.
reward_cards = [obj(f"Reward{k}", children=[
    obj("Frame", [{"type": "Image"}]), obj("Icon", [{"type": "Image"}]), text("Amount", "")]) for k in range(6)]
canvas.append(obj("WatchAndWinPanel", [{"type": "Image"}], [
    obj("Rewards", children=reward_cards),
    obj("CheckMarks", children=[obj(f"Check{k}", [{"type": "Image"}], active=False) for k in range(6)]),
    obj("ProgressBar", [{"type": "Image"}], [obj("Fill", [{"type": "Image", "fillAmount": 0}])]),
    obj("Badge", [{"type": "Image"}], [text("Text", "6")]),
    button("WatchBtn", [call("WatchAdButtonClick", target=f"{MENU}/RewardBox", component="RewardBox")], "WATCH"),
    text("WatchedText", "0/6"),
    obj("NoMoreRewards", [{"type": "Image"}], [text("Title", "Come back later for new rewards")], active=False),
    obj("CoinsFx", [{"type": "ParticleSystem", "playOnAwake": False, "loop": False, "duration": 1.0}]),
    obj("GemsFx", [{"type": "ParticleSystem", "playOnAwake": False, "loop": False, "duration": 1.0}]),
    obj("Coins", children=[text("Text", "0")]),
    button("CloseBtn", [call("CloseUI", target=f"{MENU}/RewardBox", component="RewardBox")], "X"),
], active=False))

canvas.append(obj("DailyRewardCanvas", [
    {"type": "Canvas", "sortingOrder": 10},
    {"type": "DailyRewardsPanel", "resetPrize": True,
     "rewards": [{"unit": "coins", "reward": r} for r in DAILY_REWARDS]},
], [
    text("Title", "Daily reward"),
    button("ClaimBtn", [call("ClaimPrize", target="Canvas/DailyRewardCanvas", component="DailyRewardsPanel")], "CLAIM"),
    button("CloseBtn", [set_active("Canvas/DailyRewardCanvas", False)], "X"),
], active=False))

canvas.append(obj("TimedRewardCanvas", [
    {"type": "Canvas", "sortingOrder": 10},
    {"type": "TimedRewardsPanel", "cooldownSeconds": TIMED_COOLDOWN_SECONDS,
     "rewards": [{"unit": "gifts", "reward": r} for r in TIMED_REWARDS]},
], [
    text("Title", "Free gifts"),
    *[button(f"Claim{i}Btn", [call("ClaimReward", i, target="Canvas/TimedRewardCanvas", component="TimedRewardsPanel")],
             f"GIFT {i + 1}") for i in range(len(TIMED_REWARDS))],
    button("CloseBtn", [set_active("Canvas/TimedRewardCanvas", False)], "X"),
], active=False))

# Character choice.
canvas.append(obj("CharacterSelect", [{"type": "Image"}], [
    *[button(f"Female{c}Btn", [call("btnPlayerSelecitonFemale", c)], f"GIRL {c + 1}") for c in range(FEMALE)],
    *[button(f"Male{c}Btn", [call("btnPlayerSelecitonMale", c)], f"BOY {c - FEMALE + 1}") for c in range(FEMALE, CHARACTERS)],
    button("PetsBtn", [call("btnPlayerSelecitonPet")], "PETS"),
    button("PetColorsBtn", [call("OpenPetColorPanel")], "PET COLOURS"),
    iap_button("UnlockAllBtn", "lifesim.unlock_customization", "UNLOCK ALL LOOKS"),
    obj("UnlockAllBadge", [{"type": "Image"}]),
    iap_button("UnlockFemaleBtn", "lifesim.unlock_female", "UNLOCK GIRLS"),
    iap_button("UnlockMaleBtn", "lifesim.unlock_male", "UNLOCK BOYS"),
    button("OffersBtn", [set_active("Canvas/SettingOfferPopup", True)], "OFFERS"),
    button("BackBtn", [call("btnBackfromCustomplayer1")], "BACK"),
    coins_box("ScoreText6", "Canvas/CharacterSelect"),
], active=False))

# The item pickers of each character, on the female or the male screen. Item n >= 1 carries its lock.
lock_markers = {(c, k): [] for c in range(CHARACTERS) for k in KINDS}
pickers = []


def picker(c, screen):
    kinds = []
    for kind, title, browse in zip(KINDS, KIND_TITLES,
                                   ["btnChangeHairColorTemp", "btnChangeEyeColorTemp", "btnChangeClothColorTemp"]):
        items = []
        for n in range(ITEMS):
            lock = [obj("Lock", [{"type": "Image"}])] if n > 0 else []
            label = "FREE" if n == 0 else str(PRICES[kind][n - 1])
            items.append(button(f"Item{n}", [call(browse, n)], label, children=lock))
            if n > 0:
                lock_markers[(c, kind)].append(f"Canvas/{screen}/Picker{c}/{title}/Item{n}/Lock")
        kinds.append(obj(title, children=items))
    pickers.append(f"Canvas/{screen}/Picker{c}")
    return obj(f"Picker{c}", children=ui.column(kinds, 0, 0, 1, 1), active=False)


for screen, chars, back in [("FemaleScreen", range(FEMALE), "btnBackfromCustomplayerfemale"),
                            ("MaleScreen", range(FEMALE, CHARACTERS), "btnBackfromCustomplayermale")]:
    canvas.append(obj(screen, [{"type": "Image"}], [
        *[picker(c, screen) for c in chars],
        # Back to the level the wardrobe came from; Done returns to the character choice.
        button("BackBtn", [call(back)], "BACK TO LEVEL"),
        button("DoneBtn", [call("BisableBuyButton"), set_active("Canvas/CharacterSelect", True),
                           set_active(f"Canvas/{screen}", False)], "DONE"),
    ], active=False))

# Buy and watch-advert buttons of the browsed item, shared by both screens, in the strip along the top that
# the panels leave free: the bottom one is where a banner (the taller in-house one too) would cover them.
canvas.append(ui.placed(obj("ItemButtons", children=ui.row([
    *[button(f"Buy{t}Btn", [call("BtnBuy", k)], "BUY", active=False) for k, t in enumerate(KIND_TITLES)],
    *[button(f"Watch{t}Btn", [call("BtnWatchAdsUnlock", k)], "WATCH AD", active=False) for k, t in enumerate(KIND_TITLES)],
    coins_box("ScoreText9", "Canvas/ItemButtons"),
], 0, 0, 1, 1)), ui.band(0, 0.9, 0.7, 0.99)))

hide_pet_buy = set_active("Canvas/PetBuyBtn", False)
canvas.append(obj("PetScreen", [{"type": "Image"}], [
    *[button(f"Pet{p}Btn", [call("BtnChosePet", p)], f"PET {p + 1}") for p in range(PETS)],
    button("NoPetBtn", [call("selectPet", 0)], "NO PET"),
    iap_button("UnlockAllPetsBtn", "lifesim.all_pets", "UNLOCK ALL PETS"),
    button("CloseBtn", [call("BtnClosePetPanel"), hide_pet_buy], "X"),
    button("BackBtn", [call("btnBackfromPetSelection"), hide_pet_buy], "MENU"),
    coins_box("ScoreText7", "Canvas/PetScreen"),
], active=False))
canvas.append(obj("PetColorScreen", [{"type": "Image"}], [
    *[button(f"Pet{p}Btn", [call("BtnChosePet", p)], f"PET {p + 1}") for p in range(PETS)],
    *[button(f"Color{k}Btn", [call("selectPetColor", k)], f"COLOUR {k + 1}") for k in range(PET_COLOURS)],
    button("BackBtn", [call("ClosePetColorPanel"), hide_pet_buy], "BACK"),
    coins_box("ScoreText8", "Canvas/PetColorScreen"),
], active=False))
# The pet buy button serves both pet screens; its label shows the price.
canvas.append(ui.placed(button("PetBuyBtn", [call("buyPet")], "5000", active=False), ui.band(0.72, 0.9, 0.98, 0.99)))

# ---- 3D previews -----------------------------------------------------------------------------------

characters = []
for c in range(CHARACTERS):
    hair_slot, eye_slot, cloth_slot = PREVIEW_SLOTS[c]
    slots = [skin] * 4
    slots[hair_slot], slots[eye_slot], slots[cloth_slot] = player_materials[c]
    characters.append(obj(f"Player{c}", children=[
        obj("Body", children=[obj("Mesh", [{"type": "SkinnedMeshRenderer", "sharedMaterials": slots}])])],
        active=False, position=[0, 0, 3]))
pets = [obj(f"Pet{p}", [{"type": "MeshRenderer", "sharedMaterials": [pet_materials[p]]}], active=False,
            position=[0, 0, 2]) for p in range(PETS)]

# ---- the controller --------------------------------------------------------------------------------

def kind_field(prefix, kind):
    return {"hair": f"p{prefix}hair", "eye": f"p{prefix}eye", "cloth": f"p{prefix}cloth"}[kind]


menu = {
    "type": "MainMenuUI",
    "audioData": f"{MENU}/ClickAudio",
    "audioBG": f"{MENU}/MusicAudio",
    **{field: path for field, path in score_texts.items()},
    "MainMenu": "Canvas/MainPanel",
    "loadingPanel": "Canvas/Loading",
    "loadingSlider": "Canvas/Loading/Slider",
    "DemoLoading": "Canvas/DemoLoading",
    "ModeSettingPabel": "Canvas/ModePanel",
    "Mode2": "Canvas/ModePanel/Mode2Btn",
    "Mode3": "Canvas/ModePanel/Mode3Btn",
    "levelPanel1": "Canvas/LevelPanel1",
    "levelPanel2": "Canvas/LevelPanel2",
    "levelPanel3": "Canvas/LevelPanel3",
    "Levels": level_paths,
    "locks": lock_paths,
    "levelPurchansPopPanel": "Canvas/LevelOfferPopup",
    "settingPurchansPopPanel": "Canvas/SettingOfferPopup",
    "UnlockAllLevel1": "Canvas/LevelOfferPopup/UnlockAllLevelsBtn",
    "UnlockAllLevel2": "Canvas/LevelOfferPopup/UnlockAllLevelsBadge",
    "UnlockAllCus1": "Canvas/CharacterSelect/UnlockAllBtn",
    "UnlockAllCus2": "Canvas/CharacterSelect/UnlockAllBadge",
    "unlockfemale": "Canvas/CharacterSelect/UnlockFemaleBtn",
    "unlockmale": "Canvas/CharacterSelect/UnlockMaleBtn",
    "unlockPet": "Canvas/PetScreen/UnlockAllPetsBtn",
    "Adds": "Canvas/MainPanel/RemoveAdsBtn",
    "UnlockEverythingPanel": "Canvas/UnlockEverythingOffer",
    "settingPanel": "Canvas/SettingsPanel",
    "ExitGamePanel": "Canvas/ExitPanel",
    "CoinPanel": "Canvas/CoinPanel",
    "WinWatchPanel": "Canvas/WatchAndWinPanel",
    "dailyRewardPanel": "Canvas/DailyRewardCanvas",
    "storeHost": "https://play.google.com",
    "developerStoreName": "LifeSim Studio",
    "privacyPolicyURL": "https://lifesim.example.com/privacy",
    "customPlayer": "Canvas/CharacterSelect",
    "customPlayerFemale": "Canvas/FemaleScreen",
    "customPlayerMale": "Canvas/MaleScreen",
    "PlayerAry": [f"Characters/Player{c}" for c in range(CHARACTERS)],
    "PlayerSelectionsubPanel": pickers,
    "pbutton": [f"Canvas/ItemButtons/Buy{t}Btn" for t in KIND_TITLES],
    "buyAdsBtn": [f"Canvas/ItemButtons/Watch{t}Btn" for t in KIND_TITLES],
    "femaleColor": FEMALE_HAIR,
    "maleColor": MALE_HAIR,
    "player0Eyes": female_eyes,
    "player3Eyes": male_eyes,
    "PetAry": [f"Pets/Pet{p}" for p in range(PETS)],
    "PetMAry": pet_materials,
    "PetBuyButton": "Canvas/PetBuyBtn",
    "customPetSelection": "Canvas/PetScreen",
    "PetchanegColorpanel": "Canvas/PetColorScreen",
}
for c in range(CHARACTERS):
    for kind in KINDS:
        menu[kind_field("", kind) + str(c)] = lock_markers[(c, kind)]
        menu[kind_field("", kind) + "P" + str(c)] = PRICES[kind]
    menu[f"PlayerM{c}"] = player_materials[c]
    menu[f"palyer{c}Cloth"] = cloth[c]
for p in range(PETS):
    menu[f"pet{p}texture"] = pet_textures[p]

reward_box = {
    "type": "RewardBox",
    "rewardBoxUICanvas": "Canvas/WatchAndWinPanel",
    "mainMenuUIPanel": "Canvas/MainPanel",
    "rewardsParent": "Canvas/WatchAndWinPanel/Rewards",
    "rewardsCheckMarksParent": "Canvas/WatchAndWinPanel/CheckMarks",
    "noMoreRewardsPanel": "Canvas/WatchAndWinPanel/NoMoreRewards",
    "progressBarFill": "Canvas/WatchAndWinPanel/ProgressBar/Fill",
    "remainingAdsBadge": "Canvas/WatchAndWinPanel/Badge",
    "watchAdButton": "Canvas/WatchAndWinPanel/WatchBtn",
    "watchedAdsText": "Canvas/WatchAndWinPanel/WatchedText",
    "coinsText": "Canvas/WatchAndWinPanel/Coins/Text",
    "coinsRewardFx": "Canvas/WatchAndWinPanel/CoinsFx",
    "gemssRewardFx": "Canvas/WatchAndWinPanel/GemsFx",
    "waitTimeToActivateRewards": REWARD_COOLDOWN_MINUTES,
    "userRewards": [{"RewardType": kind, "Icon": "menu/sprites/coin.json" if kind == "Coins" else "menu/sprites/gem.json",
                     "Amount": amount} for kind, amount in REWARDS],
}

managers = obj(MENU, [
    menu,
    {"type": "iapbuy"},
    {"type": "IAPCatalogLoader", "catalog": "catalog/products.json"},
    {"type": "DailyRewardClaimHandler", "MainUI": MENU},
    {"type": "TimedRewardClaimHandler"},
    # Back to the first-run resolution whatever steps the levels took; sets the quality tier too.
    {"type": "QualitySettingsAdjuster", "thisSceneType": "Mainmenu"},
], [
    obj("ClickAudio", [{"type": "AudioSource", "clip": "menu/audio/click.json", "playOnAwake": False}]),
    obj("MusicAudio", [{"type": "AudioSource", "clip": "menu/audio/menu_music.json", "loop": True, "playOnAwake": True}]),
    obj("RewardBox", [reward_box]),
])

scene = {"objects": [
    obj("Camera", [{"type": "Camera"}, {"type": "AudioListener"}], tag="MainCamera"),
    managers,
    obj("Characters", children=characters),
    obj("Pets", children=pets),
    obj("Canvas", [{"type": "Canvas"}, ui.scaler()], canvas),
]}
ui.lay_out(scene["objects"][-1])
write_json("scenes/mainmenu.json", scene)

# ---- product catalogue -----------------------------------------------------------------------------

def op(method, arg=None, component="MainMenuUI"):
    o = {"component": component, "method": method}
    if arg is not None:
        o["arg"] = arg
    return o


catalog = {"products": [
    {"id": "lifesim.unlock_everything", "type": "NonConsumable", "price": "$9.99", "title": "Unlock everything",
     "onPurchase": [op("unlockEverything", component="iapbuy"), op("showUnlockEverthing"), op("unlockAllLevels"),
                    op("unlockAddBtn"), op("BtnOpenAllCustomSetting"), op("buyAllPet")]},
    {"id": "lifesim.unlock_all_levels", "type": "NonConsumable", "price": "$2.99", "title": "Unlock all levels",
     "onPurchase": [op("unlockalllevels", component="iapbuy"), op("unlockAllLevels")]},
    {"id": "lifesim.unlock_customization", "type": "NonConsumable", "price": "$2.99", "title": "Unlock all looks",
     "onPurchase": [op("unlockcustomization", component="iapbuy"), op("BtnOpenAllCustomSetting")]},
    {"id": "lifesim.unlock_female", "type": "NonConsumable", "price": "$1.99", "title": "Unlock the girls' looks",
     "onPurchase": [op("BtnOpenAllFemaleCustomSetting")]},
    {"id": "lifesim.unlock_male", "type": "NonConsumable", "price": "$1.99", "title": "Unlock the boys' looks",
     "onPurchase": [op("BtnOpenAllMaleCustomSetting")]},
    {"id": "lifesim.all_pets", "type": "NonConsumable", "price": "$1.99", "title": "Unlock all pets",
     "onPurchase": [op("buyAllPet")]},
    {"id": "lifesim.remove_ads", "type": "NonConsumable", "price": "$3.99", "title": "Remove ads",
     "onPurchase": [op("unlockAddBtn"), op("RemoveAds", component="iapbuy")]},
    *[{"id": product, "type": "Consumable", "price": price, "title": f"{amount} coins",
       "onPurchase": [op("addCoins", amount, component="iapbuy")]}
      for (product, amount), price in zip(COIN_PACKS, ["$0.99", "$3.99", "$6.99"])],
]}
write_json("catalog/products.json", catalog)

print(f"wrote {len(written)} files")
