// Scene loading. The gameplay scene (scene 2) holds the roots of every level, of which one is active; the
// goal is a load whose cost does not grow with the number of inactive level roots.
// - BM_LoadGameplayScene: the real scene 2 from the asset folder, and the objects that exist after it;
// - BM_LoadInactiveRoots/N: a scene of one active object and N inactive level-sized prefab instances,
//   deferred as the gameplay scene's level roots are;
// - BM_BuildScene/<scene>: what a session pays to build each scene of the build list the first time (its
//   own asset database, the process's parsed documents), without waking the objects;
// - BM_ParseMainMenu: parsing the largest document (scene 1) from memory, what its first session pays.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameApp.h"
#include "platform/io/File.h"
#include "platform/io/SceneFile.h"

namespace {

int CountObjects(eng::Engine& e) {
  int n = 0;
  e.ForEachObject([&](eng::GameObject&) { ++n; }, true);
  return n;
}

void BM_LoadGameplayScene(benchmark::State& state) {
  auto data = std::filesystem::temp_directory_path() / ("lifesim-scene-bench-" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  int objects = 0;
  {
    app::Options options;
    options.dataDir = data.string();
    app::GameApp game(options);
    std::string error;
    if (!game.Boot(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    eng::Engine& e = game.engine();
    e.log().SetEchoLevel(eng::LogLevel::Off);
    e.LoadScene("Gameplay");
    e.Step(1.0 / 30);
    e.Step(1.0 / 30);
    for (auto _ : state) {
      e.LoadScene("Gameplay");
      e.Step(1.0 / 30);  // the load, at the end of the frame
      e.Step(1.0 / 30);  // Start: the current level root is switched on
    }
    objects = CountObjects(e);
  }
  std::filesystem::remove_all(data);
  state.counters["objects"] = objects;
}
BENCHMARK(BM_LoadGameplayScene)->Unit(benchmark::kMillisecond);

// A level-sized prefab (a root with tasks, each with a path of markers, a trigger and a few props).
std::string LevelPrefab() {
  std::string tasks;
  for (int t = 1; t <= 4; ++t) {
    std::string markers;
    for (int m = 0; m < 5; ++m)
      markers += std::string(m ? "," : "") + R"({"name": "M)" + std::to_string(m) + R"(", "position": [)" +
                 std::to_string(m) + R"(, 0, 1]})";
    tasks += std::string(t > 1 ? "," : "") + R"({"name": "Task)" + std::to_string(t) + R"(", "active": false, "children": [
      {"name": "Path", "children": [)" + markers + R"(]},
      {"name": "Trigger", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}]},
      {"name": "Prop", "components": [{"type": "SphereCollider", "radius": 0.5}]}]})";
  }
  return R"({"root": {"name": "Level", "active": false, "children": [{"name": "Spawn"},)" + tasks + "]}}";
}

void BM_LoadInactiveRoots(benchmark::State& state) {
  const int roots = static_cast<int>(state.range(0));
  app::RegisterAllTypes();
  auto dir = std::filesystem::temp_directory_path() / ("lifesim-roots-bench-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream(dir / "level.json") << LevelPrefab();
  std::string children;
  for (int i = 0; i < roots; ++i)
    children += std::string(i ? "," : "") + R"({"prefab": "level.json", "deferred": true, "name": "Level)" + std::to_string(i) + "\"}";
  std::ofstream(dir / "scenes" / "s.json")
      << R"({"objects": [{"name": "Managers", "components": [{"type": "BoxCollider"}]}, {"name": "Levels", "children": [)" +
             children + "]}]}";
  int objects = 0;
  {
    io::SceneLibrary library;
    library.SetAssets(std::make_shared<io::AssetDb>(dir.string()));
    library.AddScene("S", "scenes/s.json", true);
    eng::Engine e;
    e.log().SetEchoLevel(eng::LogLevel::Off);
    library.Install(e);
    e.LoadScene("S");
    e.Step(1.0 / 30);
    if (!e.GetSceneByName("S")) {
      state.SkipWithError("the scene did not load");
      return;
    }
    for (auto _ : state) {
      e.LoadScene("S");
      e.Step(1.0 / 30);
    }
    objects = CountObjects(e);
  }
  std::filesystem::remove_all(dir);
  state.counters["inactive_roots"] = roots;
  state.counters["objects"] = objects;
}
BENCHMARK(BM_LoadInactiveRoots)->Arg(0)->Arg(7)->Arg(28)->Unit(benchmark::kMicrosecond);

// Builds scene `index` of the build list into a fresh engine with a fresh asset database, as a new session
// does, then throws the objects away unwoken.
void BM_BuildScene(benchmark::State& state) {
  app::RegisterAllTypes();
  const std::string root = app::GameApp::FindAssetsDir("");
  io::SceneLibrary library;
  library.SetAssets(std::make_shared<io::AssetDb>(root));
  library.assets()->ShareDocuments(io::DocumentCache::Process());
  std::string error;
  if (!library.LoadBuildList(root + "/scenes/build.json", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  eng::Engine probe;
  library.Install(probe);
  const std::string name = probe.sceneSource().buildList.at(static_cast<size_t>(state.range(0)));
  const std::shared_ptr<const io::Data> doc = library.SharedDocument(name, error);
  if (!doc) {
    state.SkipWithError(error.c_str());
    return;
  }
  int objects = 0, components = 0;
  for (auto _ : state) {
    eng::Engine e;
    eng::Engine::Scope scope(e);
    e.log().SetEchoLevel(eng::LogLevel::Off);
    auto assets = std::make_shared<io::AssetDb>(root);
    assets->ShareDocuments(io::DocumentCache::Process());
    e.InstallService<io::AssetDb>(assets);
    eng::Scene& scene = e.CreateScene(name);
    io::LoadContext ctx;
    ctx.assets = assets.get();
    {
      eng::Engine::AwakeBatch batch(e);
      if (!io::InstantiateScene(e, doc, scene, ctx)) {
        state.SkipWithError(ctx.errors.front().c_str());
        return;
      }
      state.PauseTiming();
      objects = components = 0;
      e.ForEachObject([&](eng::GameObject& go) { ++objects; components += static_cast<int>(go.components().size()); }, true);
      e.DiscardPendingAwake();
      state.ResumeTiming();
    }
  }
  state.SetLabel(name);
  state.counters["objects"] = objects;
  state.counters["components"] = components;
}
BENCHMARK(BM_BuildScene)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_ParseMainMenu(benchmark::State& state) {
  std::string text, error;
  if (!io::ReadFile(app::GameApp::FindAssetsDir("") + "/scenes/mainmenu.json", text, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    io::Data doc;
    if (!io::Data::Parse(text, doc, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseMainMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
