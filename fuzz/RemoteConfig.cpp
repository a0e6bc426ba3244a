// Remote-settings templates (also what an HTTP server answers).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "platform/sdk/firebase/RemoteConfig.h"

// Parses the input as a template into an empty map, without an engine. The result is not checked,
// because a refusal is as valid as a success.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::map<std::string, std::string> values;
  std::string error;
  sdk::firebase::RemoteConfig::ParseTemplate(std::string_view(reinterpret_cast<const char*>(data), size), values,
                                             error);
  return 0;
}
