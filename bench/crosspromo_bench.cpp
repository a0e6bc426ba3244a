// Cross-promotion: time from the catalogue request to the first in-house advert on screen, through the
// maker's web host on loopback, cold (catalogue and pictures downloaded into an empty data folder) and warm
// (from the cached catalogue and pictures); and one weighted pick over a catalogue of 1,000 games.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/GameApp.h"
#include "crosspromo/CrossPromo.h"
#include "crosspromo/InHouseManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/files/DataFolder.h"
#include "platform/net/Http.h"
#include "platform/ui/Ui.h"
#include "platform/web/WebHost.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string WebFolder() {
  for (fs::path p = fs::current_path(); !p.empty(); p = p.parent_path()) {
    if (fs::exists(p / "assets/web/crosspromo")) return (p / "assets/web").string();
    if (p == p.root_path()) break;
  }
  return "assets/web";
}

// One engine with the web host and a data folder; `Show` builds a banner slot and times it to the screen.
struct Session {
  eng::Engine engine;
  eng::Engine::Scope scope{engine};
  std::string data;

  explicit Session(const std::string& folder) : data(folder) {
    app::RegisterAllTypes();
    engine.log().SetEchoLevel(eng::LogLevel::Off);
    engine.InstallService<eng::DataFolder>(std::make_shared<eng::DataFolder>(data));
    engine.InstallService<eng::RandomSource>(std::make_shared<eng::RandomSource>(7));
    std::string error;
    if (!engine.EnsureService<eng::WebHost>().Start(engine, WebFolder(), &error)) throw std::runtime_error(error);
  }

  // Seconds of wall time from the slot's enable (its catalogue request) to its window on screen.
  double Show(bool useOldFile) {
    eng::GameObject* canvas = engine.CreateGameObject("Canvas");
    canvas->AddComponent<eng::Canvas>();
    eng::GameObject* slotObject = engine.CreateGameObject("Slot", &canvas->transform());
    slotObject->SetActive(false);
    eng::GameObject* window = engine.CreateGameObject("Window", &slotObject->transform());
    window->SetActive(false);
    auto* picture = window->AddComponent<eng::Image>();
    auto* slot = slotObject->AddComponent<InHouseManager>();
    slot->DescriptorUrl = eng::WebHost::Url("/crosspromo/catalogue_icon.json");
    slot->PromoWindow = window;
    slot->PromoImage = picture;
    slot->ShowAdOnStart = true;
    slot->UseOldFile = useOldFile;
    const auto start = Clock::now();
    slotObject->SetActive(true);
    while (!slot->IsShown()) {
      engine.Step(1.0 / 60.0);
      if (Clock::now() - start > std::chrono::seconds(10)) throw std::runtime_error("no advert within 10 s");
      if (engine.EnsureService<eng::HttpClient>().inFlight() > 0) std::this_thread::yield();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    engine.DestroyImmediate(canvas);
    return seconds;
  }
};

std::string FreshFolder(const char* kind, int run) {
  fs::path p = fs::temp_directory_path() / ("lifesim-crosspromo-bench-" + std::to_string(getpid()) + "-" + kind + "-" +
                                            std::to_string(run));
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

void BM_CrossPromoColdStart(benchmark::State& state) {
  int run = 0;
  for (auto _ : state) {
    const std::string folder = FreshFolder("cold", run++);
    {
      Session session(folder);
      state.SetIterationTime(session.Show(false));
    }
    fs::remove_all(folder);
  }
}
BENCHMARK(BM_CrossPromoColdStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CrossPromoWarmStart(benchmark::State& state) {
  const std::string folder = FreshFolder("warm", 0);
  {
    Session session(folder);
    session.Show(false);  // fills the cache
    for (auto _ : state) state.SetIterationTime(session.Show(true));
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_CrossPromoWarmStart)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_CrossPromoPick1000(benchmark::State& state) {
  std::vector<AppItem> apps(1000);
  std::mt19937 gen(42);
  std::uniform_real_distribution<float> weight(0.0f, 10.0f);
  for (size_t i = 0; i < apps.size(); ++i) {
    apps[i].Id = "com.maker.game" + std::to_string(i);
    apps[i].m_Probability.m_ChanceWeight = weight(gen);
  }
  eng::RandomSource random(7);
  for (auto _ : state) benchmark::DoNotOptimize(crosspromo::PickWeighted(apps, random));
}
BENCHMARK(BM_CrossPromoPick1000);

}  // namespace
