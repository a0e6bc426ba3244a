// Scene and prefab files: parse, build the objects in a scratch engine (as `game validate` does), step a
// frame so the new objects wake up, and tear everything down.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/io/Assets.h"
#include "platform/io/Data.h"
#include "platform/io/Registry.h"
#include "platform/io/SceneFile.h"
#include "platform/types/PlatformTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    eng::RegisterPlatformTypes(io::Registry::Global());
    return true;
  }();
  (void)registered;
  io::Data doc;
  std::string error;
  if (!io::Data::Parse(std::string_view(reinterpret_cast<const char*>(data), size), doc, error)) return 0;
  eng::Engine engine;
  eng::Engine::Scope scope(engine);
  engine.log().SetEchoLevel(eng::LogLevel::Off);
  // Asset references resolve under a folder that holds nothing, so no real file is opened.
  auto assets = std::make_shared<io::AssetDb>("/nonexistent-fuzz-assets");
  engine.InstallService<io::AssetDb>(assets);
  io::LoadContext ctx;
  ctx.file = "fuzz.json";
  ctx.assets = assets.get();
  bool ok = false;
  {
    eng::Engine::AwakeBatch batch(engine);
    ok = io::InstantiateScene(engine, doc, engine.CreateScene("Fuzz"), ctx);
    if (!ok) engine.DiscardPendingAwake();
  }
  if (ok) engine.Step(1.0 / 30);
  return 0;
}
