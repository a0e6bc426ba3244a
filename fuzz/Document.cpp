// Any JSON document: what parses writes back as JSON that parses to the same text, and the quick path
// for plain documents reads (or refuses) every input exactly as the general reader does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/io/Data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  io::Data doc, general;
  std::string error, generalError;
  const bool ok = io::Data::Parse(input, doc, error);
  if (ok != io::Data::ParseGeneral(input, general, generalError)) std::abort();
  if (!ok) {
    if (error.find("line ") == std::string::npos) std::abort();  // every error says where
    if (error != generalError) std::abort();
    return 0;
  }
  std::string text = doc.ToJson();
  if (general.ToJson() != text) std::abort();
  io::Data again;
  if (!io::Data::Parse(text, again, error) || again.ToJson() != text) std::abort();
  return 0;
}
