// The packaged ad-identifier text files ("Name X:X value" lines), read into both platforms' identifiers.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ads/AdsConfigLoader.h"
#include "platform/engine/Engine.h"

// Wraps the input in a text asset and has one loader read it twice, once into each platform's
// identifiers. The engine, loader and both configs are new for each input, so results cannot leak
// between runs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::Engine engine;
  eng::Engine::Scope scope(engine);
  engine.log().SetEchoLevel(eng::LogLevel::Off);
  auto* loader = engine.CreateGameObject("AdsConfigLoader")->AddComponent<AdsConfigLoader>();
  TextAsset text;
  text.path = "config/ads/android_ids.txt";
  text.text.assign(reinterpret_cast<const char*>(data), size);
  AdsConfigAndroid android;
  AdsConfigIOS ios;
  loader->LoadIdsFromTextFile(&text, &android);
  loader->LoadIdsFromTextFile(&text, &ios);
  return 0;
}
