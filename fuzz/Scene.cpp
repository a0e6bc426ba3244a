// Scene and prefab files: a document with a "root" object is instantiated as a prefab (read from a scratch
// asset folder, so the prefabs it names resolve there too, itself included), any other as a scene (as
// `game validate` does); a frame is stepped so the new objects wake up, and everything is torn down.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/io/Assets.h"
#include "platform/io/Data.h"
#include "platform/io/Registry.h"
#include "platform/io/SceneFile.h"
#include "platform/types/PlatformTypes.h"

namespace {

constexpr const char* kPrefab = "fuzz_prefab.json";

// One scratch asset folder per process, removed when the run ends.
struct Scratch {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("fuzz-scene-" + std::to_string(getpid()));
  Scratch() { std::filesystem::create_directories(dir); }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    eng::RegisterPlatformTypes(io::Registry::Global());
    return true;
  }();
  (void)registered;
  static const Scratch scratch;
  io::Data doc;
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!io::Data::Parse(text, doc, error)) return 0;
  eng::Engine engine;
  eng::Engine::Scope scope(engine);
  engine.log().SetEchoLevel(eng::LogLevel::Off);
  auto assets = std::make_shared<io::AssetDb>(scratch.dir.string());
  engine.InstallService<io::AssetDb>(assets);
  const bool prefab = doc.isObject() && doc.Get("root");
  bool ok = false;
  if (prefab) {
    const std::filesystem::path file = scratch.dir / kPrefab;
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(size));
    ok = io::InstantiatePrefab(engine, kPrefab, nullptr, &error) != nullptr;
    std::filesystem::remove(file);
  } else {
    io::LoadContext ctx;
    ctx.file = "fuzz.json";
    ctx.assets = assets.get();
    eng::Engine::AwakeBatch batch(engine);
    ok = io::InstantiateScene(engine, doc, engine.CreateScene("Fuzz"), ctx);
    if (!ok) engine.DiscardPendingAwake();
  }
  if (ok) engine.Step(1.0 / 30);
  return 0;
}
