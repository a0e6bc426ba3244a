#include "tests/networks/NetworksTest.h"

#include "platform/engine/Engine.h"

namespace networks_test {

Fixture::Fixture() {
  // Every identifier names itself, so a test sees which unit a load asked for.
#define SET_ID(f) ids->f = #f;
  ADS_IDENTIFIER_FIELDS(SET_ID)
#undef SET_ID
  eng::GameObject* o = world.Create("AdsManager");
  host = o->AddComponent<TestHost>();
  host->Banner = BannerType::SmallBanner;
  host->bannerPosition = BannerPosition::Bottom;
  host->collapsibleBanner = BannerType::SmallBanner;
  o->AddComponent<ads::AdsConfigSource>()->adsConfigAndroid = ids;
  native = o->AddComponent<NativeAdsManager>();
  o->AddComponent<LabAnalytics>();
  google = o->AddComponent<GoogleAdsManager>();
  max = o->AddComponent<MaxAdsManager>();
  levelplay = o->AddComponent<LevelPlayAdsManager>();
  auto* holder = o->AddComponent<ads::InHouseAdsContract>();
  auto slot = [&](const char* name) { return world.Create(name)->AddComponent<TestSlot>(); };
  bannerInHouse = slot("BannerInHouse");
  largeBannerInHouse = slot("LargeBannerInHouse");
  nativeInHouse = slot("NativeInHouse");
  holder->BannerInHouse = bannerInHouse;
  holder->LargeBannerInHouse = largeBannerInHouse;
  holder->NativeInHouse = nativeInHouse;
  Frame();  // Start
}

size_t Fixture::Sent(const std::string& name) const { return sdk::firebase::Analytics::Get().Count(name); }

std::vector<std::string> Fixture::SentNames() const { return sdk::firebase::Analytics::Get().Names(); }

// Null when no event of that name was recorded, so a test must check the result before reading
// through it.
const sdk::firebase::AnalyticsEvent* Fixture::Last(const std::string& name) const {
  auto all = sdk::firebase::Analytics::Get().EventsNamed(name);
  return all.empty() ? nullptr : all.back();
}

uint64_t Fixture::FullScreen() const {
  for (const auto& s : sim.onScreen())
    if (s.fullScreen) return s.id;
  return 0;
}

// A failed ASSERT returns from this helper only; the calling test carries on unless it checks for
// a fatal failure itself.
void Fixture::WatchToEnd() {
  Frame();
  uint64_t id = FullScreen();
  ASSERT_NE(id, 0u) << "no full-screen advert on screen";
  ASSERT_TRUE(sim.Watch(id));
  Run(20);
}

// Queues one no-fill decision per pass for the same network and format, so times = 3 scripts three
// refusals, and 0 scripts none.
void Fixture::FailNext(sdk::adsim::Network n, sdk::adsim::Format f, int times) {
  sdk::adsim::LoadDecision d;
  d.fill = false;
  for (int i = 0; i < times; ++i) sim.ScriptLoad(n, f, d);
}

}  // namespace networks_test
