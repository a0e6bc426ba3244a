/*
 * Exercises the simulated advert networks both directly, through the simulator's load, show,
 * watch, click and close calls, and through the AdMob, MAX, LevelPlay and consent interfaces. A
 * typical test sets a profile or scripts a decision, requests a load, advances the world until the
 * callback has run, then shows the advert and compares the events it collected. Callbacks are
 * expected as frames advance, not inside the request, so the stepping between a call and its check
 * matters. The simulator, the device and the time scale are reached through global accessors, so a
 * test changes shared state rather than a copy of its own.
 */
#include <thread>

#include "platform/device/Device.h"
#include "platform/engine/Time.h"
#include "platform/ui/Pointer.h"
#include "platform/sdk/admob/MobileAds.h"
#include "platform/sdk/admob/Ump.h"
#include "platform/sdk/adsim/AdSim.h"
#include "platform/sdk/levelplay/IronSource.h"
#include "platform/sdk/max/MaxSdk.h"
#include "tests/sdk/SdkTest.h"

using namespace sdk::adsim;

namespace {

class AdSimTest : public sdk_test::SdkTest {
 protected:
  AdSim& sim = AdSim::Get();
  std::vector<std::string> events;

  // The only advert on screen.
  ScreenAdvert Screen() {
    auto list = sim.onScreen();
    // EXPECT is used because ASSERT cannot appear in a function that returns a value. The test
    // therefore continues after a wrong count, and an empty list has to yield a default advert
    // instead of reading front().
    EXPECT_EQ(list.size(), 1u);
    return list.empty() ? ScreenAdvert{} : list.front();
  }
  void Frames(int n) { for (int i = 0; i < n; ++i) Frame(); }
};

TEST_F(AdSimTest, TheDefaultProfileFillsEveryFormatOfEveryNetwork) {
  Profile p;
  for (int n = 0; n < kNetworks; ++n)
    for (int f = 0; f < kFormats; ++f) EXPECT_EQ(p.formats[n][f].fillRate, 1.0);
  // The shipped profile file reads and keeps that promise.
  std::string error;
  ASSERT_TRUE(Profile::Load(world.RepoRoot() + "/assets/ads/networks.json", p, error)) << error;
  // p already held 1.0 everywhere before the file was read, so this pass catches a file that
  // lowers a rate, not one that leaves a field out.
  for (int n = 0; n < kNetworks; ++n)
    for (int f = 0; f < kFormats; ++f) EXPECT_EQ(p.formats[n][f].fillRate, 1.0) << NetworkName(Network(n)) << FormatName(Format(f));
}

TEST_F(AdSimTest, ABadProfileNamesTheFieldAndKeepsThePreviousOne) {
  struct Case { const char* json; const char* error; };
  Case cases[] = {
      {"[1]", "expected an object at the top"},
      {"{\"networks\": {\"admob\": {\"interstitial\": {\"fillRate\": 2}}}}", "networks.admob.interstitial.fillRate: out of range"},
      {"{\"networks\": {\"unity\": {}}}", "networks.unity: unknown network"},
      {"{\"networks\": {\"max\": {\"native\": {}}}}", "networks.max.native: unknown format"},
      {"{\"networks\": {\"max\": {\"banner\": {\"latency\": {\"min\": 2, \"max\": 1}}}}}", "latency: max is below min"},
      {"{\"networks\": {\"max\": {\"banner\": {\"fillrate\": 1}}}}", "banner.fillrate: unknown field"},
      {"{not json", "not valid JSON"},
  };
  for (const Case& c : cases) {
    Profile p;
    // The country serves as a marker: a rejected text must leave the caller's profile as it was.
    // The error is matched by a fragment, since the full message may carry a longer path in front
    // of it.
    p.country = "keep";
    std::string error;
    EXPECT_FALSE(Profile::Parse(c.json, p, error)) << c.json;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(p.country, "keep");
  }
}

TEST_F(AdSimTest, ProfileFillRateLatencyAndCountry) {
  Profile p;
  std::string error;
  // The DE block overrides the base fill rate of 1 with 0, so a load that would otherwise fill
  // comes back empty. Equal latency bounds fix the answer at 2 s: nothing yet at 1.5 s, done by
  // 2.5 s.
  ASSERT_TRUE(Profile::Parse(R"({"country": "DE", "networks": {"max": {"interstitial": {
      "fillRate": 1, "latency": {"min": 2, "max": 2},
      "countries": {"DE": {"fillRate": 0, "revenueScale": 2}}}}}})", p, error)) << error;
  sim.SetProfile(p);
  LoadResult got;
  bool done = false;
  sim.Load(Network::Max, Format::Interstitial, "unit", [&](const LoadResult& r) { got = r; done = true; });
  world.Run(1.5);
  EXPECT_FALSE(done) << "answers after its latency";
  world.Run(1);
  ASSERT_TRUE(done);
  EXPECT_FALSE(got.advert) << "the country's fill rate holds";
  EXPECT_EQ(sim.stats(Network::Max, Format::Interstitial).noFills, 1);
}

