// The downloaded ad-identifier document, applied to the identifiers in force.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ads/AdsConfigLoader.h"
#include "platform/engine/Engine.h"

// Applies the input as a downloaded document to a loader in a fresh engine, so no identifiers
// carry over from one input to the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::Engine engine;
  eng::Engine::Scope scope(engine);
  engine.log().SetEchoLevel(eng::LogLevel::Off);
  auto* loader = engine.CreateGameObject("AdsConfigLoader")->AddComponent<AdsConfigLoader>();
  // Both platforms get a config object, so the document has identifiers to act on for either.
  loader->adsConfigAndroid = std::make_shared<AdsConfigAndroid>();
  loader->adsConfigIOS = std::make_shared<AdsConfigIOS>();
  std::string error;
  loader->ApplyDocument(std::string_view(reinterpret_cast<const char*>(data), size), error);
  return 0;
}
