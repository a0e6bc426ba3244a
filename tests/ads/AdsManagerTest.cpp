#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "ads/AdsManager.h"
#include "ads/RewardedStandIn.h"
#include "ads/StoreConfig.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/sdk/popup/NativePopups.h"
#include "services/PopupView.h"
#include "state/Keys.h"

namespace {

class AdsTest : public ::testing::Test {
 protected:
  eng::Engine e;
  eng::Engine::Scope scope{e};
  AdsManager* ads = nullptr;

  void SetUp() override {
    e.log().SetEchoLevel(eng::LogLevel::Off);
    auto* go = e.CreateGameObject("AdsManager");
    ads = go->AddComponent<AdsManager>();
    auto config = std::make_shared<StoreConfig>();
    config->PackageName = "com.orvel.pregnant.mother";
    ads->storeConfig = config;
    e.CreateGameObject("PopupView", &go->transform())->AddComponent<PopupView>();
    e.Step(0.02);
  }
  RewardedStandIn& standIn() { return e.Service<RewardedStandIn>(); }
  size_t NoAdsLines() { return e.log().Count("No ads available."); }
  AdRequestResult LastResult() const { return ads->requests().back().result; }
  std::vector<sdk::popup::PendingPopup> Popups() { return sdk::popup::NativePopups::Get().pending(); }
};

}  // namespace

TEST_F(AdsTest, InstanceIsFoundLazilyAndAgainAfterTheObjectIsReplaced) {
  EXPECT_EQ(AdsManager::Instance(), ads);
  // A second copy does not take the place of the first.
  auto* second = e.CreateGameObject("Second")->AddComponent<AdsManager>();
  EXPECT_EQ(AdsManager::Instance(), ads);
  e.Destroy(ads->gameObject());
  e.Step(0.02);
  EXPECT_EQ(AdsManager::Instance(), second);
  e.Destroy(second->gameObject());
  e.Step(0.02);
  EXPECT_EQ(AdsManager::Instance(), nullptr);
}

TEST_F(AdsTest, InterstitialAndAppOpenRequestsFindNothingReady) {
  ads->ShowAds();
  ads->ShowAds();  // each call is its own request
  ads->ShowAppOpenAd();
  EXPECT_EQ(NoAdsLines(), 3u);
  EXPECT_EQ(ads->RequestCount(AdRequestKind::Interstitial), 2);
  EXPECT_EQ(ads->RequestCount(AdRequestKind::AppOpen), 1);
  for (const AdRequest& r : ads->requests()) EXPECT_EQ(r.result, AdRequestResult::NothingReady);
}

TEST_F(AdsTest, RewardedRequestWithNothingReadyNeverRunsTheAction) {
  int rewards = 0;
  eng::Time::SetTimeScale(0);  // no advert is shown, so nothing sets the game running again
  ads->ShowRewardedAds([&] { ++rewards; });
  ads->ShowRewardedAds();
  e.RunFor(30, 0.1);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  EXPECT_EQ(NoAdsLines(), 2u);
  ASSERT_EQ(ads->requests().size(), 2u);
  EXPECT_TRUE(ads->requests()[0].withRewardAction);
  EXPECT_FALSE(ads->requests()[1].withRewardAction);
  EXPECT_EQ(LastResult(), AdRequestResult::NothingReady);
  auto popups = Popups();
  ASSERT_EQ(popups.size(), 2u);
  for (const auto& p : popups) {
    EXPECT_EQ(p.title, "Uh-Oh");
    EXPECT_EQ(p.message, "Sorry, no ad is available at the moment.");
    EXPECT_EQ(p.buttons, std::vector<std::string>{"Ok"});
  }
}

TEST_F(AdsTest, GatesByPurchaseAndSwitch) {
  struct Case {
    const char* name;
    int removeAds, removeCP;
    bool disable;
    AdRequestResult interstitial, rewarded, banner;
  } cases[] = {
      {"nothing owned", 0, 0, false, AdRequestResult::NothingReady, AdRequestResult::NothingReady,
       AdRequestResult::NothingReady},
      {"ads removed", 1, 0, false, AdRequestResult::NothingReady, AdRequestResult::NothingReady,
       AdRequestResult::NothingReady},
      {"both owned (any non-zero)", 2, 1, false, AdRequestResult::Gated, AdRequestResult::NothingReady,
       AdRequestResult::Gated},
      {"switched off by version", 0, 0, true, AdRequestResult::Gated, AdRequestResult::Gated,
       AdRequestResult::Gated},
  };
  for (const Case& c : cases) {
    Keys::RemoveAds.Set(c.removeAds);
    Keys::RemoveCP.Set(c.removeCP);
    ads->Disable = c.disable;
    ads->ClearRequests();
    ads->ShowAds();
    EXPECT_EQ(LastResult(), c.interstitial) << c.name;
    ads->ShowRewardedAds([] {});
    EXPECT_EQ(LastResult(), c.rewarded) << c.name;
    AdsManager& m = *ads;
    const std::function<void()> shows[] = {[&] { m.ShowBanner(); }, [&] { m.ShowCollapsibleBanner(); },
                                           [&] { m.ShowNativeAd(); }, [&] { m.ShowAppOpenAd(); }};
    for (const auto& show : shows) {
      show();
      EXPECT_EQ(LastResult(), c.banner) << c.name;
    }
  }
}