TEST_F(AdSimTest, NothingFillsWhileTheDeviceIsOffline) {
  sim.SetProfile(Profile{});  // every format fills
  // The callback writes to locals of this lambda, so the 3 s run must outlast the load's latency;
  // an answer arriving after the return would write to variables that no longer exist.
  auto load = [&] {
    LoadResult got;
    bool done = false;
    sim.Load(Network::AdMob, Format::Interstitial, "unit", [&](const LoadResult& r) { got = r; done = true; });
    world.Run(3);
    EXPECT_TRUE(done);
    return got;
  };
  eng::Device::Current().SetInternetReachability(eng::NetworkReachability::NotReachable);
  LoadResult offline = load();
  EXPECT_FALSE(offline.advert);
  EXPECT_EQ(offline.code, 2);
  EXPECT_NE(offline.message.find("offline"), std::string::npos) << offline.message;
  eng::Device::Current().SetInternetReachability(eng::NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_TRUE(load().advert) << "back online, the profile's fill rate holds again";
}

TEST_F(AdSimTest, ScriptedLoadsWaitForTheTestAndShowsFollowTheScript) {
  // In scripted mode a load stays in pendingLoads until AnswerLoad names its id, however many
  // frames pass. An id that is not pending is refused with false.
  sim.SetScripted(true);
  AdvertPtr ad;
  sim.Load(Network::AdMob, Format::Rewarded, "r", [&](const LoadResult& r) { ad = r.advert; });
  Frames(5);
  ASSERT_EQ(sim.pendingLoads().size(), 1u);
  EXPECT_FALSE(ad);
  LoadDecision fill;
  fill.revenue = 0.5;
  ASSERT_TRUE(sim.AnswerLoad(sim.pendingLoads()[0].id, fill));
  EXPECT_FALSE(sim.AnswerLoad(999, fill));
  Frames(2);
  ASSERT_TRUE(ad);
  EXPECT_EQ(ad->revenue, 0.5);

  sim.ScriptShow(Network::AdMob, Format::Rewarded, ShowDecision{true, 7, "scripted failure"});
  sim.Show(ad, [&](const ShowEvent& e) { events.push_back(std::to_string(int(e.kind)) + e.message); });
  Frames(1);
  // The message is joined to the event kind, so one comparison checks both. A single entry also
  // proves that no Opened event came before the failure.
  EXPECT_EQ(events, (std::vector<std::string>{std::to_string(int(ShowEvent::Kind::Failed)) + "scripted failure"}));
  EXPECT_TRUE(sim.onScreen().empty());
}

TEST_F(AdSimTest, WatchedRewardedAdvertRewardsBeforeItClosesAndCoversTheScreenMeanwhile) {
  // A decision scripted ahead answers the next load of this network and format without switching
  // the whole simulator to scripted mode, which is why two frames are enough here.
  sim.ScriptLoad(Network::AdMob, Format::Rewarded, LoadDecision{});
  AdvertPtr ad;
  sim.Load(Network::AdMob, Format::Rewarded, "r", [&](const LoadResult& r) { ad = r.advert; });
  Frames(2);
  ASSERT_TRUE(ad);
  std::vector<ShowEvent::Kind> kinds;
  sim.Show(ad, [&](const ShowEvent& e) { kinds.push_back(e.kind); });
  EXPECT_TRUE(kinds.empty()) << "nothing is delivered inside the call";
  ScreenAdvert s = Screen();
  EXPECT_TRUE(s.fullScreen);
  EXPECT_EQ(s.format, Format::Rewarded);
  EXPECT_FALSE(sim.CanShow(*ad)) << "a full-screen advert shows once";
  EXPECT_FALSE(sim.Close(s.id)) << "no close at once";
  std::string error;
  EXPECT_FALSE(sim.Click(12345, &error));
  EXPECT_NE(error.find("no advert"), std::string::npos);
  ASSERT_TRUE(sim.Click(s.id));
  ASSERT_TRUE(sim.Watch(s.id));
  world.Run(20);
  using K = ShowEvent::Kind;
  // The click was requested before any frame had run, yet it is expected after the three opening
  // events. The reward must precede Closed, so code that handles the close can already know
  // whether one was earned.
  EXPECT_EQ(kinds, (std::vector<K>{K::Opened, K::Impression, K::Paid, K::Clicked, K::Reward, K::Closed}));
  EXPECT_TRUE(sim.onScreen().empty());
  FormatStats st = sim.stats(Network::AdMob, Format::Rewarded);
  EXPECT_EQ(st.impressions, 1);
  EXPECT_EQ(st.rewards, 1);
  EXPECT_EQ(st.clicks, 1);
}

TEST_F(AdSimTest, ClosedEarlyNoRewardAndAPausingAdvertGivesTheTimeScaleBack) {
  AdvertPtr ad;
  sim.Load(Network::LevelPlay, Format::Rewarded, "k", [&](const LoadResult& r) { ad = r.advert; });
  world.Run(2);
  ASSERT_TRUE(ad);
  // Starting from 0.5 instead of the usual 1 tells restoring the earlier scale apart from simply
  // resetting it to 1. The final true passed to Show asks for the pause, which takes effect inside
  // the call.
  eng::Time::SetTimeScale(0.5f);
  std::vector<ShowEvent::Kind> kinds;
  sim.Show(ad, [&](const ShowEvent& e) { kinds.push_back(e.kind); }, true);
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  // The time scale is 0 during this run, so the countdown to the close button cannot depend on
  // scaled game time.
  world.Run(6);  // the close appears after 5 s
  ScreenAdvert s = Screen();
  EXPECT_TRUE(s.closeOffered);
  ASSERT_TRUE(sim.Close(s.id));
  Frames(1);
  EXPECT_EQ(kinds.back(), ShowEvent::Kind::Closed);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), ShowEvent::Kind::Reward), 0);
  EXPECT_EQ(eng::Time::timeScale(), 0.5f);
}

