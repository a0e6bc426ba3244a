/*
 * Runs the AdMob, MAX and LevelPlay adapters against a simulated advert service and checks the
 * requests, reward callbacks, analytics events, log lines and what is on screen. A test scripts
 * fills or failures in the simulator, calls an adapter, and lets Frame or Run bring the callbacks
 * through before it looks at the outcome. The host object supplies settings such as positions,
 * memory and hiding behaviour, and counts the calls that adapters make back to it. When the
 * networks fail to fill a banner, the chain ends at the in-house adverts, whose show counts are
 * checked too.
 */
#include <algorithm>
#include <thread>

#include <fmt/format.h>

#include "ads/networks/DeviceTypeChecker.h"
#include "platform/device/Device.h"
#include "platform/engine/Time.h"
#include "platform/sdk/max/MaxSdk.h"
#include "tests/networks/NetworksTest.h"

using namespace networks_test;
using sdk::adsim::Format;
using sdk::adsim::Network;

namespace {

class AdaptersTest : public Fixture {
 protected:
  // Searches from the newest request backwards. An empty result means that this network was never
  // asked for this format.
  std::string LastUnit(Network n, Format f) {
    auto all = sim.requests();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (it->network == n && it->format == f) return it->unit;
    return "";
  }
  int Requests(Network n, Format f) { return sim.stats(n, f).requests; }
  // "name=value" for each parameter, in order.
  std::vector<std::string> Params(const std::string& event) {
    std::vector<std::string> out;
    // An event that was never sent gives an empty list, so comparing with the expected parameters
    // fails plainly. A value that is neither text nor a double is left out without notice.
    if (const auto* e = Last(event))
      for (const auto& p : e->parameters) {
        if (auto* s = std::get_if<std::string>(&p.value)) out.push_back(p.name + "=" + *s);
        else if (auto* d = std::get_if<double>(&p.value)) out.push_back(p.name + "=" + fmt::format("{}", *d));
      }
    return out;
  }
  void InitAll() {
    google->Init(true);
    levelplay->Init();
    max->Init();
    // The starts finish through callbacks, so frames have to pass before the adapters are used.
    Frame();
    Frame();
  }
};

TEST_F(AdaptersTest, LowMemoryDevicesUseTheLowUnitsAndNoRewardedFormats) {
  host->memory = false;
  InitAll();
  EXPECT_EQ(sdk::max::MaxSdk::initializeCalls(), 0) << "MAX stays uninitialised";
  google->LoadInterstitialAd();
  google->LoadAppOpenAd();
  google->LoadRewardedAd();
  google->LoadRewardedInterstitialAd();
  max->LoadInterstitial();
  Run(2);
  EXPECT_EQ(LastUnit(Network::AdMob, Format::Interstitial), "LowInterstitialID");
  EXPECT_EQ(LastUnit(Network::AdMob, Format::AppOpen), "LowAppOpenID");
  EXPECT_EQ(Requests(Network::AdMob, Format::Rewarded), 0);
  EXPECT_EQ(Requests(Network::AdMob, Format::RewardedInterstitial), 0);
  EXPECT_EQ(Requests(Network::Max, Format::Interstitial), 0);
  EXPECT_FALSE(max->isInterstitialLoaded());
  EXPECT_FALSE(max->isRewardedLoaded());
  int calls = 0;
  // Unlike a normal device with nothing loaded, where AdMob answers false, a low-memory device
  // must give the caller no answer.
  google->ShowRewardedAd([&](bool) { ++calls; });
  Run(1);
  EXPECT_EQ(calls, 0) << "no callback at all on a low-memory device";

  // Switched back without a second Init: the next load already uses the normal unit, so memory is
  // judged at each load and not once at the start.
  host->memory = true;
  google->LoadInterstitialAd();
  Run(2);
  EXPECT_EQ(LastUnit(Network::AdMob, Format::Interstitial), "InterstitialID");
}

TEST_F(AdaptersTest, EmptyInterstitialUnitDropsTheHeldAdvert) {
  google->LoadInterstitialAd();
  Run(2);
  ASSERT_TRUE(google->isInterstitialLoaded());
  // Proves that a usable advert is held, so that its absence below comes from the empty unit.
  ASSERT_TRUE(google->interstitialAd && google->interstitialAd->CanShowAd());
  ids->InterstitialID = "";
  google->LoadInterstitialAd();
  // Checked without running a frame: the load call itself must drop the advert, not a later
  // callback.
  EXPECT_FALSE(google->interstitialAd);
  EXPECT_FALSE(google->isInterstitialLoaded());
}

// The reward callback of each network: true once earned, false when the advert fails to show, nothing
// when it is closed before the reward.
TEST_F(AdaptersTest, RewardedCallbacksTrueFalseAndNoneOnAnEarlyClose) {
  enum class End { Watch, FailToShow, CloseEarly };
  // Gives the three adapters one shape, so each ending runs against each network. AdMob reports
  // readiness through a field, the other two through a method.
  struct Net {
    const char* name;
    Network network;
    std::function<void()> load;
    std::function<bool()> ready;
    std::function<void(ads::RewardCallback)> show;
  };
  std::vector<Net> nets = {
      {"admob", Network::AdMob, [&] { google->LoadRewardedAd(); }, [&] { return google->RewardedLoaded; },
       [&](ads::RewardCallback cb) { google->ShowRewardedAd(cb); }},
      {"max", Network::Max, [&] { max->LoadRewardedAd(); }, [&] { return max->isRewardedLoaded(); },
       [&](ads::RewardCallback cb) { max->ShowRewardedAd(cb); }},
      {"levelplay", Network::LevelPlay, [&] { levelplay->LoadRewarded(); }, [&] { return levelplay->isRewardedLoaded(); },
       [&](ads::RewardCallback cb) { levelplay->ShowRewardedAd(cb); }},
  };
  InitAll();
  max->InitializeRewardedAds();
  for (const Net& n : nets)
    for (End end : {End::Watch, End::FailToShow, End::CloseEarly}) {
      SCOPED_TRACE(std::string(n.name) + " " + std::to_string(int(end)));
      n.load();
      Run(2);
      ASSERT_TRUE(n.ready());
      // Scripted after the load and before the show, as it is the show that has to fail.
      if (end == End::FailToShow) sim.ScriptShow(n.network, Format::Rewarded, {true, 1, "scripted"});
      // Keeps every answer in order, so a callback that runs twice, or says false and then true,
      // fails as well.
      std::vector<bool> got;
      // Compared as a difference, because the count keeps growing over the nine rounds of this
      // loop.
      int before = host->loadAd;
      n.show([&](bool earned) { got.push_back(earned); });
      Frame();
      if (end == End::Watch) {
        ASSERT_TRUE(sim.Watch(FullScreen()));
        Run(20);
        EXPECT_EQ(got, std::vector<bool>{true});
      } else if (end == End::FailToShow) {
        Run(1);
        EXPECT_EQ(got, std::vector<bool>{false});
      } else {
        // Long enough for the advert to be closable but, as the empty result shows, too short for
        // the reward to be earned.
        Run(6);
        ASSERT_TRUE(sim.Close(FullScreen()));
        Run(1);
        EXPECT_TRUE(got.empty());
      }
      EXPECT_EQ(host->loadAd, before + 1) << "every full-screen advert ends with LoadAd";
      // An advert left open would be taken for the new one in the next round.
      EXPECT_EQ(FullScreen(), 0u);
    }
  // Nothing ready: AdMob says false at once, the others say nothing.
  std::vector<std::string> got;
  google->ShowRewardedAd([&](bool e) { got.push_back(std::string("admob ") + (e ? "true" : "false")); });
  max->ShowRewardedAd([&](bool) { got.push_back("max"); });
  levelplay->ShowRewardedAd([&](bool) { got.push_back("levelplay"); });
  Run(1);
  EXPECT_EQ(got, std::vector<std::string>{"admob false"});
}

TEST_F(AdaptersTest, AppOpenAdvertExpiresFourHoursAfterItLoadedOnTheLocalClock) {
  google->LoadAppOpenAd();
  Run(2);
  ASSERT_TRUE(google->IsAppOpenAdAvailable());
  google->LoadAppOpenAd();
  EXPECT_EQ(Requests(Network::AdMob, Format::AppOpen), 1) << "a valid advert is kept";
  EXPECT_TRUE(engine.log().Contains("orvel => Requsting...AppOpenAd"));
  // Holds on to the advert itself, because the adapter's own member moves on with the next load
  // and the old object is checked after that.
  auto held = google->appOpenAd;
  // 4 * 3600 - 10 = 14,390 seconds is still inside the four hours, even if the 2 seconds already
  // run count too. The next 10 reach 14,400, at which the advert must count as expired.
  sim.AdvanceLocalClock(4 * 3600 - 10);
  EXPECT_TRUE(google->IsAppOpenAdAvailable());
  sim.AdvanceLocalClock(10);
  EXPECT_FALSE(google->IsAppOpenAdAvailable());
  google->LoadAppOpenAd();
  EXPECT_EQ(Requests(Network::AdMob, Format::AppOpen), 2);
  EXPECT_FALSE(held->CanShowAd()) << "the expired advert is destroyed";
  // Showing with nothing available clears the permission and shows nothing.
  google->CanShowAppOpen = true;
  google->ShowAppOpenAd();
  EXPECT_FALSE(google->CanShowAppOpen);
  Frame();
  EXPECT_EQ(FullScreen(), 0u);
}

TEST_F(AdaptersTest, ReturningToTheForegroundRightAfterAnInterstitialShowsNoAppOpenAdvert) {
  google->Init(true);
  google->LoadInterstitialAd();
  google->LoadAppOpenAd();
  Run(2);
  ASSERT_TRUE(google->isInterstitialLoaded());
  ASSERT_TRUE(google->IsAppOpenAdAvailable());
  eng::Device& device = eng::Device::Current();
  auto roundTrip = [&] {
    // The notification and then the main-thread executor each take a frame.
    device.SendToBackground(engine);
    for (int i = 0; i < 3; ++i) Frame();
    device.ReturnToForeground(engine);
    for (int i = 0; i < 3; ++i) Frame();
  };
  google->ShowInterstitialAd();
  Frame();
  // Showing the interstitial withdraws the permission, and this is what keeps the round trips
  // below from opening a second advert.
  EXPECT_FALSE(google->CanShowAppOpen);
  uint64_t id = FullScreen();
  ASSERT_TRUE(sim.Click(id));
  roundTrip();  // the person went to the advertiser's page and came back
  EXPECT_EQ(host->showAppOpen, 0);
  Run(6);
  ASSERT_TRUE(sim.Close(id));
  Frame();
  Frame();
  EXPECT_EQ(host->loadAd, 1);
  roundTrip();  // right after the close: the loading pass has not given the permission back yet
  EXPECT_EQ(host->showAppOpen, 0);
  EXPECT_EQ(FullScreen(), 0u);
  // By now the loading pass after the close has given the permission back, so the next return may
  // show the advert that was loaded at the beginning.
  Run(1.5);
  EXPECT_TRUE(google->CanShowAppOpen);
  roundTrip();
  EXPECT_EQ(host->showAppOpen, 1);
  ASSERT_NE(FullScreen(), 0u);
  EXPECT_EQ(sim.onScreen()[0].format, Format::AppOpen);
  // The app open advert uses the permission up again, so another return would not stack a second
  // one on it.
  EXPECT_FALSE(google->CanShowAppOpen);
}

// The consent flow initialises the networks a second time: each event must still run its handler once.
TEST_F(AdaptersTest, ASecondInitRunsEveryHandlerOnce) {
  InitAll();
  // The repeat is the point of the test: handlers added again without removing the first ones
  // would double every count below.
  InitAll();
  eng::Device& device = eng::Device::Current();
  device.SendToBackground(engine);
  for (int i = 0; i < 3; ++i) Frame();
  device.ReturnToForeground(engine);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(host->showAppOpen, 1) << "one return to the foreground, one request";
  max->ShowNativeBanner();
  Run(2);
  // One impression sends each event once; a handler registered twice would send 2.
  EXPECT_EQ(Sent("ad_impression_MAX_MRec"), 1u);
  EXPECT_EQ(Sent("all_ad_impression"), 1u);
}

TEST_F(AdaptersTest, RevenueReports) {
  // AdMob: micros / 1,000,000 as a 32-bit float, always "USD".
  sdk::adsim::LoadDecision d;
  // Reported as 1,500,000 micros, which divides to 1.5. A 32-bit float holds 1.5 exactly, so the
  // text has no rounding tail.
  d.revenue = 1.5;
  sim.ScriptLoad(Network::AdMob, Format::Interstitial, d);
  google->LoadInterstitialAd();
  Run(1);
  google->ShowInterstitialAd();
  Frame();
  Frame();
  for (const char* e : {"ad_impression_Admob_inter", "all_ad_impression_Inter", "all_ad_impression"}) {
    EXPECT_EQ(Sent(e), 1u) << e;
    EXPECT_EQ(Params(e), (std::vector<std::string>{"value=1.5", "currency=USD"})) << e;
  }
  EXPECT_TRUE(engine.log().Contains("orvel => Admob Revneue is: 1.5 for none"));
  // Ends the interstitial before the MAX part, so that only one full-screen advert is open at a
  // time.
  ASSERT_TRUE(sim.Watch(FullScreen()));
  Run(6);
  // MAX: the six-parameter record, then the format's events with the revenue as reported.
  InitAll();
  // This amount has no exact 32-bit form. Passing it through a float would print extra digits, so
  // the exact text below shows that MAX revenue stays a double.
  d.revenue = 0.0023;
  sim.ScriptLoad(Network::Max, Format::Interstitial, d);
  max->InitializeInterstitialAds();
  Run(1);
  ASSERT_TRUE(max->isInterstitialLoaded());
  max->ShowInterstitialAd();
  Frame();
  Frame();
  EXPECT_EQ(Params("ad_impression"), (std::vector<std::string>{"ad_platform=AppLovin", "ad_source=AppLovin",
                                                                "ad_unit_name=AppLovinInterstitialID", "ad_format=INTER",
                                                                "value=0.0023", "currency=USD"}));
  // Two of these names were also sent by the AdMob part; Params reads the latest event, which is
  // the MAX one.
  for (const char* e : {"ad_impression_MAX_inter", "all_ad_impression_Inter", "all_ad_impression"})
    EXPECT_EQ(Params(e), (std::vector<std::string>{"value=0.0023", "currency=USD"})) << e;
  EXPECT_TRUE(engine.log().Contains("orvel => Applovin MAX Revneue is: 0.0023 for AppLovin"));
  // LevelPlay: per impression, "currency" before "value"; only exact unit kinds get format events.
  size_t before = SentNames().size();
  auto data = std::make_shared<sdk::levelplay::IronSourceImpressionData>();
  data->adUnit = "interstitial";
  data->adNetwork = "ironSource";
  data->instanceName = "Bidding";
  data->revenue = 0.01;
  levelplay->ImpressionSuccessEvent(data);
  auto names = SentNames();
  EXPECT_EQ(std::vector<std::string>(names.begin() + long(before), names.end()),
            (std::vector<std::string>{"ad_impression", "IS_ad_impression", "ad_impression_IS_inter",
                                      "all_ad_impression_Inter", "all_ad_impression"}));
  EXPECT_EQ(Params("IS_ad_impression"), (std::vector<std::string>{"ad_platform=ironSource", "ad_source=ironSource",
                                                                   "ad_unit_name=Bidding", "ad_format=interstitial",
                                                                   "currency=USD", "value=0.01"}));
  before = SentNames().size();
  // The capital letter keeps this from matching a known unit kind, so only the two general records
  // are sent. The null impression that follows must add nothing.
  data->adUnit = "Banner";
  levelplay->ImpressionSuccessEvent(data);
  levelplay->ImpressionSuccessEvent(nullptr);
  names = SentNames();
  EXPECT_EQ(std::vector<std::string>(names.begin() + long(before), names.end()),
            (std::vector<std::string>{"ad_impression", "IS_ad_impression"}));
}

TEST_F(AdaptersTest, BannerChainFromAdMobToTheInHouseBannerInRealTimeSteps) {
  InitAll();
  std::vector<std::pair<double, std::string>> lines;
  engine.log().AddListener([&](const eng::LogLine& l) {
    if (l.text.find("Banner") != std::string::npos) lines.emplace_back(eng::Time::unscaledTime(), l.text);
  });
  // Two failures use up both AdMob requests and the third uses up LevelPlay, which leaves only the
  // in-house banner.
  FailNext(Network::AdMob, Format::Banner, 2);
  FailNext(Network::LevelPlay, Format::Banner, 1);
  eng::Time::SetTimeScale(0);  // the steps count real time
  google->ShowBanner();
  Run(3);
  // Finds the time of the first line that matches exactly. A missing line records a failure and
  // gives -1, so the test goes on to its other checks.
  auto at = [&](const std::string& text) {
    for (auto& [t, s] : lines)
      if (s == text) return t;
    ADD_FAILURE() << "missing line " << text;
    return -1.0;
  };
  double secondFailed = at("orvel => Admob Second Banner Failed");
  double levelPlayAsked = at("orvel => Requsting LevelPlay Banner");
  // Called only for its check that the line exists; the time is not needed.
  at("orvel => Admob First Banner Failed");
  // The step between the networks is at least 0.1 seconds. The tiny allowance covers rounding in
  // the subtraction, and the next line keeps the step from growing to 0.2.
  EXPECT_GE(levelPlayAsked - secondFailed, 0.1 - 1e-9);
  EXPECT_LT(levelPlayAsked - secondFailed, 0.2);
  EXPECT_EQ(Requests(Network::AdMob, Format::Banner), 2) << "no third AdMob request";
  EXPECT_EQ(LastUnit(Network::AdMob, Format::Banner), "LowBanner");
  EXPECT_EQ(bannerInHouse->shown, 1);
  EXPECT_TRUE(bannerInHouse->visible);
  // The request was for the small banner, so the large in-house one must stay out of it.
  EXPECT_EQ(largeBannerInHouse->shown, 0);
  EXPECT_TRUE(sim.onScreen().empty());
  eng::Time::SetTimeScale(1);

  // The next request that fills hides the in-house banner and shows the network's at its place and size.
  google->ShowBanner();
  Run(2);
  EXPECT_FALSE(bannerInHouse->visible);
  ASSERT_EQ(sim.onScreen().size(), 1u);
  auto s = sim.onScreen()[0];
  EXPECT_EQ(s.network, Network::AdMob);
  EXPECT_EQ(s.anchor, "bottom");
  EXPECT_EQ(s.width, 320);
  EXPECT_EQ(s.height, 50);
}

TEST_F(AdaptersTest, CollapsibleFailureRequestsTheMainBannerWithItsOwnSettings) {
  // The two positions differ on purpose: an anchor of "bottom" below proves that the fallback used
  // the main banner's setting and not the one for the collapsible.
  host->collapsibleBannerPosition = AdPosition::Top;
  host->bannerPosition = BannerPosition::Bottom;
  FailNext(Network::AdMob, Format::Banner, 1);
  google->ShowCollapsibleBanner();
  Run(2);
  auto reqs = sim.requests();
  // The fallback is an ordinary second request with its own unit, not a repeat of the first.
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].unit, "CollapsibleBannerID");
  EXPECT_EQ(reqs[1].unit, "BannerID");
  ASSERT_EQ(sim.onScreen().size(), 1u);
  EXPECT_EQ(sim.onScreen()[0].anchor, "bottom");
  EXPECT_FALSE(sim.onScreen()[0].collapsible);
  // A collapsible banner that fills carries the extra.
  google->ShowCollapsibleBanner();
  Run(2);
  EXPECT_TRUE(google->bannercollapsible->IsCollapsible());
}

