#include "tests/support/GameWorld.h"

#include <stdlib.h>

#include <filesystem>

#include "platform/engine/Random.h"
#include "platform/files/DataFolder.h"
#include "platform/sdk/firebase/RemoteConfig.h"

namespace testing_support {

std::string GameWorld::RepoRoot() {
  namespace fs = std::filesystem;
  for (fs::path p = fs::current_path(); !p.empty(); p = p.parent_path()) {
    if (fs::exists(p / "assets") && fs::exists(p / "CMakeLists.txt")) return p.string();
    // The parent path of the root is the root itself, so without this stop the loop would not end.
    if (p == p.root_path()) break;
  }
  return fs::current_path().string();
}

GameWorld::GameWorld() {
  engine.log().SetEchoLevel(eng::LogLevel::Off);
  std::shared_ptr<eng::Store> s(eng::Store::InMemory());
  // The pointer is taken before ownership moves to the engine; store() relies on the service
  // staying installed.
  store_ = s.get();
  engine.InstallService<eng::Store>(std::move(s));
  library_.SetAssets(std::make_shared<io::AssetDb>(RepoRoot() + "/assets"));
  engine.InstallService<io::AssetDb>(library_.assets());
  // Remote settings come from the maker's template, read as a file (no web host in unit tests).
  sdk::firebase::RemoteConfig::Get().SetTemplateSource(RepoRoot() + "/assets/web/config/remote_config.json");
  engine.InstallService<eng::RandomSource>(std::make_shared<eng::RandomSource>());
  engine.InstallService<eng::DataFolder>(std::make_shared<eng::DataFolder>(dataFolder_.path));
}

GameWorld::~GameWorld() = default;

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lifesim-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place and returns null on failure. The path then stays
  // empty, and the destructor skips the removal.
  if (char* made = mkdtemp(pattern.data())) path = made;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::vector<std::string> GameWorld::LoadSceneText(const std::string& json, const std::string& name) {
  io::Data doc;
  std::string error;
  // Text that does not parse returns before a scene is created.
  if (!io::Data::Parse(json, doc, error)) return {error};
  eng::Scene& scene = engine.CreateScene(name);
  io::LoadContext ctx;
  ctx.file = name;
  ctx.assets = library_.assets().get();
  io::InstantiateScene(engine, doc, scene, ctx);
  return ctx.errors;
}

void StandInScenes::Install(eng::Engine& engine) {
  eng::SceneSource src;
  src.buildList = {"Splash", "MainMenu", "Gameplay"};
  src.Prepare = [](const std::string& name, std::string& error) {
    // "House" and "Hospital" are accepted by name but have no build number.
    if (name == "Splash" || name == "MainMenu" || name == "Gameplay" || name == "House" || name == "Hospital")
      return true;
    error = "no scene named " + name;
    return false;
  };
  // Captures this object and the engine by reference, so both must outlive the use of the scene
  // source.
  src.Build = [this, &engine](const std::string& name, eng::Scene& scene, std::string&) {
    ++builds[name];
    engine.CreateGameObjectIn(name + "Root", &scene, nullptr);
    return true;
  };
  engine.SetSceneSource(std::move(src));
}

bool GameWorld::InstallBuildList(std::string* error) {
  std::string e;
  bool ok = library_.LoadBuildList(RepoRoot() + "/assets/scenes/build.json", e);
  // Installed only if the list loaded; a failed load leaves the engine's scene source as it was.
  if (ok) library_.Install(engine);
  if (error) *error = e;
  return ok;
}

}  // namespace testing_support