TEST_F(AdSimTest, ExpiredAndSecondFullScreenAdvertsFailToShow) {
  Profile p;
  // The loads below ask for Network::AdMob, so index 0 has to be its enum value. Zero latency lets
  // both adverts arrive within two frames, before either can reach the 10 s expiry.
  p.formats[0][int(Format::Interstitial)].expiry = 10;
  p.formats[0][int(Format::Interstitial)].latency = {0, 0};
  sim.SetProfile(p);
  AdvertPtr a, b;
  sim.Load(Network::AdMob, Format::Interstitial, "i", [&](const LoadResult& r) { a = r.advert; });
  sim.Load(Network::AdMob, Format::Interstitial, "i", [&](const LoadResult& r) { b = r.advert; });
  Frames(2);
  ASSERT_TRUE(a && b);
  std::vector<std::string> failures;
  auto sink = [&](const ShowEvent& e) { if (e.kind == ShowEvent::Kind::Failed) failures.push_back(e.message); };
  sim.Show(a, sink);
  // The first advert still holds the screen, so only this second show may add to failures.
  sim.Show(b, sink);
  Frames(1);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("Another full-screen ad"), std::string::npos);
  world.Run(11);
  EXPECT_FALSE(sim.CanShow(*b));
}

TEST_F(AdSimTest, BannersAreListedWithPositionAndSizeAndCoverTheirRectangle) {
  eng::Device::Current().SetResolution(1080, 2400, true);  // 420 dpi
  auto& covers = eng::ScreenCovers::Of(engine);
  auto view = sdk::admob::BannerView::Create("b", sdk::admob::AdSize::Banner(), sdk::admob::AdPosition::Bottom);
  int loaded = 0, paid = 0;
  view->OnBannerAdLoaded.Add([&] { ++loaded; });
  view->OnAdPaid.Add([&](sdk::admob::AdValue) { ++paid; });
  view->LoadAd({});
  world.Run(2);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(paid, 1);
  ScreenAdvert s = Screen();
  EXPECT_FALSE(s.fullScreen);
  EXPECT_EQ(s.anchor, "bottom");
  EXPECT_EQ(s.width, 320);
  EXPECT_EQ(s.height, 50);
  ASSERT_EQ(covers.entries().size(), 1u);
  // This refers to the live entry's data, so it is used for the press before Hide empties the
  // list.
  const eng::ScreenCover& cover = covers.entries()[0].cover;
  EXPECT_EQ(cover.name, "AdMob banner");
  EXPECT_FALSE(cover.fullScreen);
  // At 420 dpi one density-independent unit is 420 / 160 = 2.625 pixels, so the 320 by 50 banner
  // measures 840 by about 131 pixels. The press at (540, 50) below is halfway across the screen
  // and within that height.
  EXPECT_NEAR(cover.rect.width, 840, 1);
  EXPECT_NEAR(cover.rect.y, 0, 1) << "at the bottom of the screen";
  // A press on the banner is a click.
  int clicks = 0;
  view->OnAdClicked.Add([&] { ++clicks; });
  cover.onPress({540, 50});
  Frame();
  EXPECT_EQ(clicks, 1);
  view->Hide();
  EXPECT_TRUE(sim.onScreen().empty());
  EXPECT_TRUE(covers.entries().empty());
  // Hide takes away both the advert and its screen cover, but the loaded banner survives: Show
  // brings it back with no second LoadAd.
  view->Show();
  EXPECT_EQ(sim.onScreen().size(), 1u);
  view->Destroy();
  EXPECT_TRUE(sim.onScreen().empty());
}