TEST_F(AdsTest, RemoteSwitchesGateTheirFormat) {
  ads->isRewardedON = false;
  ads->isBannerON = false;
  ads->isAppOpenON = false;
  ads->isNativeBannerON = false;
  ads->ShowRewardedAds();
  ads->ShowBanner();
  ads->ShowCollapsibleBanner();
  ads->ShowAppOpenAd();
  ads->ShowNativeAd();
  for (const AdRequest& r : ads->requests()) EXPECT_EQ(r.result, AdRequestResult::Gated) << ToString(r.kind);
  EXPECT_EQ(NoAdsLines(), 0u);
}

TEST_F(AdsTest, RemoveAdsRecordsThePurchaseAndShowsTheBannerASecondLater) {
  ads->RemoveAds();
  EXPECT_EQ(Keys::RemoveAds.Get(), 1);
  EXPECT_EQ(ads->RequestCount(AdRequestKind::Banner), 0);
  e.RunFor(1.1, 0.05);
  EXPECT_EQ(ads->RequestCount(AdRequestKind::Banner), 1);
  ads->RemoveAds();
  e.RunFor(1.1, 0.05);
  EXPECT_EQ(Keys::RemoveAds.Get(), 1);
  EXPECT_EQ(ads->RequestCount(AdRequestKind::Banner), 2);
  ads->RemoveCrossPromo();
  EXPECT_EQ(Keys::RemoveCP.Get(), 1);
}

TEST_F(AdsTest, RewardedStandInRunsTheActionOnceAfterAWatchInRealTime) {
  standIn().available = true;
  standIn().watchSeconds = 5;
  Keys::RemoveAds.Set(1);  // rewarded adverts stay available after the ad-removal purchase
  eng::Time::SetTimeScale(0);  // the caller paused the game
  int rewards = 0;
  ads->ShowRewardedAds([&] { ++rewards; });
  EXPECT_EQ(LastResult(), AdRequestResult::Pending);
  e.RunFor(4.9, 0.1);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(eng::Time::timeScale(), 0.0f) << "the game stays paused while the advert plays";
  e.RunFor(0.3, 0.1);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(LastResult(), AdRequestResult::Shown);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f) << "the game runs again after the advert";
  e.RunFor(10, 0.1);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(standIn().shown, 1);
  EXPECT_EQ(NoAdsLines(), 0u);
  EXPECT_TRUE(Popups().empty());
}

TEST_F(AdsTest, RewardedStandInClosedEarlyOrFailingGrantsNothingAndLeavesTheGameRunning) {
  standIn().available = true;
  standIn().watchSeconds = 1;
  int rewards = 0;
  standIn().outcome = RewardedStandIn::Outcome::ClosedEarly;
  eng::Time::SetTimeScale(0);
  ads->ShowRewardedAds([&] { ++rewards; });
  e.RunFor(2, 0.1);
  EXPECT_EQ(LastResult(), AdRequestResult::NotRewarded);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_TRUE(Popups().empty()) << "closing early shows no popup";
  standIn().outcome = RewardedStandIn::Outcome::FailsToShow;
  eng::Time::SetTimeScale(0);
  ads->ShowRewardedAds([&] { ++rewards; });
  EXPECT_EQ(LastResult(), AdRequestResult::NotRewarded);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  e.RunFor(2, 0.1);
  EXPECT_EQ(rewards, 0);
  auto popups = Popups();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].title, "Attention");
  EXPECT_EQ(popups[0].message, "Watch the full ad to receive your reward.");
}

TEST_F(AdsTest, NothingThrownInsideEscapesTheCaller) {
  standIn().available = true;
  standIn().watchSeconds = 0.5;
  ads->ShowRewardedAds([] { throw std::runtime_error("reward broke"); });
  EXPECT_NO_THROW(e.RunFor(1, 0.1));
  EXPECT_EQ(LastResult(), AdRequestResult::Failed);
  EXPECT_TRUE(e.log().Contains("reward broke"));
}

TEST_F(AdsTest, StoreLinksOpenTheConfiguredStorePage) {
  ads->RateUs();
  ads->MoreGames();
  const auto& opened = eng::Device::Current().openedUrls();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=com.orvel.pregnant.mother");
  EXPECT_EQ(opened[1], opened[0]);
  // No privacy-policy address configured: no visible effect.
  ads->OpenPrivacyPolicy();
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(AdsTest, StorePageAddressEncodesThePackageNameAndMissingConfigurationIsAnError) {
  EXPECT_EQ(AdsManager::StorePageAddress("https://play.google.com", "com.a&b=c"),
            "https://play.google.com/store/apps/details?id=com.a%26b%3Dc");
  ads->storeConfig.reset();
  ads->RateUs();
  EXPECT_EQ(LastResult(), AdRequestResult::Failed);
  EXPECT_TRUE(eng::Device::Current().openedUrls().empty());
}
