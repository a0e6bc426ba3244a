// Cross-promotion catalogues as downloaded.
#include <cstddef>
#include <cstdint>
#include <string>

#include "crosspromo/CrossPromo.h"

// Parses the input with the Android list key, the same text as KEY_APPLIST followed by
// KEY_ANDROID.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CrossPromoDescriptor out;
  std::string error;
  crosspromo::ParseCatalogue(std::string_view(reinterpret_cast<const char*>(data), size), "AppsList-Android", out,
                             error);
  return 0;
}
