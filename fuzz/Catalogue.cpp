// Product catalogues, loaded into the purchasing package of an engine.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/sdk/iap/Purchasing.h"

// Loads the input as catalogue text into the purchasing package. Purchasing::Get takes no engine,
// so the scope must be open before it is called.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::Engine engine;
  eng::Engine::Scope scope(engine);
  engine.log().SetEchoLevel(eng::LogLevel::Off);
  std::string error;
  sdk::iap::Purchasing::Get().LoadCatalogText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json",
                                              &error);
  return 0;
}
