/*
 * Walks through the menu as a player would: from the main panel over mode and level choice into
 * gameplay, then through settings, links, exit and the coin panel. The tests press buttons by
 * path, step game time past the short loading panels, and read the outcome from visible panels,
 * stored keys, advert request counts and the log. Keys that decide what is open are set before
 * OpenMainMenu, since the menu applies them as it starts.
 */
#include <gtest/gtest.h>

#include "MenuWorld.h"
#include "platform/device/Device.h"
#include "platform/media/Audio.h"
#include "state/Keys.h"

namespace {

// Position of the first log line containing `fragment`, or -1.
long LinePos(const eng::Logger& log, std::string_view fragment) {
  long i = 0;
  for (const eng::LogLine& line : log.lines()) {
    if (line.text.find(fragment) != std::string::npos) return i;
    ++i;
  }
  return -1;
}

}  // namespace

TEST(ModeSelectionTest, PlayShowsTheShortLoadingThenTheModes) {
  MenuWorld w;
  w.OpenMainMenu();
  w.Press("Canvas/MainPanel/PlayBtn");
  EXPECT_FALSE(w.Shown("Canvas/MainPanel"));
  EXPECT_TRUE(w.Shown("Canvas/DemoLoading"));
  EXPECT_TRUE(w.log().Contains("PM => modeselection"));
  // 1.9 and then 0.2 seconds put the change of panels between 1.9 and 2.1 seconds after the press.
  w.Wait(1.9);
  EXPECT_FALSE(w.Shown("Canvas/ModePanel"));
  w.Wait(0.2);
  EXPECT_FALSE(w.Shown("Canvas/DemoLoading"));
  EXPECT_TRUE(w.Shown("Canvas/ModePanel"));
  EXPECT_GE(w.menu().audioData->playCount(), 1);

  w.Press("Canvas/ModePanel/BackBtn");
  EXPECT_TRUE(w.Shown("Canvas/MainPanel"));
  EXPECT_FALSE(w.Shown("Canvas/ModePanel"));
}

TEST(ModeSelectionTest, EachModeOpensItsLevelPanelWithOfferAdvertAndEvent) {
  // The stored level is just high enough to enable the mode: 10 for mode 2, 20 for mode 3. Modes 1
  // and 2 ask for the advert before they log the event, mode 3 does it the other way round.
  struct Case {
    int mode;
    int opne;
    bool levelsPurchased;
    bool eventBeforeAdvert;
  } cases[] = {
      {1, 0, false, false}, {1, 0, true, false}, {2, 10, false, false}, {3, 20, false, true}, {3, 20, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.levelsPurchased ? " purchased" : ""));
    MenuWorld w;
    Keys::OpneLevels.Set(c.opne);
    if (c.levelsPurchased) Keys::LevelsPurchase.Set(1);
    Keys::Score.Set(345);
    w.OpenMainMenu();
    w.Press("Canvas/MainPanel/PlayBtn");
    w.Wait(2.1);
    // Drops the lines of the menu start and the Play press, so the positions found below belong to
    // this mode press.
    w.log().Clear();
    std::string mode = std::to_string(c.mode);
    w.Press("Canvas/ModePanel/Mode" + mode + "Btn");

    EXPECT_EQ(w.Shown("Canvas/LevelOfferPopup"), !c.levelsPurchased);
    EXPECT_FALSE(w.Shown("Canvas/ModePanel"));
    EXPECT_TRUE(w.Shown("Canvas/DemoLoading"));
    // The log was cleared but this count was not, so 1 also shows that the menu start and Play
    // asked for no interstitial.
    EXPECT_EQ(w.ads()->RequestCount(AdRequestKind::Interstitial), 1);
    long event = LinePos(w.log(), "PM => levelselection");
    long advert = LinePos(w.log(), "No ads available.");
    // Both lines must be found first: a missing one gives -1, which would pass as the earlier of
    // the two.
    ASSERT_GE(event, 0);
    ASSERT_GE(advert, 0);
    EXPECT_EQ(event < advert, c.eventBeforeAdvert);

    w.Wait(2.1);
    for (int p = 1; p <= 3; ++p)
      EXPECT_EQ(w.Shown("Canvas/LevelPanel" + std::to_string(p)), p == c.mode) << p;
    EXPECT_EQ(w.TextOf("Canvas/LevelPanel" + mode + "/Coins/Text"), "345");

    // The offer covers the panel until it is closed.
    if (!c.levelsPurchased) {
      // TryPress hands back the reason of the refusal, where Press would fail the test. Once the
      // offer is closed, the same button takes the press.
      EXPECT_EQ(w.TryPress("Canvas/LevelPanel" + mode + "/BackBtn").reason, "covered");
      w.Press("Canvas/LevelOfferPopup/CloseBtn");
    }
    w.Press("Canvas/LevelPanel" + mode + "/BackBtn");
    EXPECT_TRUE(w.Shown("Canvas/ModePanel"));
    EXPECT_FALSE(w.Shown("Canvas/LevelPanel" + mode));
  }
}