TEST_F(AdSimTest, VendorEventOrders) {
  // AdMob: opened, impression, paid, reward, closed.
  std::vector<std::string> log;
  std::shared_ptr<sdk::admob::RewardedAd> rewarded;
  sdk::admob::RewardedAd::Load("r", {}, [&](auto ad, auto) { rewarded = ad; });
  // MAX: displayed, revenue, reward, hidden.
  auto& maxcb = sdk::max::MaxSdkCallbacks::Rewarded();
  maxcb.OnAdDisplayedEvent.Add([&](auto, auto) { log.push_back("max displayed"); });
  maxcb.OnAdRevenuePaidEvent.Add([&](auto, auto) { log.push_back("max revenue"); });
  maxcb.OnAdReceivedRewardEvent.Add([&](auto, auto, auto) { log.push_back("max reward"); });
  maxcb.OnAdHiddenEvent.Add([&](auto, auto) { log.push_back("max hidden"); });
  sdk::max::MaxSdk::LoadRewardedAd("m");
  // LevelPlay: opened, impression data, rewarded, closed.
  auto& ls = sdk::levelplay::IronSource::Agent();
  ls.init("key");
  auto& lcb = sdk::levelplay::IronSourceRewardedVideoEvents::Get();
  lcb.onAdOpenedEvent.Add([&](auto) { log.push_back("is opened"); });
  lcb.onAdRewardedEvent.Add([&](auto, auto) { log.push_back("is rewarded"); });
  lcb.onAdClosedEvent.Add([&](auto) { log.push_back("is closed"); });
  sdk::levelplay::IronSourceEvents::Get().onImpressionDataReadyEvent.Add([&](auto d) { log.push_back("is impression " + d->adUnit); });
  // LevelPlay gets a frame after init before its load is requested; the next test shows a load
  // failing while it is not initialised.
  Frames(1);
  ls.loadRewardedVideo();
  world.Run(2);
  ASSERT_TRUE(rewarded);
  ASSERT_TRUE(sdk::max::MaxSdk::IsRewardedAdReady("m"));
  ASSERT_TRUE(ls.isRewardedVideoAvailable());

  // AdMob handlers belong to the loaded advert object, so they can be added only once the load has
  // answered. The MAX and LevelPlay handlers sit on shared event objects and were added
  // beforehand.
  rewarded->OnAdFullScreenContentOpened.Add([&] { log.push_back("admob opened"); });
  rewarded->OnAdImpressionRecorded.Add([&] { log.push_back("admob impression"); });
  rewarded->OnAdPaid.Add([&](sdk::admob::AdValue v) { log.push_back("admob paid " + v.CurrencyCode); });
  rewarded->OnAdFullScreenContentClosed.Add([&] { log.push_back("admob closed"); });
  // Screen() expects exactly one advert, so each show has to be closed before the next begins. The
  // 16 s run provides for that and keeps the three vendors' events from mixing in the shared log.
  auto watch = [&] {
    Frames(1);
    ASSERT_TRUE(sim.Watch(Screen().id));
    world.Run(16);
  };
  rewarded->Show([&](sdk::admob::Reward) { log.push_back("admob reward"); });
  watch();
  sdk::max::MaxSdk::ShowRewardedAd("m");
  watch();
  ls.showRewardedVideo();
  watch();
  EXPECT_EQ(log, (std::vector<std::string>{"admob opened", "admob impression", "admob paid USD", "admob reward", "admob closed",
                                           "max displayed", "max revenue", "max reward", "max hidden",
                                           "is opened", "is impression rewarded_video", "is rewarded", "is closed"}));
}