TEST_F(AdaptersTest, NativeFailureGoesToMaxWhenItHasAUnitElseToTheInHouseNative) {
  InitAll();
  host->nativeAdsPositions = NativeBannerPosition::Centered;
  // With a MAX unit: MAX is asked, and its own failure shows the in-house native 0.1 s later.
  FailNext(Network::AdMob, Format::MRec, 1);
  FailNext(Network::Max, Format::MRec, 1);
  google->ShowNativeBanner();
  Run(0.5);
  EXPECT_EQ(LastUnit(Network::Max, Format::MRec), "AppLovinNativeBannerID");
  Run(1);
  EXPECT_EQ(nativeInHouse->shown, 1);
  // Two networks failed, but the event is counted once.
  EXPECT_EQ(sdk::firebase::Analytics::Get().Count("N_Banner_Failed"), 1u);
  // Without one: straight to the in-house native.
  ids->AppLovinNativeBannerID = "";
  // Called after the change, so that MAX takes over the empty unit.
  max->GetIds();
  FailNext(Network::AdMob, Format::MRec, 1);
  google->ShowNativeBanner();
  Run(1);
  // Still the single request from the first half: without a unit MAX is passed over and not asked
  // in vain.
  EXPECT_EQ(Requests(Network::Max, Format::MRec), 1);
  EXPECT_EQ(nativeInHouse->shown, 2);
  // A native banner that fills sits bottom-left for Centered, at the phone's medium-rectangle size.
  google->ShowNativeBanner();
  Run(1);
  ASSERT_EQ(sim.onScreen().size(), 1u);
  EXPECT_EQ(sim.onScreen()[0].anchor, "bottom-left");
  EXPECT_EQ(sim.onScreen()[0].width, 300);
  EXPECT_TRUE(google->NativeStatus());
}

