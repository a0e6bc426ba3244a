/*
 * Checks what the main menu does while it starts, given different stored values: the entries it
 * creates, the loading panel, the open levels and modes, the customisation screens and the buttons
 * of past purchases. Each test creates a MenuWorld, sets the keys it needs and only then calls
 * StartMenu, because the menu acts on them during its start. Tests with a table of cases create a
 * new world for each one, so no stored value carries over to the next.
 */
#include <gtest/gtest.h>

#include <climits>

#include "MenuWorld.h"
#include "platform/engine/Time.h"
#include "platform/media/Audio.h"
#include "platform/store/Store.h"
#include "state/Keys.h"

namespace {

std::string LevelPath(int level) {
  // Panel 1 holds levels 0 to 9, panel 2 holds 10 to 19 and panel 3 the rest, so level 12 gives
  // "Canvas/LevelPanel2/Level12". A level's lock is the object of the same path with "Lock" added.
  int panel = level < 10 ? 1 : level < 20 ? 2 : 3;
  return "Canvas/LevelPanel" + std::to_string(panel) + "/Level" + std::to_string(level);
}

}  // namespace

TEST(MenuStartTest, FreshInstallCreatesFourEntriesShowsLoadingThenMenu) {
  MenuWorld w(MenuWorld::Services::None);
  eng::Time::SetTimeScale(0);  // the menu start puts it back to 1
  w.StartMenu();

  // The whole list is compared, so an unexpected extra entry fails the test just as a missing one
  // does.
  std::vector<std::string> keys;
  // The scene's quality adjuster records the first-run resolution; everything else is the menu's.
  for (const auto& e : w.store().Entries())
    if (e.key != Keys::GotOriginals && e.key != Keys::OriginalResolutionWidth &&
        e.key != Keys::OriginalResolutionHeight)
      keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"ClothChange", "OpneLevels", "Score", "Volume"}));
  EXPECT_EQ(Keys::Volume.Get(), 1.0f);
  EXPECT_EQ(Keys::Score.Get(), 0);
  EXPECT_EQ(Keys::OpneLevels.Get(), 0);
  // 5 is the value that opens no customisation screen; the menu also writes it back after a
  // hand-off.
  EXPECT_EQ(Keys::ClothChange.Get(), 5);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_EQ(w.menu().audioBG->volume, 1.0f);

  EXPECT_TRUE(w.Shown("Canvas/Loading"));
  EXPECT_FALSE(w.Shown("Canvas/MainPanel"));
  w.Wait(2.0);
  // The start-up slider fills at 0.3 per second.
  EXPECT_NEAR(w.menu().loadingSlider->value(), 0.6f, 0.05f);
  EXPECT_FALSE(w.Shown("Canvas/MainPanel"));
  // This makes 4.1 seconds in all. At 0.3 per second the slider is full after about 3.3, so the
  // loading panel has had time to give way.
  w.Wait(2.1);
  EXPECT_FALSE(w.Shown("Canvas/Loading"));
  EXPECT_TRUE(w.Shown("Canvas/MainPanel"));
  w.Wait(3.0);
  EXPECT_FALSE(w.menu().StartingLoadingPanelFlag);

  // Level 0 is open; 1 to 27 stay behind their locks; modes 2 and 3 are off.
  EXPECT_TRUE(w.Obj(LevelPath(0))->activeSelf());
  // activeSelf reads the object's own switch, so the buttons can be checked while the panel around
  // them is hidden.
  for (int i = 1; i < 28; ++i) {
    EXPECT_FALSE(w.Obj(LevelPath(i))->activeSelf()) << i;
    EXPECT_TRUE(w.Obj(LevelPath(i) + "Lock")->activeSelf()) << i;
  }
  EXPECT_FALSE(w.Interactable("Canvas/ModePanel/Mode2Btn"));
  EXPECT_FALSE(w.Interactable("Canvas/ModePanel/Mode3Btn"));
  EXPECT_TRUE(w.log().Contains("0OpenLevels"));
}