TEST_F(AdSimTest, LevelPlayWithoutAKeyStaysIdle) {
  auto& ls = sdk::levelplay::IronSource::Agent();
  ls.init("");
  int failed = 0;
  sdk::levelplay::IronSourceInterstitialEvents::Get().onAdLoadFailedEvent.Add([&](auto) { ++failed; });
  // A load on the idle network still reports one failure through the event, so a caller waiting
  // for an answer is not left hanging.
  ls.loadInterstitial();
  world.Run(2);
  EXPECT_FALSE(ls.initialized());
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(ls.isInterstitialReady());
}

TEST_F(AdSimTest, AppStateNotifierFollowsTheApplicationFocus) {
  std::vector<sdk::admob::AppState> states;
  sdk::admob::AppStateEventNotifier::AddAppStateChanged([&](sdk::admob::AppState s) { states.push_back(s); });
  eng::Device::Current().SendToBackground(engine);
  Frames(2);
  eng::Device::Current().ReturnToForeground(engine);
  Frames(2);
  // The exact match also rules out a state reported on registration and a repeat while the state
  // stays the same over the second frame.
  EXPECT_EQ(states, (std::vector<sdk::admob::AppState>{sdk::admob::AppState::Background, sdk::admob::AppState::Foreground}));
}

TEST_F(AdSimTest, ConsentFormFollowsTheRegionAndTheDebugGeography) {
  using namespace sdk::admob::ump;
  UmpWorld& w = UmpWorld::Get();
  ConsentRequestParameters params;
  // Starts out holding an error so that finding it empty afterwards proves the callback ran and
  // reported success. An initially empty value would pass even if nothing had been called.
  std::optional<FormError> updated = FormError{};
  ConsentInformation::Update(params, [&](MaybeError e) { updated = e; });
  Frames(1);
  EXPECT_FALSE(updated);
  EXPECT_EQ(ConsentInformation::ConsentStatus(), ConsentStatus::NotRequired);
  EXPECT_TRUE(ConsentInformation::CanRequestAds());

  params.ConsentDebugSettings.DebugGeography = DebugGeography::EEA;
  // UMP applies a debug geography to listed test devices, so the simulated device's own hashed id
  // goes with the EEA setting.
  params.ConsentDebugSettings.TestDeviceHashedIds = {w.deviceHashedId};
  ConsentInformation::Update(params, [](MaybeError) {});
  Frames(1);
  EXPECT_EQ(ConsentInformation::ConsentStatus(), ConsentStatus::Required);
  EXPECT_FALSE(ConsentInformation::CanRequestAds());
  int dismissed = 0;
  // Adds 1 for a clean callback and 100 for one with an error, so a total of 1 means exactly one
  // call, without an error; a second clean call would give 2.
  ConsentForm::LoadAndShowConsentFormIfRequired([&](MaybeError e) { dismissed += e ? 100 : 1; });
  ASSERT_TRUE(w.formOnScreen());
  ASSERT_TRUE(w.Answer(UmpWorld::Choice::Dismiss));
  Frames(1);
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(ConsentInformation::ConsentStatus(), ConsentStatus::Required) << "a dismissal is no answer";
  // The status is still Required after the dismissal, so the form can be offered again. A refusal
  // does count as an answer: the status becomes Obtained and adverts may be requested.
  ConsentForm::LoadAndShowConsentFormIfRequired([](MaybeError) {});
  ASSERT_TRUE(w.Answer(UmpWorld::Choice::DoNotConsent));
  Frames(1);
  EXPECT_EQ(ConsentInformation::ConsentStatus(), ConsentStatus::Obtained);
  EXPECT_TRUE(ConsentInformation::CanRequestAds());

  // updated is empty at this point, because the EEA update used a different callback, so a value
  // found below can only come from this request.
  w.nextUpdateError = FormError{3, "boom"};
  ConsentInformation::Update(params, [&](MaybeError e) { updated = e; });
  Frames(1);
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->Message, "boom");
}