// HideBanner / HideNative: a hidden view is shown again without a request; Destroy*: a fresh request each time.
TEST_F(AdaptersTest, ShowingAgainFollowsTheBehaviourOnHide) {
  struct Slot {
    const char* name;
    Format format;
    // Banner and collapsible follow the same host setting; the native banner has its own.
    std::function<void(bool keep)> behaviour;
    std::function<void()> show, hide;
  };
  std::vector<Slot> slots = {
      {"banner", Format::Banner,
       [&](bool keep) { host->BannerBehaviourOnHide = keep ? BannerBehavior::HideBanner : BannerBehavior::DestroyBanner; },
       [&] { google->ShowBanner(); }, [&] { google->HideBanner(); }},
      {"collapsible", Format::Banner,
       [&](bool keep) { host->BannerBehaviourOnHide = keep ? BannerBehavior::HideBanner : BannerBehavior::DestroyBanner; },
       [&] { google->ShowCollapsibleBanner(); }, [&] { google->HideCollapsibleBanner(); }},
      {"native", Format::MRec,
       [&](bool keep) { host->NativeBehaviourOnHide = keep ? NativeBehavior::HideNative : NativeBehavior::DestroyNative; },
       [&] { google->ShowNativeBanner(); }, [&] { google->HideNativeBanner(); }},
  };
  for (const Slot& slot : slots)
    for (bool keep : {true, false}) {
      // The hiding round comes first and leaves a hidden view behind. The destroying round must
      // not reuse it, which its count of two requests confirms.
      SCOPED_TRACE(std::string(slot.name) + (keep ? " hide" : " destroy"));
      slot.behaviour(keep);
      int before = Requests(Network::AdMob, slot.format);
      slot.show();
      Run(1);
      ASSERT_EQ(sim.onScreen().size(), 1u);
      uint64_t first = sim.onScreen()[0].id;
      slot.hide();
      Frame();
      EXPECT_TRUE(sim.onScreen().empty());
      slot.show();
      Run(1);
      ASSERT_EQ(sim.onScreen().size(), 1u);
      // With hiding, the first show asks and the second reuses the view, so the count grows by 1.
      // With destroying, each show asks, so it grows by 2.
      EXPECT_EQ(Requests(Network::AdMob, slot.format), before + (keep ? 1 : 2));
      // The same id means the very same view came back, which the request count alone would not
      // prove.
      EXPECT_EQ(sim.onScreen()[0].id == first, keep);
      slot.hide();
      Frame();
    }
}