TEST(ModeSelectionTest, DisabledModeButtonsDoNotReact) {
  MenuWorld w;
  // One below the 10 that enables mode 2.
  Keys::OpneLevels.Set(9);
  w.OpenMainMenu();
  w.Press("Canvas/MainPanel/PlayBtn");
  w.Wait(2.1);
  EXPECT_EQ(w.TryPress("Canvas/ModePanel/Mode2Btn").reason, "not interactable");
  EXPECT_EQ(w.TryPress("Canvas/ModePanel/Mode3Btn").reason, "not interactable");
  EXPECT_EQ(w.ads()->RequestCount(AdRequestKind::Interstitial), 0);
  EXPECT_TRUE(w.Shown("Canvas/ModePanel"));
}

TEST(LevelStartTest, StartWritesTheLevelAsksForAnAdvertAndLoadsGameplayWithProgress) {
  MenuWorld w;
  w.OpenMainMenu();
  // A locked level cannot be pressed; the menu itself does not check.
  w.menu().BtnStartLevel(4);
  EXPECT_EQ(Keys::CurrentLevel.Get(), 4);
  EXPECT_EQ(w.ads()->RequestCount(AdRequestKind::Interstitial), 1);
  EXPECT_TRUE(w.Shown("Canvas/Loading"));

  // The slider goes away with the menu scene, so it is held through a Ref and tested before each
  // reading.
  eng::Ref<eng::Slider> slider = w.menu().loadingSlider;
  std::vector<float> progress;
  // At most 60 frames of 1/30 second, or 2 seconds; a load that never finishes fails the check
  // below instead of looping forever.
  for (int frame = 0; frame < 60 && w.activeScene() != "Gameplay"; ++frame) {
    if (slider) progress.push_back(slider->value());
    w.engine.Step(1.0 / 30.0);
  }
  EXPECT_EQ(w.activeScene(), "Gameplay");
  EXPECT_EQ(w.gameplayLoads, 1);
  // With fewer readings the sorted check would say little, as one value is always in order.
  ASSERT_GE(progress.size(), 3u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // A value strictly between 0 and 1 rules out a bar that jumps from empty to full.
  EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](float p) { return p > 0 && p < 1; }));
  EXPECT_EQ(MainMenuUI::instance.get(), nullptr);
  // The advertising services survive the load.
  EXPECT_NE(AdsManager::Instance(), nullptr);
}

TEST(LevelStartTest, OpenLevelButtonStartsItsLevel) {
  MenuWorld w;
  // Mode 2 is enabled from 10 on, and 12 makes Level12 the last open button of its panel. Level13
  // is inactive, so the press is refused for that reason and not for its interactable flag.
  Keys::OpneLevels.Set(12);
  w.OpenMainMenu();
  w.Press("Canvas/MainPanel/PlayBtn");
  w.Wait(2.1);
  w.Press("Canvas/ModePanel/Mode2Btn");
  w.Wait(2.1);
  w.Press("Canvas/LevelOfferPopup/CloseBtn");
  EXPECT_EQ(w.TryPress("Canvas/LevelPanel2/Level13").reason, "object inactive");
  w.Press("Canvas/LevelPanel2/Level12");
  EXPECT_EQ(Keys::CurrentLevel.Get(), 12);
  EXPECT_TRUE(w.RunUntil([&] { return w.activeScene() == "Gameplay"; }, 3.0));
}