TEST_F(AdSimTest, AnswersFromAnotherThreadAreDeliveredOnTheMainThread) {
  auto main = std::this_thread::get_id();
  sim.SetScripted(true);
  std::vector<std::thread::id> seen;
  AdvertPtr ad;
  sim.Load(Network::Max, Format::Interstitial, "i", [&](const LoadResult& r) { seen.push_back(std::this_thread::get_id()); ad = r.advert; });
  // The load is already pending when Load returns, so no frame is needed first. Joining before the
  // frames run means the answer is in place, and the callback never races with the test over seen
  // and ad.
  std::thread([&] { sim.AnswerLoad(sim.pendingLoads().at(0).id, LoadDecision{}); }).join();
  Frames(2);
  ASSERT_TRUE(ad);
  sim.Show(ad, [&](const ShowEvent&) { seen.push_back(std::this_thread::get_id()); });
  Frames(1);
  uint64_t id = Screen().id;
  std::thread([&] { sim.Click(id); sim.Watch(id); }).join();
  world.Run(6);
  // One load callback plus five show events: opened, impression, paid, clicked and closed. An
  // interstitial gives no reward, so a watched one ends there.
  EXPECT_EQ(seen.size(), 6u);
  for (auto t : seen) EXPECT_EQ(t, main);
}

}  // namespace