TEST_F(AdaptersTest, MaxAppOpenTiersShareTheHighTierHandlersAndTheMediumRectangleEdges) {
  // Has to be on before the start, because the first line counted below comes from a load that the
  // start makes.
  max->ShowDebug = true;
  InitAll();  // the SDK's start registers the high tier and loads it
  Run(2);
  EXPECT_EQ(engine.log().Count("Loaded AppOpen"), 1u);
  max->LoadLowAppOpenAd();
  Run(2);
  EXPECT_EQ(engine.log().Count("Loaded AppOpen"), 2u) << "the low tier's load reaches the high-tier handler";
  // Set by hand so that the check after the show can see MAX withdrawing a permission that the
  // AdMob adapter holds.
  google->CanShowAppOpen = true;
  max->ShowLowAppOpenAd();
  Frame();
  EXPECT_FALSE(google->CanShowAppOpen);
  // The low tier's show is reported under the high tier's event name, since both tiers share those
  // handlers. Giving the low tier its own handlers would move this count to the next line.
  EXPECT_EQ(Sent("MAX_HAppOpen_Shown"), 1u);
  EXPECT_EQ(Sent("MAX_LAppOpen_Shown"), 0u);
  ASSERT_NE(FullScreen(), 0u);
  EXPECT_EQ(sim.onScreen()[0].unit, "AppLovinLowAppOpenID");
  WatchToEnd();

  host->nativeAdsPositions = NativeBannerPosition::Centered;
  max->ShowNativeBanner();
  Run(1);
  ASSERT_EQ(sim.onScreen().size(), 1u);
  EXPECT_EQ(sim.onScreen()[0].anchor, "bottom-left");
  EXPECT_TRUE(max->NativeStatus());
  // A failure that arrives once native banners are no longer allowed shows nothing, and is still logged.
  sdk::adsim::LoadDecision late;
  late.fill = false;
  // The delay leaves room to withdraw the permission while the request is still on its way.
  late.latency = 0.5;
  sim.ScriptLoad(Network::Max, Format::MRec, late);
  max->ShowNativeBanner();
  native->CanShowNative = false;
  Run(1);
  EXPECT_FALSE(max->NativeStatus());
  EXPECT_EQ(nativeInHouse->shown, 0);
  EXPECT_EQ(Sent("N_Banner_Failed"), 1u);
}

