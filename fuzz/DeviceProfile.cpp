// Device profiles.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/device/Device.h"

// Parses the input into a new profile; the outcome is ignored, since refusing bad text is normal.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::DeviceProfile profile;
  std::string error;
  eng::DeviceProfile::Parse(std::string(reinterpret_cast<const char*>(data), size), profile, error);
  return 0;
}