TEST(MenuStartTest, MainMenuEventIsLoggedAndStoredVolumeIsKept) {
  // The one world in these tests that has the advertising and analytics services, as an event line
  // is expected in the log.
  MenuWorld w;
  // A stored 0 is a real setting. A start that took zero for a missing entry would turn the sound
  // back on at 1.
  Keys::Volume.Set(0.0f);
  w.StartMenu();
  EXPECT_TRUE(w.log().Contains("PM => mainmenu"));
  EXPECT_EQ(Keys::Volume.Get(), 0.0f);
  EXPECT_EQ(w.menu().audioData->volume, 0.0f);
  EXPECT_EQ(w.menu().audioBG->volume, 0.0f);
}

TEST(MenuStartTest, OpenLevelsDecideLevelButtonsAndModes) {
  // The values sit on both sides of each limit: 9 and 10 for mode 2, 19 and 20 for mode 3. Level
  // 27 is the last button, so 35 and INT_MAX open no more than 27 does. INT_MAX also leaves no
  // room for adding one to the stored value without overflow.
  struct Case {
    int opne;
    int lastOpen;  // highest level button opened
    bool mode2, mode3;
  } cases[] = {
      {0, 0, false, false},   {9, 9, false, false},   {10, 10, true, false}, {19, 19, true, false},
      {20, 20, true, true},   {27, 27, true, true},   {35, 27, true, true},  {INT_MAX, 27, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opne);
    MenuWorld w(MenuWorld::Services::None);
    Keys::OpneLevels.Set(c.opne);
    w.StartMenu();
    for (int i = 1; i < 28; ++i) {
      // With 9 stored, levels 1 to 9 are open and 10 to 27 locked. Button and lock are opposites,
      // so exactly one of the two is active.
      bool open = i <= c.lastOpen;
      EXPECT_EQ(w.Obj(LevelPath(i))->activeSelf(), open) << i;
      EXPECT_EQ(w.Obj(LevelPath(i) + "Lock")->activeSelf(), !open) << i;
    }
    EXPECT_EQ(w.Interactable("Canvas/ModePanel/Mode2Btn"), c.mode2);
    EXPECT_EQ(w.Interactable("Canvas/ModePanel/Mode3Btn"), c.mode3);
    EXPECT_TRUE(w.log().Contains(std::to_string(c.opne) + "OpenLevels"));
    EXPECT_EQ(Keys::OpneLevels.Get(), c.opne);  // the menu never rewrites it
  }
}

TEST(MenuStartTest, ClothChangeHandOffOpensTheCustomisationScreen) {
  // 0 and 2 lead to the female screen, 3 and 4 to the male one. 7 and -1 also end on the male
  // screen, but no model has such a number, so all five stay hidden.
  struct Case {
    int clothChange;
    const char* screen;
    int shownModel;  // -1: none
  } cases[] = {
      {0, "Canvas/FemaleScreen", 0}, {2, "Canvas/FemaleScreen", 2}, {3, "Canvas/MaleScreen", 3},
      {4, "Canvas/MaleScreen", 4},   {7, "Canvas/MaleScreen", -1},  {-1, "Canvas/MaleScreen", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clothChange);
    MenuWorld w(MenuWorld::Services::None);
    Keys::ClothChange.Set(c.clothChange);
    w.StartMenu();
    EXPECT_TRUE(w.Shown(c.screen));
    for (int p = 0; p < 5; ++p)
      EXPECT_EQ(w.Obj("Characters/Player" + std::to_string(p))->activeSelf(), p == c.shownModel) << p;
    // The stored value is used up by the start, so the next start does not open the screen again.
    // The number itself lives on in currentPlayer.
    EXPECT_EQ(Keys::ClothChange.Get(), 5);
    EXPECT_EQ(w.menu().currentPlayer, c.clothChange);
    // Longer than the 4.1 seconds a normal start needs to reach the main panel, so a loading
    // sequence still running behind the screen would show itself here.
    w.Wait(5.0);
    EXPECT_FALSE(w.Shown("Canvas/MainPanel"));
    EXPECT_FALSE(w.Shown("Canvas/Loading"));
  }
}