TEST_F(AdaptersTest, ALevelPlayBannerHidesOnlyTheAdMobMainBannerAndTheInHouseBanners) {
  InitAll();
  google->ShowBanner();
  Run(1);
  google->ShowCollapsibleBanner();
  Run(1);
  max->ShowBanner();  // hides the AdMob main banner on loading
  Run(1);
  // The MAX banner hid this view when it loaded. Showing it directly puts banners of both networks
  // on screen, so the test can see which ones LevelPlay removes.
  google->bannerView->Show();
  bannerInHouse->ShowAd();
  auto visible = [&] {
    std::vector<std::string> out;
    for (const auto& s : sim.onScreen())
      out.push_back(std::string(sdk::adsim::NetworkName(s.network)) + (s.collapsible ? " collapsible" : ""));
    // Sorted by name, so the comparison does not depend on the order in which the adverts
    // appeared.
    std::sort(out.begin(), out.end());
    return out;
  };
  // Stops the test if the setting-up did not leave all three visible, since the comparison after
  // LevelPlay would then mean nothing.
  ASSERT_EQ(visible(), (std::vector<std::string>{"admob", "admob collapsible", "max"}));
  levelplay->ShowBanner();
  Run(1);
  EXPECT_EQ(visible(), (std::vector<std::string>{"admob collapsible", "levelplay", "max"}));
  EXPECT_FALSE(bannerInHouse->visible);
  // With no banner size wanted: the LevelPlay banner goes, the request line is written, nothing loads.
  host->Banner = BannerType::None;
  // The line was already written by the earlier request, so only the increase by one matters.
  size_t lines = engine.log().Count("orvel => Requsting LevelPlay Banner");
  levelplay->ShowBanner();
  Run(1);
  EXPECT_EQ(visible(), (std::vector<std::string>{"admob collapsible", "max"}));
  EXPECT_EQ(engine.log().Count("orvel => Requsting LevelPlay Banner"), lines + 1);
  // Still the one request from before: the log line is written although nothing is asked for.
  EXPECT_EQ(Requests(Network::LevelPlay, Format::Banner), 1);
}

