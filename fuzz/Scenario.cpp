// Scenario files (`game script`): the whole document is checked before anything runs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/autoplay/Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  autoplay::Scenario scenario;
  std::string error;
  autoplay::Scenario::Parse(std::string(reinterpret_cast<const char*>(data), size), scenario, error);
  return 0;
}