TEST(MenuSettingsTest, VolumeLinksAndPanels) {
  MenuWorld w;
  // The identifier contains a space, so the store link below has to show it as %20. The lambda
  // changes this one field and leaves the rest of the profile at its defaults.
  eng::Device::Current().ApplyProfile([] {
    eng::DeviceProfile p;
    p.identifier = "com.example.life sim";
    return p;
  }());
  w.OpenMainMenu();

  w.Press("Canvas/MainPanel/SettingsBtn");
  EXPECT_TRUE(w.Shown("Canvas/SettingsPanel"));
  w.Press("Canvas/SettingsPanel/SoundOffBtn");
  EXPECT_EQ(Keys::Volume.Get(), 0.0f);
  EXPECT_EQ(w.menu().audioBG->volume, 0.0f);
  EXPECT_FALSE(w.menu().audioBG->isAudible());
  w.Press("Canvas/SettingsPanel/SoundOnBtn");
  EXPECT_EQ(Keys::Volume.Get(), 1.0f);
  EXPECT_EQ(w.menu().audioData->volume, 1.0f);
  w.Press("Canvas/SettingsPanel/CloseBtn");
  EXPECT_FALSE(w.Shown("Canvas/SettingsPanel"));

  w.Press("Canvas/MainPanel/RateUsBtn");
  w.Press("Canvas/MainPanel/MoreGamesBtn");
  w.Press("Canvas/MainPanel/PolicyBtn");
  const auto& urls = eng::Device::Current().openedUrls();
  // Stops the test here if a link is missing, because the lines below index all three.
  ASSERT_EQ(urls.size(), 3u);
  EXPECT_EQ(urls[0], "https://play.google.com/store/apps/details?id=com.example.life%20sim");
  EXPECT_EQ(urls[1], "https://play.google.com/store/apps/developer?id=LifeSim%20Studio");
  EXPECT_EQ(urls[2], "https://lifesim.example.com/privacy");
  // The menu's links do not go through the ads manager.
  EXPECT_EQ(w.ads()->RequestCount(AdRequestKind::RateUs), 0);

  w.Press("Canvas/MainPanel/ExitBtn");
  EXPECT_TRUE(w.Shown("Canvas/ExitPanel"));
  EXPECT_FALSE(w.Shown("Canvas/MainPanel"));
  w.Press("Canvas/ExitPanel/NoBtn");
  EXPECT_TRUE(w.Shown("Canvas/MainPanel"));
  // The first round answered No and had to bring the main panel back, or this press would be
  // refused.
  w.Press("Canvas/MainPanel/ExitBtn");
  w.Press("Canvas/ExitPanel/YesBtn");
  // Quitting is only a request to the engine, so the test is still running and can read it.
  EXPECT_TRUE(w.engine.quitRequested());
}

TEST(MenuSettingsTest, CoinPanelHidesTheShopScreensAndButtons) {
  MenuWorld w;
  w.OpenMainMenu();
  w.Press("Canvas/MainPanel/CustomizeBtn");
  w.Press("Canvas/CharacterSelect/Female1Btn");
  w.Press("Canvas/FemaleScreen/Picker1/Hair/Item2");
  EXPECT_TRUE(w.Shown("Canvas/ItemButtons/BuyHairBtn"));
  // Called directly while a shop screen and its item buttons are open, so the panel has something
  // to hide.
  w.menu().OpenCoinBuyPack();
  EXPECT_TRUE(w.Shown("Canvas/CoinPanel"));
  // The list mixes objects that were just visible with others, such as the male screen, that must
  // not appear either.
  for (const char* hidden : {"Canvas/MainPanel", "Canvas/FemaleScreen", "Canvas/MaleScreen", "Canvas/PetColorScreen",
                             "Canvas/ItemButtons/BuyHairBtn", "Canvas/ItemButtons/WatchHairBtn"})
    EXPECT_FALSE(w.Shown(hidden)) << hidden;
  // Closing leads to the main panel, not back to the shop screen that was open before.
  w.Press("Canvas/CoinPanel/CloseBtn");
  EXPECT_TRUE(w.Shown("Canvas/MainPanel"));
  EXPECT_FALSE(w.Shown("Canvas/CoinPanel"));
}