TEST_F(AdaptersTest, TabletSizesAndTheDeviceRule) {
  struct Case { int w, h; float dpi; ENUM_Device_Type type; };
  // The third screen measures about 14 inches (2827 pixels / 200) and is still a phone, so the
  // diagonal alone does not decide: its sides are 2.13 to 1, against 1.33 to 1 for the tablet. The
  // empty screen must also come out as a phone.
  for (Case c : {Case{1600, 1080, 400, ENUM_Device_Type::Phone}, Case{2048, 1536, 264, ENUM_Device_Type::Tablet},
                 Case{2560, 1200, 200, ENUM_Device_Type::Phone}, Case{0, 0, 0, ENUM_Device_Type::Phone}})
    EXPECT_EQ(DeviceTypeChecker::TypeOf(c.w, c.h, c.dpi), c.type) << c.w << "x" << c.h;
  // The diagonal of 2048 by 1536 is 2560 pixels, and 2560 / 264 is about 9.70 inches.
  EXPECT_NEAR(DeviceTypeChecker::DiagonalInches(2048, 1536, 264), 9.7, 0.05);
  eng::DeviceProfile tablet;
  tablet.screenWidth = 2048;
  tablet.screenHeight = 1536;
  tablet.dpi = 264;
  // Applied before the banners are requested, because the sizes are expected to follow the device.
  eng::Device::Current().ApplyProfile(tablet);
  google->ShowBanner();
  google->ShowNativeBanner();
  Run(2);
  std::vector<std::pair<int, int>> sizes;
  for (auto& s : sim.onScreen()) sizes.emplace_back(s.width, s.height);
  // Sorting puts the 400 wide native banner before the 468 wide one, whichever loaded first. On a
  // phone the same two are 300 and 320 wide.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{400, 400}, {468, 90}}));
}

