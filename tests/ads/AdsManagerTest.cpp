/*
 * Drives AdsManager against scripted networks and in-house slots and checks what it asks of them.
 * Each adapter call is recorded as text such as "AdMob.ShowBanner". A test sets readiness flags,
 * order strings and purchase keys, makes a request, then reads the calls since w.Mark(), the log,
 * the popups and the recorded request results. AdsTest runs the start-up first and then resets the
 * mark and the log, so its tests see their own effects; the start-up tests build and step a world
 * themselves.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "AdsWorld.h"
#include "ads/NativeAds.h"
#include "ads/core/NativeAdsManager.h"
#include "platform/engine/Time.h"
#include "platform/net/Http.h"
#include "services/LabAnalytics.h"
#include "state/Keys.h"

using testing_support::RewardedOutcome;

namespace {

// Builds a remote settings document in which each value is a string, booleans included:
// {"game_version", "1.0"} becomes "game_version": {"defaultValue": {"value": "1.0"}} under
// "parameters". Nothing is escaped, so keys and values must not hold quotes or backslashes.
std::string Template(const std::map<std::string, std::string>& values) {
  std::string out = R"({"parameters": {)";
  bool first = true;
  for (const auto& [k, v] : values) {
    out += (first ? "" : ",") + std::string("\"") + k + R"(": {"defaultValue": {"value": ")" + v + "\"}}";
    first = false;
  }
  return out + "}}";
}

// Compares whole call texts, not fragments, so "AdMob.ShowBanner" does not match a longer call
// name.
bool Contains(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// A started manager with every network's readiness off.
class AdsTest : public ::testing::Test {
 protected:
  AdsWorld w;
  // Bound to the manager inside `w`, so `w` has to stay declared before it.
  AdsManager& ads = *w.ads;
  void SetUp() override {
    w.StartUp();
    w.Mark();
    w.log().Clear();
  }
  // The newest request of any kind, so read it straight after the request under test. At least one
  // request must have been recorded.
  AdRequestResult LastResult() const { return ads.requests().back().result; }
};

}  // namespace

// ---- start-up, remote settings, memory ------------------------------------------------------------------

TEST(AdsStartUpTest, TheTimedSequenceRunsItsStepsOnGameTime) {
  AdsWorld w;
  w.ads->Banner = BannerType::SmallBanner;
  // `at` is in seconds of game time, counted from the start of the world.
  struct Step {
    double at;
    const char* call;
  } steps[] = {{1.5, "AdMob.Init(1)"},          {1.5, "AppTracking.ShowTracking"},
               {2.0, "AdMob.LoadAppOpenAd"},    {2.0, "AdMob.ShowBanner"},
               {5.0, "AdMob.LoadInterstitialAd"}, {5.0, "MAX.InitializeInterstitialAds"},
               {12.0, "AdMob.LoadRewardedAd"},  {12.0, "MAX.InitializeRewardedAds"}};
  w.engine.Step(0);
  eng::Time::SetTimeScale(0);  // paused game time holds the sequence
  // Five paused seconds go well past the first step at 1.5, so a sequence running on real time
  // would have called Init by now.
  w.engine.RunFor(5, 0.05);
  EXPECT_EQ(w.Count("AdMob.Init(1)"), 0);
  eng::Time::SetTimeScale(1);
  // The game time at which each call first happened.
  std::map<std::string, double> firstAt;
  while (eng::Time::time() < 12.5) {
    w.engine.Step(0.05);
    // The whole call list is scanned after each step, but emplace keeps the first entry for a key,
    // so a repeated call does not move its recorded time.
    for (const std::string& call : w.calls()) firstAt.emplace(call, eng::Time::time());
    // The key that allows app-open adverts must stay 0 until about 5 seconds. Stopping the check
    // at 4.9 leaves a margin of two steps.
    if (eng::Time::time() < 4.9) {
      EXPECT_EQ(Keys::EnableAds.Get(), 0);
    }
  }
  for (const Step& s : steps) {
    ASSERT_TRUE(firstAt.count(s.call)) << s.call;
    // A call is noticed at the end of the step it falls in, up to 0.05 late, so the tolerance is
    // slightly more than one step.
    EXPECT_NEAR(firstAt[s.call], s.at, 0.06) << s.call;
  }
  EXPECT_EQ(Keys::EnableAds.Get(), 1);
  EXPECT_TRUE(w.log().Contains("orvel => Ads Init"));
  EXPECT_EQ(eng::Device::Current().sleepTimeout(), eng::SleepTimeout::NeverSleep);
  EXPECT_EQ(w.ads->gameObject()->scene()->name, "DontDestroyOnLoad");
}

// Each class passes from a size somewhat above its own number: for RAM_2048, 2499 MB fails and
// 2500 passes. Ram::None sets no limit and passes even at 0 MB.
TEST(AdsStartUpTest, MemoryThresholdsPerClass) {
  struct Case {
    Ram memory;
    int deviceMb;
    bool haveMemory;
  } cases[] = {
      {Ram::None, 0, true},         {Ram::RAM_1024, 1400, false}, {Ram::RAM_1024, 1500, true},
      {Ram::RAM_2048, 2499, false}, {Ram::RAM_2048, 2500, true},  {Ram::RAM_3072, 3499, false},
      {Ram::RAM_3072, 3500, true},
  };
  for (const Case& c : cases) {
    AdsWorld w({.deviceMemory = c.deviceMb, .memory = c.memory});
    w.engine.RunFor(0.2, 0.05);
    EXPECT_EQ(w.ads->HaveMemory(), c.haveMemory) << static_cast<int>(c.memory) << " " << c.deviceMb;
    // Without the memory the loading routine leaves MAX out.
    w.ads->LoadAd();
    // The loading routine waits about a second before it loads. At 1.3 seconds in all, the
    // start-up's own rewarded step at 12 seconds is still far off, so a MAX load seen here comes
    // from LoadAd().
    w.engine.RunFor(1.1, 0.05);
    EXPECT_EQ(w.Count("MAX.LoadRewardedAd") > 0, c.haveMemory) << c.deviceMb;
  }
}

// The remote version equals the device's version in both halves, and only its time of arrival
// differs. Fetched early, it sets Disable and blocks the adverts. Arriving after 3 seconds it is
// still stored in game_version, but Disable has already been worked out and stays false, so the
// interstitial is shown.
TEST(AdsStartUpTest, TheVersionSwitchTakesEffectOnlyWhenComputed) {
  const std::string disabling = Template({{"game_version", "1.0"}});  // the device's version
  {
    AdsWorld w({.remoteTemplate = disabling});  // fetched before start-up step 2
    w.StartUp();
    EXPECT_TRUE(w.ads->Disable);
    EXPECT_EQ(w.Count("AdMob.ShowBanner"), 0);
    // Both adverts are ready, so a count of 0 shows the switch at work and not a lack of adverts.
    w.admob->interstitialReady = w.admob->RewardedLoaded = true;
    w.ads->ShowAds();
    w.ads->ShowRewardedAds();
    EXPECT_EQ(w.Count("AdMob.ShowInterstitialAd") + w.Count("AdMob.ShowRewardedAd"), 0);
  }
  {
    AdsWorld w({.remoteTemplate = disabling, .fetchLatency = 3});  // arrives after step 2
    w.StartUp();
    EXPECT_EQ(w.ads->game_version, "1.0");
    EXPECT_FALSE(w.ads->Disable);
    w.admob->interstitialReady = true;
    w.ads->ShowAds();
    EXPECT_EQ(w.Count("AdMob.ShowInterstitialAd"), 1);
  }
}

// An empty value and one made of blanks count the same, and each is replaced on its own. The one
// usable setting in the template, isBannerON, keeps its fetched "false" although its neighbours
// fall back.
TEST(AdsStartUpTest, BlankRemoteValuesAreReplacedOneByOne) {
  AdsWorld w({.remoteTemplate = Template({{"interstitial", "   "}, {"rewarded", ""}, {"appOpen_value", "  "},
                                          {"game_version", ""}, {"isBannerON", "false"}})});
  w.engine.RunFor(0.3, 0.05);
  EXPECT_EQ(w.ads->interstitial_value, "   ");  // activated, not yet checked
  w.engine.RunFor(0.6, 0.05);
  EXPECT_EQ(w.ads->interstitial_value, "AIM");
  EXPECT_EQ(w.ads->rewarded_value, "AIM");
  EXPECT_EQ(w.ads->appOpen_value, "AM");
  EXPECT_EQ(w.ads->game_version, "0.0.0");
  EXPECT_FALSE(w.ads->isBannerON);
  for (const char* line : {"Remote => interstitial Defualt Called", "Remote => Rewarded Defualt Called",
                           "Remote => AppOpen Defualt Called", "Remote => Game Version is 0.0.0"})
    EXPECT_EQ(w.Logged(line), 1u) << line;
  EXPECT_TRUE(w.log().Contains("Remote => Remote data loaded and ready for use. Last fetch time "));
}

TEST(AdsStartUpTest, AnOfflineFirstLaunchFallsBackToTheDefaultsAndStartsUpAllTheSame) {
  AdsWorld w({.offline = true});
  // A value that no default uses: finding "AIM" afterwards proves that the fallback assigned it,
  // not that it was there from the start.
  w.ads->interstitial_value = "Q";
  w.StartUp();
  EXPECT_EQ(w.Logged("Remote => FetchComplete was unsuccessful\nLastFetchStatus: Failure"), 1u);
  EXPECT_EQ(w.ads->interstitial_value, "AIM");
  EXPECT_EQ(w.ads->appOpen_value, "AM");
  EXPECT_TRUE(w.log().Contains("orvel => Rewarded Ads Is Loadind"));
  w.ads->ShowAds();
  EXPECT_EQ(w.Last(AdRequestKind::Interstitial).result, AdRequestResult::NothingReady);
}

// ---- the three priority walks ---------------------------------------------------------------------------

TEST_F(AdsTest, InterstitialWalks) {
  // The calls expected for a letter that names no network: the in-house advert is shown and the
  // banners of all three networks are hidden.
  const std::vector<std::string> fallBack = {"InHouseAd.ShowAd", "AdMob.HideNativeBanner", "AdMob.HideBanner",
                                             "MAX.HideBanner", "MAX.HideNativeBanner", "LevelPlay.HideBanner"};
  struct Case {
    const char* order;
    bool admob, levelPlay, max;
    std::vector<std::string> shows;  // the network shows, in order
    int fallBacks;
    bool noAds;
  } cases[] = {
      {"AIM", false, false, true, {"MAX.ShowInterstitialAd"}, 0, false},
      {"AIM", false, false, false, {}, 0, true},
      {"AIM", true, true, true, {"AdMob.ShowInterstitialAd"}, 0, false},
      {"MIA", true, true, false, {"LevelPlay.ShowInterstitialAd"}, 0, false},
      {"X", true, false, false, {}, 1, true},
      {"AX", true, false, false, {"AdMob.ShowInterstitialAd"}, 1, false},
      {"aXa", true, false, false, {}, 3, true},
      {"", true, true, true, {}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    w.Mark();
    w.log().Clear();
    ads.interstitial_value = c.order;
    w.admob->interstitialReady = c.admob;
    w.levelPlay->interstitialReady = c.levelPlay;
    w.max->interstitialReady = c.max;
    // Set again for each case, so a cleared flag afterwards is the work of this request.
    w.admob->CanShowAppOpen = true;
    ads.ShowAds();
    std::vector<std::string> shows;
    // The filter keeps network interstitials only. "InHouseAd.ShowAd" does not contain the
    // fragment and is counted separately below.
    for (const std::string& call : w.Since())
      if (call.find("ShowInterstitialAd") != std::string::npos) shows.push_back(call);
    EXPECT_EQ(shows, c.shows);
    int inHouse = 0;
    for (const std::string& call : w.Since()) inHouse += call == "InHouseAd.ShowAd";
    EXPECT_EQ(inHouse, c.fallBacks);
    if (c.fallBacks) {
      for (const std::string& call : fallBack) {
        EXPECT_TRUE(Contains(w.Since(), call)) << call;
      }
      EXPECT_EQ(w.Logged("PM => Inter_Failed"), static_cast<size_t>(c.fallBacks));
      EXPECT_TRUE(w.log().Contains("Unknown ad network: X") || w.log().Contains("Unknown ad network: a"));
      // This holds for "AX" too, where AdMob has shown an interstitial first: after a fallback the
      // flag is on, whatever came before it.
      EXPECT_TRUE(ads.googleAdsManager->CanShowAppOpen);
    } else if (!c.shows.empty()) {
      EXPECT_FALSE(w.admob->CanShowAppOpen) << "cleared before the interstitial";
    }
    EXPECT_EQ(w.Logged("No ads available."), c.noAds ? 1u : 0u);
    // An in-house advert does not count as shown here: "X" displays one and is still recorded as
    // NothingReady.
    EXPECT_EQ(LastResult(), c.shows.empty() ? AdRequestResult::NothingReady : AdRequestResult::Shown);
  }
}

TEST_F(AdsTest, RewardedWalks) {
  // The short text closes a walk that showed nothing, and the long one belongs to an unknown
  // letter. "Z" therefore gives both, long first, while "AZ" rewards the player through AdMob and
  // still raises the long one.
  const std::string shortText = "Sorry, no ad is available at the moment.";
  const std::string longText = "Sorry, no ad is available at the moment. Please try again later.";
  struct Case {
    const char* order;
    bool admob, levelPlay, max;
    const char* show;
    std::vector<std::string> popups;
  } cases[] = {
      {"AIM", true, true, true, "AdMob.ShowRewardedAd", {}},
      {"AIM", false, true, true, "LevelPlay.ShowRewardedAd", {}},
      {"MIA", true, false, true, "MAX.ShowRewardedAd", {}},
      {"AIM", false, false, false, nullptr, {shortText}},
      {"", true, true, true, nullptr, {shortText}},
      {"Z", true, true, true, nullptr, {longText, shortText}},
      {"AZ", true, false, false, "AdMob.ShowRewardedAd", {longText}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    w.Mark();
    w.log().Clear();
    // Popups stay until dismissed, so those of the previous case must go before this one is
    // counted.
    w.DismissPopups();
    ads.rewarded_value = c.order;
    w.admob->RewardedLoaded = c.admob;
    w.levelPlay->rewardedReady = c.levelPlay;
    w.max->rewardedReady = c.max;
    int rewards = 0;
    ads.ShowRewardedAds([&] { ++rewards; });
    int shows = 0;
    for (const std::string& call : w.Since()) shows += call.find("ShowRewardedAd") != std::string::npos;
    EXPECT_EQ(shows, c.show ? 1 : 0);
    if (c.show) {
      EXPECT_TRUE(Contains(w.Since(), c.show));
    }
    EXPECT_EQ(rewards, c.show ? 1 : 0);
    std::vector<std::string> texts;
    for (const auto& p : w.Popups()) {
      EXPECT_EQ(p.title, "Uh-Oh");
      texts.push_back(p.message);
    }
    EXPECT_EQ(texts, c.popups);
    if (std::string(c.order).find('Z') != std::string::npos) {
      EXPECT_EQ(w.Logged("PM => Rewarded_Failed"), 1u);
    }
  }
}

// Both failures are recorded as NotRewarded, but they differ on screen: an advert that cannot be
// shown raises the popup, while one the player closes early raises none.
TEST_F(AdsTest, TheRewardActionRunsOnlyAfterTheRewardAndFailureSaysWatchTheFullAd) {
  struct Case {
    RewardedOutcome outcome;
    int rewards;
    const char* popup;
    AdRequestResult result;
  } cases[] = {
      {RewardedOutcome::Earned, 1, nullptr, AdRequestResult::Shown},
      {RewardedOutcome::FailsToShow, 0, "Watch the full ad to receive your reward.", AdRequestResult::NotRewarded},
      {RewardedOutcome::ClosedEarly, 0, nullptr, AdRequestResult::NotRewarded},
  };
  for (const Case& c : cases) {
    w.DismissPopups();
    w.admob->RewardedLoaded = true;
    w.admob->rewardedOutcome = c.outcome;
    eng::Time::SetTimeScale(0);  // the caller paused the game
    int rewards = 0;
    ads.ShowRewardedAds([&] { ++rewards; });
    EXPECT_EQ(rewards, c.rewards);
    EXPECT_EQ(LastResult(), c.result);
    // Checked for all three outcomes, so a pause set by the caller does not outlast the advert
    // even when no reward was earned.
    EXPECT_EQ(eng::Time::timeScale(), 1.0f) << "the advert's end sets the game running";
    auto popups = w.Popups();
    ASSERT_EQ(popups.size(), c.popup ? 1u : 0u);
    if (c.popup) {
      EXPECT_EQ(popups[0].title, "Attention");
      EXPECT_EQ(popups[0].message, c.popup);
    }
  }
}

// Only A and M name an app-open network. Any other letter asks for the in-house slot beside the
// normal walk, so "AIM" with AdMob ready gives both an AdMob show and a slot show.
TEST_F(AdsTest, AppOpenWalks) {
  struct Case {
    const char* order;
    bool admob, max, nativeBanner;
    const char* show;
    int slotShows;
    bool noAds;
  } cases[] = {
      {"AM", true, true, false, "AdMob.ShowAppOpenAd", 0, false},
      {"MA", true, true, false, "MAX.ShowHighAppOpenAd", 0, false},
      {"AM", false, false, false, nullptr, 0, true},
      {"AIM", true, false, false, "AdMob.ShowAppOpenAd", 1, false},  // 'I' names no app-open network
      {"AIM", true, false, true, "AdMob.ShowAppOpenAd", 0, false},   // a native banner keeps the slot away
      {"x", false, false, false, nullptr, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    w.Mark();
    w.log().Clear();
    ads.appOpen_value = c.order;
    w.admob->appOpenReady = c.admob;
    w.max->highAppOpenReady = c.max;
    w.admob->nativeExists = c.nativeBanner;
    ads.ShowAppOpenAd();
    auto since = w.Since();
    // The in-house slot is hidden before the walk begins, whatever the walk then finds.
    EXPECT_EQ(since.front(), "AppOpen.HideInhouseAd");
    if (c.show) {
      EXPECT_TRUE(Contains(since, c.show));
    }
    EXPECT_EQ(std::count(since.begin(), since.end(), "AppOpen.ShowAd"), c.slotShows);
    // The failure line is expected for an unknown letter even when a native banner keeps the slot
    // from showing. Each order here has at most one such letter, hence one line at most.
    bool fallBack = std::string(c.order).find_first_not_of("AM") != std::string::npos;
    EXPECT_EQ(w.Logged("PM => AppOpen_Failed"), fallBack ? 1u : 0u);
    EXPECT_EQ(w.Logged("No ads available."), c.noAds ? 1u : 0u);
    EXPECT_FALSE(w.log().Contains("Unknown ad network"));
  }
}

TEST_F(AdsTest, AppOpenWaitsForTheStartUpToAllowIt) {
  Keys::EnableAds.Set(0);
  // The advert is ready, so only the key set to 0 above can hold the request back.
  w.admob->appOpenReady = true;
  ads.ShowAppOpenAd();
  EXPECT_TRUE(w.Since().empty());
}

// ---- gates and purchases ----------------------------------------------------------------------------------

TEST_F(AdsTest, PurchasesDecideWhatEachPlacementShows) {
  // RemoveAds alone swaps the networks for the in-house slots, and RemoveCP alone changes nothing.
  // Only the two together leave the placements empty, and the interstitial request is then
  // recorded as Gated.
  struct Case {
    int removeAds, removeCP;
    std::vector<std::string> interstitial, banner, native, appOpen;
    AdRequestResult interstitialResult;
  } cases[] = {
      {0, 0, {"AdMob.ShowInterstitialAd"}, {"AdMob.ShowBanner"}, {"AdMob.ShowNativeBanner"}, {"AdMob.ShowAppOpenAd"},
       AdRequestResult::Shown},
      {0, 1, {"AdMob.ShowInterstitialAd"}, {"AdMob.ShowBanner"}, {"AdMob.ShowNativeBanner"}, {"AdMob.ShowAppOpenAd"},
       AdRequestResult::Shown},
      {1, 0, {"InHouseAd.ShowAd"}, {"BannerInHouse.ShowAd"}, {"NativeInHouse.ShowAd"}, {"AppOpen.ShowAd"},
       AdRequestResult::Shown},
      {1, 1, {}, {}, {}, {}, AdRequestResult::Gated},
  };
  // A size has to be set, because with BannerType::None the in-house banner would not appear
  // either.
  ads.Banner = BannerType::SmallBanner;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.removeAds) + std::to_string(c.removeCP));
    Keys::RemoveAds.Set(c.removeAds);
    Keys::RemoveCP.Set(c.removeCP);
    // Runs one request and returns the calls it made that contain "Show"; hide and destroy calls
    // are left out. Readiness is set anew each time, so an advert used by an earlier request does
    // not affect the next.
    auto after = [&](const std::function<void()>& request) {
      w.admob->interstitialReady = w.admob->appOpenReady = true;
      w.Mark();
      request();
      std::vector<std::string> shows;
      for (const std::string& call : w.Since())
        if (call.find("Show") != std::string::npos) shows.push_back(call);
      return shows;
    };
    EXPECT_EQ(after([&] { ads.ShowAds(); }), c.interstitial);
    EXPECT_EQ(LastResult(), c.interstitialResult);
    EXPECT_EQ(after([&] { ads.ShowBanner(); }), c.banner);
    EXPECT_EQ(after([&] { ads.ShowNativeAd(); }), c.native);
    EXPECT_EQ(after([&] { ads.ShowAppOpenAd(); }), c.appOpen);
    // Rewarded adverts ignore the purchases.
    w.admob->RewardedLoaded = true;
    int rewards = 0;
    ads.ShowRewardedAds([&] { ++rewards; });
    EXPECT_EQ(rewards, 1);
  }
}

TEST_F(AdsTest, TheInHouseBannerFollowsTheBannerSize) {
  Keys::RemoveAds.Set(1);
  struct Case {
    BannerType banner;
    const char* slot;
  } cases[] = {{BannerType::SmallBanner, "BannerInHouse.ShowAd"},
               {BannerType::LargeBanner, "LargeBannerInHouse.ShowAd"},
               {BannerType::None, nullptr}};
  for (const Case& c : cases) {
    ads.Banner = c.banner;
    ads.collapsibleBanner = BannerType::None;  // the in-house choice follows Banner for both
    for (const std::function<void()>& show : {std::function<void()>([&] { ads.ShowBanner(); }),
                                              std::function<void()>([&] { ads.ShowCollapsibleBanner(); })}) {
      w.Mark();
      show();
      // The whole call list is compared, so a network call or a stray hide would fail this as
      // well.
      EXPECT_EQ(w.Since(), c.slot ? std::vector<std::string>{c.slot} : std::vector<std::string>{});
    }
  }
}

// The first five requests are stopped by their own format's switch, the last three by Disable with
// those switches back on. ShowAds() appears only in the second group, since no interstitial switch
// is set here.
TEST_F(AdsTest, RemoteSwitchesAndTheVersionSwitchGateTheirFormats) {
  ads.isRewardedON = ads.isBannerON = ads.isAppOpenON = ads.isNativeBannerON = false;
  ads.ShowRewardedAds();
  ads.ShowBanner();
  ads.ShowCollapsibleBanner();
  ads.ShowAppOpenAd();
  ads.ShowNativeAd();
  ads.isRewardedON = ads.isBannerON = ads.isAppOpenON = ads.isNativeBannerON = true;
  ads.Disable = true;
  ads.ShowAds();
  ads.ShowRewardedAds();
  ads.ShowBanner();
  // The engine is not stepped in this test, so its requests carry the current real time. The
  // condition leaves out the earlier requests made during start-up.
  for (const AdRequest& r : ads.requests())
    if (r.realTime >= eng::Time::unscaledTime()) {
      EXPECT_EQ(r.result, AdRequestResult::Gated) << ToString(r.kind);
    }
  EXPECT_TRUE(w.Since().empty());
}

TEST_F(AdsTest, RemoveAdsClearsTheNetworkBannersAndSlotsAndShowsTheBannerASecondLater) {
  ads.Banner = BannerType::SmallBanner;
  // This object is both an in-house slot and a list tile, so the purchase first hides its advert
  // and the object itself is gone a second later.
  eng::GameObject* tile = w.Create("Tile");
  tile->AddComponent<testing_support::ScriptedSlot>();
  tile->AddComponent<testing_support::ScriptedListTile>();
  ads.RemoveAds();
  EXPECT_EQ(Keys::RemoveAds.Get(), 1);
  auto since = w.Since();
  for (const char* call : {"AdMob.DestroyBanner", "AdMob.DestroyNativeBanner", "MAX.DestroyBanner",
                           "MAX.DestroyNativeBanner", "LevelPlay.HideBanner", "InHouseAd.HideInhouseAd",
                           "BannerInHouse.HideInhouseAd", "Tile.HideInhouseAd"})
    EXPECT_TRUE(Contains(since, call)) << call;
  // 0.9 and then 0.2 seconds enclose the one-second delay: no banner at 0.9, exactly one at 1.1.
  w.engine.RunFor(0.9, 0.05);
  EXPECT_EQ(w.Count("BannerInHouse.ShowAd"), 0);
  w.engine.RunFor(0.2, 0.05);
  EXPECT_EQ(w.Count("BannerInHouse.ShowAd"), 1);
  EXPECT_EQ(w.engine.Find("Tile"), nullptr) << "a list tile leaves with the purchase";
  ads.RemoveAds();  // twice changes nothing further; the banner comes back again
  w.engine.RunFor(1.1, 0.05);
  EXPECT_EQ(w.Count("BannerInHouse.ShowAd"), 2);
  ads.RemoveCrossPromo();
  EXPECT_EQ(Keys::RemoveCP.Get(), 1);
  w.engine.RunFor(1.1, 0.05);
  EXPECT_EQ(w.Count("BannerInHouse.ShowAd"), 2) << "both purchases: no banner at all";
}

// ---- banner refresh and loading ---------------------------------------------------------------------------

TEST_F(AdsTest, ShowingTheBannerAgainRestartsTheRefreshCountdown) {
  ads.Banner = BannerType::SmallBanner;
  ads.refreshBannerTimer = true;
  ASSERT_TRUE(ads.SetBannerRefreshTime(5));
  ads.ShowBanner();
  // The first countdown would end at 5 seconds. Showing the banner again at about 3 puts timeLeft
  // back to 5, so 4.5 seconds later, about 7.5 in all, there must still be no refresh; 0.6 more
  // brings the first.
  w.engine.RunFor(3.02, 0.05);
  ads.ShowBanner();
  EXPECT_EQ(ads.timeLeft, 5);
  w.engine.RunFor(4.5, 0.05);
  EXPECT_EQ(w.Logged("Banner Refreshed.........."), 0u);
  w.engine.RunFor(0.6, 0.05);
  EXPECT_EQ(w.Logged("Banner Refreshed.........."), 1u);
  // Two shows come from the calls above and the third from the refresh itself.
  EXPECT_EQ(w.Count("AdMob.ShowBanner"), 3);
  // Paused game time holds the countdown.
  eng::Time::SetTimeScale(0);
  w.engine.RunFor(20, 0.05);
  EXPECT_EQ(w.Logged("Banner Refreshed.........."), 1u);
  eng::Time::SetTimeScale(1);
  // The countdown starts over after each refresh, so one more full period gives the second.
  w.engine.RunFor(5.1, 0.05);
  EXPECT_EQ(w.Logged("Banner Refreshed.........."), 2u);
}

TEST_F(AdsTest, ARefreshPeriodNotAboveZeroIsRefused) {
  // NaN is included because every ordered comparison with it is false: a test for "<= 0" would let
  // it through, while one that demands "> 0" refuses it. After each refusal the period must still
  // be 45.
  for (float bad : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_FALSE(ads.SetBannerRefreshTime(bad));
    EXPECT_EQ(ads.bannerRefreshTime, 45);
  }
  ads.refreshBannerTimer = true;
  ads.bannerRefreshTime = 0;  // set behind the setter's back: the routine still never sees it
  ads.ShowBanner();
  EXPECT_TRUE(w.log().Contains("Banner refresh not started"));
  EXPECT_FALSE(w.log().Contains("Banner Refreshing"));
  std::vector<std::string> errors = w.LoadSceneText(
      R"({"objects": [{"name": "A", "components": [{"type": "AdsManager", "bannerRefreshTime": -1}]}]})");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("bannerRefreshTime must be above 0 seconds"), std::string::npos);
  // Every enumeration read from a scene is one of its members.
  for (const char* field : {R"("Memory": 9)", R"("Banner": "Huge")", R"("nativeAdsPositions": 7)",
                            R"("collapsibleBannerPosition": -1)"}) {
    // Numbers outside the enumeration and unknown names are both refused, each with exactly one
    // error.
    errors = w.LoadSceneText(std::string(R"({"objects": [{"name": "A", "components": [{"type": "AdsManager", )") +
                             field + "}]}]}");
    EXPECT_EQ(errors.size(), 1u) << field;
  }
}

TEST_F(AdsTest, TheLoadingRoutineLoadsWhatIsMissingByPurchaseAndMemory) {
  // After RemoveAds the interstitial and app-open loads drop out, while the rewarded loads stay,
  // because rewarded adverts ignore the purchase.
  const std::vector<std::string> interstitialAndAppOpen = {
      "AdMob.LoadInterstitialAd", "AdMob.LoadAppOpenAd", "LevelPlay.LoadInterstitial", "MAX.LoadInterstitial",
      "MAX.LoadLowAppOpenAd", "MAX.LoadHighAppOpenAd"};
  const std::vector<std::string> rewarded = {"AdMob.LoadRewardedInterstitialAd", "AdMob.LoadRewardedAd",
                                             "LevelPlay.LoadRewarded", "MAX.LoadRewardedAd"};
  for (int removeAds : {0, 1}) {
    SCOPED_TRACE(removeAds);
    Keys::RemoveAds.Set(removeAds);
    w.Mark();
    // The game is paused before the call to show that LoadAd() itself sets it running, which the
    // check on the time scale confirms.
    eng::Time::SetTimeScale(0);
    ads.LoadAd();
    ads.LoadAd();  // a second start replaces the first: one pass
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    eng::Time::SetTimeScale(0);  // real time runs on while the game is paused
    // Cleared by hand, so finding it true after the delay shows that the loading routine turns it
    // back on.
    w.admob->CanShowAppOpen = false;
    w.engine.RunFor(0.9, 0.05);
    EXPECT_TRUE(w.Since().empty());
    w.engine.RunFor(0.2, 0.05);
    EXPECT_TRUE(w.admob->CanShowAppOpen);
    auto since = w.Since();
    for (const std::string& call : interstitialAndAppOpen)
      EXPECT_EQ(std::count(since.begin(), since.end(), call), removeAds ? 0 : 1) << call;
    for (const std::string& call : rewarded) {
      // Exactly one of each: a first routine left running beside the second would make it two.
      EXPECT_EQ(std::count(since.begin(), since.end(), call), 1) << call;
    }
  }
  // What is loaded already is not asked for again.
  Keys::RemoveAds.Set(0);
  // Only some of the adverts are marked as held. AdMob's interstitial is not among them, so its
  // load must still be requested, which shows that the routine ran at all.
  w.admob->RewardedLoaded = w.admob->RewardedInterstitialLoaded = w.admob->appOpenReady = true;
  w.max->rewardedReady = w.levelPlay->interstitialReady = true;
  w.Mark();
  ads.LoadAd();
  w.engine.RunFor(1.1, 0.05);
  for (const char* call : {"AdMob.LoadRewardedAd", "AdMob.LoadRewardedInterstitialAd", "AdMob.LoadAppOpenAd",
                           "MAX.LoadRewardedAd", "LevelPlay.LoadInterstitial"})
    EXPECT_FALSE(Contains(w.Since(), call)) << call;
  EXPECT_TRUE(Contains(w.Since(), "AdMob.LoadInterstitialAd")) << "no interstitial handle held";
}

// ---- without adapters, and the request boundary ----------------------------------------------

class NoAdaptersTest : public ::testing::Test {
 protected:
  AdsWorld w{{.adapters = false}};
  AdsManager& ads = *w.ads;
  // Stops at 0.6 seconds, before the first timed advert step, so the rest of the start-up runs
  // only if a test steps on.
  void SetUp() override { w.engine.RunFor(0.6, 0.05); }
  AdRequestResult LastResult() const { return w.Last(AdRequestKind::Rewarded).result; }
};

TEST_F(NoAdaptersTest, WithoutNetworksEveryRequestFindsNothingAndTheGameGoesOn) {
  int rewards = 0;
  ads.ShowAds();
  ads.ShowRewardedAds([&] { ++rewards; });
  // Together with the 0.6 seconds from SetUp this passes the last start-up step at 12 seconds, now
  // without adapters to call.
  w.engine.RunFor(13, 0.1);  // the start-up's own banner and app-open requests find nothing too
  EXPECT_EQ(rewards, 0);
  for (const AdRequest& r : ads.requests()) {
    if (r.kind == AdRequestKind::Interstitial || r.kind == AdRequestKind::Rewarded ||
        r.kind == AdRequestKind::AppOpen) {
      EXPECT_EQ(r.result, AdRequestResult::NothingReady) << ToString(r.kind);
    }
  }
  // Only the rewarded request tells the player that it found nothing; the interstitial and the
  // start-up's own requests raise no popup.
  ASSERT_EQ(w.Popups().size(), 1u);
  EXPECT_EQ(w.Popups()[0].message, "Sorry, no ad is available at the moment.");
}

// The reward action is the caller's code and may throw. The exception has to end as a Failed
// result with its text in the log, although the advert itself was ready, and the engine must be
// able to step on.
TEST(AdsRequestBoundaryTest, NothingThrownInsideEscapesTheCaller) {
  AdsWorld w;
  w.engine.RunFor(0.6, 0.05);
  w.admob->RewardedLoaded = true;
  w.ads->ShowRewardedAds([] { throw std::runtime_error("reward broke"); });
  EXPECT_NO_THROW(w.engine.RunFor(1, 0.1));
  EXPECT_EQ(w.Last(AdRequestKind::Rewarded).result, AdRequestResult::Failed);
  EXPECT_TRUE(w.log().Contains("reward broke"));
}

TEST_F(NoAdaptersTest, StoreLinksOpenTheConfiguredStorePage) {
  ads.RateUs();
  ads.MoreGames();
  // Held by reference, so the size check after OpenPrivacyPolicy() would also see an address
  // opened later.
  const auto& opened = eng::Device::Current().openedUrls();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=com.orvel.pregnant.mother");
  EXPECT_EQ(opened[1], opened[0]);
  ads.OpenPrivacyPolicy();  // no address configured: nothing opens, a line says why
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_TRUE(w.log().Contains("OpenPrivacyPolicy: no privacy-policy address configured"));
  // The characters & and = are percent-encoded as %26 and %3D, so the whole text stays one `id`
  // value and cannot add a parameter to the address.
  EXPECT_EQ(AdsManager::StorePageAddress("https://play.google.com", "com.a&b=c"),
            "https://play.google.com/store/apps/details?id=com.a%26b%3Dc");
  ads.storeConfig.reset();
  ads.RateUs();
  EXPECT_EQ(w.Last(AdRequestKind::RateUs).result, AdRequestResult::Failed);
}

// The lookup keeps to the first manager while it lives. Once that object is destroyed and the
// engine has stepped, the next call must find the second one instead of returning the old pointer.
TEST_F(NoAdaptersTest, InstanceIsFoundLazilyAndAgainAfterTheObjectIsReplaced) {
  EXPECT_EQ(AdsManager::Instance(), &ads);
  auto* second = w.Create("Second")->AddComponent<AdsManager>();
  EXPECT_EQ(AdsManager::Instance(), &ads) << "a second copy does not take the place of the first";
  w.engine.Destroy(ads.gameObject());
  w.engine.Step(0.02);
  EXPECT_EQ(AdsManager::Instance(), second);
}

// The empty string stands for no known country and must not match.
TEST(AdsCountryTest, TheListedCountriesAreMatchedWhateverTheCase) {
  EXPECT_TRUE(AdsManager::IsListedCountry("RU"));
  EXPECT_TRUE(AdsManager::IsListedCountry("ua"));
  EXPECT_FALSE(AdsManager::IsListedCountry("de"));
  EXPECT_FALSE(AdsManager::IsListedCountry(""));
}

TEST_F(AdsTest, ANativePanelTakesTheBannersPlaceWhileItIsOpen) {
  ads.Banner = BannerType::SmallBanner;
  eng::GameObject* panel = w.Create("NativePanel");
  // The panel is switched off before the controller is added, so the first opening happens inside
  // the loop, after the mark.
  panel->SetActive(false);
  panel->AddComponent<NativeAdsController>();
  NativeAdsManager& flags = *NativeAdsManager::Instance();
  for (int removeAds : {0, 1}) {
    SCOPED_TRACE(removeAds);
    Keys::RemoveAds.Set(removeAds);
    w.Mark();
    panel->SetActive(true);
    EXPECT_FALSE(flags.CanShowBanner);
    EXPECT_TRUE(flags.CanShowNative);
    std::vector<std::string> opened = {"AdMob.HideBanner", "LevelPlay.HideBanner",
                                       removeAds ? "NativeInHouse.ShowAd" : "AdMob.ShowNativeBanner"};
    // The full list is compared in order: the banners are hidden before the native advert is
    // requested. With RemoveAds set, only the advert's source changes, from AdMob to the in-house
    // slot.
    EXPECT_EQ(w.Since(), opened);
    w.Mark();
    panel->SetActive(false);
    EXPECT_TRUE(flags.CanShowBanner);
    EXPECT_FALSE(flags.CanShowNative);
    std::vector<std::string> closed = {removeAds ? "BannerInHouse.ShowAd" : "AdMob.ShowBanner",
                                       "AdMob.HideNativeBanner", "MAX.HideNativeBanner"};
    // Closing goes the other way: the banner is requested first and the native banners are hidden
    // after it.
    EXPECT_EQ(w.Since(), closed);
  }
}

// The walk holds one entry per letter, in order. In "AIMX" the X still adds an in-house show after
// MAX has shown, whereas in the rewarded "AM" the M after a successful show is recorded as
// skipped. The "not ready" entries rest on the fixture leaving the other networks' readiness off.
TEST_F(AdsTest, EachRequestRecordsItsWalk) {
  w.max->interstitialReady = true;
  ads.interstitial_value = "AIMX";
  ads.ShowAds();
  EXPECT_EQ(w.Last(AdRequestKind::Interstitial).walk,
            (std::vector<std::string>{"AdMob: not ready", "LevelPlay: not ready", "MAX: shown", "in-house: shown"}));
  w.admob->RewardedLoaded = true;
  ads.rewarded_value = "AM";
  ads.ShowRewardedAds();
  EXPECT_EQ(w.Last(AdRequestKind::Rewarded).walk, (std::vector<std::string>{"AdMob: shown", "MAX: skipped"}));
}
