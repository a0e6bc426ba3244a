#include "tests/support/GameWorld.h"

#include <filesystem>

namespace testing_support {

std::string GameWorld::RepoRoot() {
  namespace fs = std::filesystem;
  for (fs::path p = fs::current_path(); !p.empty(); p = p.parent_path()) {
    if (fs::exists(p / "assets") && fs::exists(p / "CMakeLists.txt")) return p.string();
    if (p == p.root_path()) break;
  }
  return fs::current_path().string();
}

GameWorld::GameWorld() {
  engine.log().SetEchoLevel(eng::LogLevel::Off);
  std::shared_ptr<eng::Store> s(eng::Store::InMemory());
  store_ = s.get();
  engine.InstallService<eng::Store>(std::move(s));
  library_.SetAssets(std::make_shared<io::AssetDb>(RepoRoot() + "/assets"));
  engine.InstallService<io::AssetDb>(library_.assets());
}

GameWorld::~GameWorld() = default;

std::vector<std::string> GameWorld::LoadSceneText(const std::string& json, const std::string& name) {
  io::Data doc;
  std::string error;
  if (!io::Data::Parse(json, doc, error)) return {error};
  eng::Scene& scene = engine.CreateScene(name);
  io::LoadContext ctx;
  ctx.file = name;
  ctx.assets = library_.assets().get();
  io::InstantiateScene(engine, doc, scene, ctx);
  return ctx.errors;
}

bool GameWorld::InstallBuildList(std::string* error) {
  std::string e;
  bool ok = library_.LoadBuildList(RepoRoot() + "/assets/scenes/build.json", e);
  if (ok) library_.Install(engine);
  if (error) *error = e;
  return ok;
}

}  // namespace testing_support