// The plain sentences are written only with DebugMode / ShowDebug on; the "orvel => " lines always, except
// the four AdMob load lines that are diagnostics all the same.
TEST_F(AdaptersTest, PlainDiagnosticsOnlyInDebugModeTheOrvelLinesAlways) {
  const std::vector<std::string> diagnostics = {
      "Initialization complete.",
      "orvel => Admob Interstitial ad loaded.",
      "Rewarded ad failed to load with error: No fill.",
      "Interstitial ad opening.",
      "Interstitial ad recorded an impression.",
      "Interstitial ad received a paid event. (currency: USD, value: ",
      "Interstitial ad closed.",
      "Requesting App Open ad.",
      "[ErrorInfo code: 204, message: No fill.]",  // MAX Logger: the rewarded load failure
      "InterstitialOnAdReadyEvent",               // LevelPlay Logger
  };
  const std::vector<std::string> always = {
      "orvel => Admob Revneue is: ",
      "orvel => Requsting...AppOpenAd",
      "orvel => Applovin Interstitial ad loaded.",
  };
  max->InitializeInterstitialAds();
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "debug" : "quiet");
    google->DebugMode = debug;
    max->ShowDebug = debug;
    levelplay->ShowDebug = debug;
    // Emptied for each round, so the debug round cannot pass on lines from the quiet one.
    engine.log().Clear();
    InitAll();
    google->LoadInterstitialAd();
    google->LoadAppOpenAd();
    // Loads that fail are part of the script, because two of the diagnostics are written only on a
    // failure.
    FailNext(Network::AdMob, Format::Rewarded);
    google->LoadRewardedAd();
    FailNext(Network::Max, Format::Rewarded);
    max->InitializeRewardedAds();
    max->LoadInterstitial();
    levelplay->LoadInterstitial();
    Run(2);
    google->ShowInterstitialAd();
    WatchToEnd();
    // Compared with the flag itself, so one line checks both sides: absent in the quiet round and
    // present in the debug round.
    for (const auto& line : diagnostics) EXPECT_EQ(engine.log().Contains(line), debug) << line;
    for (const auto& line : always) EXPECT_TRUE(engine.log().Contains(line)) << line;
    // Plays the adverts that the other two networks loaded, so the second round does not start
    // with them still held.
    max->ShowInterstitialAd();
    WatchToEnd();
    levelplay->ShowInterstitialAd();
    WatchToEnd();
  }
}

