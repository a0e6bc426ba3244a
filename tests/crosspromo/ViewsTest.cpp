#include <gtest/gtest.h>

#include "ads/core/NativeAdsManager.h"
#include "crosspromo/InHouseManager.h"
#include "crosspromo/Views.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/media/Audio.h"
#include "platform/ui/Ui.h"
#include "tests/crosspromo/SlotWorld.h"

using crosspromo_test::SlotOptions;
using crosspromo_test::SlotWorld;

TEST(ViewsTest, TheInHouseInterstitialPausesTheGameAndRestoresItsTimeScale) {
  SlotWorld w;
  InHouseManager* slot = w.AddSlot({.kind = "InhouseAd", .imageType = "Render", .url = w.RenderCatalogueUrl(),
                                    .showAdOnStart = false,
                                    .windowComponents = R"(, {"type": "InhouseAd", "delay": 0.5})"});
  ASSERT_TRUE(w.Loaded(slot));
  auto* view = slot->PromoWindow->GetComponent<InhouseAd>();
  int enabled = 0, delayed = 0;
  view->OnEnableEvents.AddListener([&] { ++enabled; });
  view->DelayEvents.AddListener([&] { ++delayed; });
  eng::Time::SetTimeScale(0.5f);
  slot->ShowAd();
  ASSERT_TRUE(slot->IsShown());
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0);
  EXPECT_TRUE(eng::AudioListener::pause());
  EXPECT_EQ(w.host->hideNetworkBanners, 1);
  EXPECT_EQ(enabled, 1);
  // The delayed events count real time: the game is paused meanwhile.
  w.Run(0.4);
  EXPECT_EQ(delayed, 0);
  w.Run(0.2);
  EXPECT_EQ(delayed, 1);

  // Each rotation closes and reopens the window: the banner is asked for, then hidden again, and the
  // pause is taken again over the scale restored a moment before.
  w.Run(4.5);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0);
  EXPECT_EQ(w.host->showBanner, 1);
  EXPECT_EQ(w.host->hideNetworkBanners, 2);
  EXPECT_EQ(enabled, 2);

  slot->HideInhouseAd();
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.5f);
  EXPECT_FALSE(eng::AudioListener::pause());
  EXPECT_EQ(w.host->showBanner, 2);

  // A close button resumes through PauseApp(false).
  slot->ShowAd();
  view->PauseApp(false);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.5f);
  EXPECT_FALSE(eng::AudioListener::pause());

  // Closed while the advertising manager is being torn down (the end of a run): no banner is asked for.
  const int asked = w.host->showBanner;
  w.host->gameObject()->SetActive(false);
  slot->HideInhouseAd();
  EXPECT_EQ(w.host->showBanner, asked);
}