TEST(MenuStartTest, CustomisationScreenBackReturnsToTheLevelOrStaysInTheMenuWithoutOne) {
  struct Case {
    int clothChange;
    const char* screen;
    bool levelStarted;
  } cases[] = {{1, "Canvas/FemaleScreen", true}, {4, "Canvas/MaleScreen", true},
               {1, "Canvas/FemaleScreen", false}, {4, "Canvas/MaleScreen", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + (c.levelStarted ? " after a level" : " on a fresh install"));
    MenuWorld w(MenuWorld::Services::None);
    // Otherwise the entry is left out altogether: a fresh install has no current level, which is
    // not the same as level 0.
    if (c.levelStarted) Keys::CurrentLevel.Set(3);
    Keys::ClothChange.Set(c.clothChange);
    w.StartMenu();
    // A locked item browsed first offers its buy and watch-advert buttons.
    std::string picker = std::string(c.screen) + "/Picker" + std::to_string(c.clothChange);
    // The buy and watch buttons sit under Canvas/ItemButtons, outside the screen's own object, so
    // hiding the screen alone would leave them visible.
    w.Press(picker + "/Hair/Item2");
    ASSERT_TRUE(w.Shown("Canvas/ItemButtons/BuyHairBtn"));
    w.Press(std::string(c.screen) + "/BackBtn");
    // A scene change takes effect at the end of a frame, so the active scene is right only after a
    // step.
    w.engine.Step(0.1);
    if (c.levelStarted) {
      EXPECT_EQ(w.activeScene(), "Gameplay");
      // Coming back from the customisation screen must not change which level is played.
      EXPECT_EQ(Keys::CurrentLevel.Get(), 3);
    } else {
      // Nothing to return to: the gameplay scene would come up empty.
      EXPECT_EQ(w.activeScene(), "MainMenu");
      EXPECT_FALSE(w.Shown(c.screen));
      EXPECT_TRUE(w.Shown("Canvas/CharacterSelect"));
      EXPECT_FALSE(Keys::CurrentLevel.Has());
      // The shared buttons leave with the screen, not to buy from the character choice.
      EXPECT_FALSE(w.Shown("Canvas/ItemButtons/BuyHairBtn"));
      EXPECT_FALSE(w.Shown("Canvas/ItemButtons/WatchHairBtn"));
    }
  }
}

TEST(MenuStartTest, ButtonsOfPurchasesAlreadyMadeStayVisibleButDisabled) {
  const char* buttons[] = {"Canvas/MainPanel/RemoveAdsBtn", "Canvas/LevelOfferPopup/UnlockAllLevelsBtn",
                           "Canvas/CharacterSelect/UnlockAllBtn", "Canvas/CharacterSelect/UnlockFemaleBtn",
                           "Canvas/CharacterSelect/UnlockMaleBtn", "Canvas/PetScreen/UnlockAllPetsBtn"};
  // Each case sets a single key and checks all six buttons, so a key that disables too much fails
  // as well. CustomPurchase covers both the female and the male characters and therefore disables
  // three buttons, 2, 3 and 4.
  struct Case {
    const Keys::IntKey* key;
    int value;
    std::vector<int> disabled;  // indices into `buttons`
  } cases[] = {
      {&Keys::RemoveAds, 1, {0}},
      {&Keys::RemoveAds, 2, {}},  // only exactly 1 counts
      {&Keys::LevelsPurchase, 1, {1}},
      {&Keys::CustomPurchase, 1, {2, 3, 4}},
      {&Keys::CustomFemalePurchase, 1, {3}},
      {&Keys::CustomMalePurchase, 1, {4}},
      {&Keys::BuyAllPet, 1, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key->name + "=" + std::to_string(c.value));
    MenuWorld w(MenuWorld::Services::None);
    c.key->Set(c.value);
    w.StartMenu();
    for (int b = 0; b < 6; ++b) {
      bool disabled = std::find(c.disabled.begin(), c.disabled.end(), b) != c.disabled.end();
      EXPECT_EQ(w.Interactable(buttons[b]), !disabled) << buttons[b];
      EXPECT_TRUE(w.Obj(buttons[b])->activeSelf()) << buttons[b];
    }
  }
}
