// Any JSON document: what parses writes back as JSON that parses to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/io/Data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  io::Data doc;
  std::string error;
  if (!io::Data::Parse(std::string_view(reinterpret_cast<const char*>(data), size), doc, error)) {
    if (error.find("line ") == std::string::npos) std::abort();  // every error says where
    return 0;
  }
  std::string text = doc.ToJson();
  io::Data again;
  if (!io::Data::Parse(text, again, error) || again.ToJson() != text) std::abort();
  return 0;
}