TEST(ViewsTest, TheInHouseAppOpenScreenShowsTheGamesOwnNameAndIcon) {
  SlotWorld w;
  auto* native = w.world.Create("Native")->AddComponent<NativeAdsManager>();
  InHouseManager* slot = w.AddSlot(
      {.kind = "AppOpen", .showAdOnStart = false,
       .windowComponents = R"(, {"type": "InHouseAppOpen", "AppIcon": "./Icon", "AppName": "./Title"})",
       // The screen's own elements, beside the slot's picture and texts.
       .windowChildren = R"(, {"name": "Icon", "components": [{"type": "RawImage"}]},
                              {"name": "Title", "components": [{"type": "Text"}]})"});
  auto* view = slot->PromoWindow->GetComponent<InHouseAppOpen>();
  eng::RawImage* icon = view->AppIcon.get();
  eng::Text* title = view->AppName.get();
  ASSERT_TRUE(w.Loaded(slot));
  slot->ShowAd();
  ASSERT_TRUE(slot->IsShown());
  EXPECT_EQ(title->text, "LifeSim");
  ASSERT_TRUE(icon->texture);
  EXPECT_EQ(icon->texture->width(), 64);
  EXPECT_NE(slot->AppName->text, "LifeSim");  // the slot's own text names the promoted game
  EXPECT_FALSE(native->CanShowBanner);
  EXPECT_EQ(w.host->hideNetworkBanners, 1);
  slot->HideInhouseAd();
  EXPECT_TRUE(native->CanShowBanner);
  EXPECT_EQ(w.host->showBanner, 1);
}

TEST(ViewsTest, TheSlotGroupSwitchesOnAfterSixSecondsOfRealTime) {
  SlotWorld w;
  eng::GameObject* group = w.world.Create("InHouse");
  group->SetActive(false);
  auto* controller = w.world.Create("Controller")->AddComponent<InHouseAdsController>();
  controller->InHouse = group;
  EXPECT_EQ(InHouseAdsController::Instance(), controller);
  eng::Time::SetTimeScale(0);
  w.Run(5.9);
  EXPECT_FALSE(group->activeSelf());
  w.Run(0.2);
  EXPECT_TRUE(group->activeSelf());
}

TEST(ViewsTest, ListTileWithRemoveCPIsDestroyed) {
  SlotWorld w;
  w.host->removeCP = true;
  InHouseManager* slot = w.AddSlot({.useOldFile = true, .slotComponents = R"(, {"type": "ScrollViewAdsController"})",
                                    .listTile = true});
  EXPECT_FALSE(slot);
  w.Run(0.1);
  EXPECT_FALSE(w.Find("Canvas1/List/Viewport/Content/Tile"));
  eng::GameObject* content = w.Find("Canvas1/List/Viewport/Content");
  ASSERT_TRUE(content);
  EXPECT_EQ(content->transform().childCount(), 3);
}

TEST(ViewsTest, ListTileComesBackToItsPlaceOnlyWhenTheSlotHasAGameAfterAMoment) {
  SlotWorld w;
  // A first slot fills the cache.
  InHouseManager* filler = w.AddSlot({.showAdOnStart = false});
  ASSERT_TRUE(w.Loaded(filler));

  // From the cache: detached at once, back at its starting position 0.4 s later with its window on.
  InHouseManager* cached = w.AddSlot({.showAdOnStart = false, .useOldFile = true,
                                      .slotComponents = R"(, {"type": "ScrollViewAdsController"})",
                                      .listTile = true});
  eng::Transform& tile = cached->transform();
  eng::Transform* content = tile.parent();
  ASSERT_TRUE(content);
  auto* controller = cached->GetComponent<ScrollViewAdsController>();
  EXPECT_EQ(controller->childIndex, 2);
  EXPECT_EQ(controller->m_ScrollRect->content.get(), content);
  tile.localScale = eng::Vec3{0, 0, 0};
  w.Run(0.05);
  EXPECT_EQ(tile.parent(), nullptr);
  w.Run(0.4);
  EXPECT_EQ(tile.parent(), content);
  EXPECT_EQ(tile.GetSiblingIndex(), 2);
  EXPECT_TRUE(cached->PromoWindow->activeSelf());
  EXPECT_FLOAT_EQ(tile.localScale.x, 1);

  // Still downloading 0.1 s after start: out of the list for good, even once the catalogue arrives.
  w.server.Slow("/crosspromo/slow.json", 0.5, SlotWorld::ReadAsset("web/crosspromo/catalogue_icon.json"));
  InHouseManager* slow = w.AddSlot({.url = w.server.Url("/crosspromo/slow.json"), .showAdOnStart = false,
                                    .slotComponents = R"(, {"type": "ScrollViewAdsController"})",
                                    .listTile = true});
  w.RunUntil([] { return false; }, 0.5, /*settleHttp=*/false);
  EXPECT_EQ(slow->transform().parent(), nullptr);
  ASSERT_TRUE(w.Loaded(slow));
  EXPECT_FALSE(slow->Apps.empty());
  w.Run(1);
  EXPECT_EQ(slow->transform().parent(), nullptr);
  EXPECT_FALSE(slow->IsShown());
}