TEST_F(AdaptersTest, AdapterCallbacksRunOnTheMainThreadWhateverThreadThePersonActsFrom) {
  auto main = std::this_thread::get_id();
  std::vector<std::thread::id> seen;
  // Every log line records its thread, so handlers that only write diagnostics are covered as well
  // as the reward callbacks. Debug mode is switched on to have more such lines.
  engine.log().AddListener([&](const eng::LogLine&) { seen.push_back(std::this_thread::get_id()); });
  google->DebugMode = true;
  InitAll();
  max->InitializeRewardedAds();
  google->LoadRewardedAd();
  Run(2);
  for (auto show : {std::function<void(ads::RewardCallback)>([&](auto cb) { google->ShowRewardedAd(cb); }),
                    std::function<void(ads::RewardCallback)>([&](auto cb) { max->ShowRewardedAd(cb); })}) {
    show([&](bool) { seen.push_back(std::this_thread::get_id()); });
    Frame();
    uint64_t id = FullScreen();
    ASSERT_NE(id, 0u);
    // Clicks and watches from another thread, as a person's action may arrive outside the main
    // one. The thread is joined before the frames run, so what it caused has to be passed on
    // through them.
    std::thread person([&] { sim.Click(id); sim.Watch(id); });
    person.join();
    Run(20);
  }
  // Guards the loop below, which would pass without checking anything if nothing had been
  // recorded.
  EXPECT_GT(seen.size(), 10u);
  // Stops at the first wrong thread, where going on would repeat the same failure for each entry.
  for (auto t : seen) ASSERT_EQ(t, main);
}

}  // namespace
