#include "platform/engine/KeptValues.h"

#include <cstring>

namespace eng {

void KeptValues::KeepBytes(const void* at, size_t size) {
  const auto* from = static_cast<const unsigned char*>(at);
  if (!kept_.empty() && kept_.back().at + kept_.back().size == from) kept_.back().size += static_cast<uint32_t>(size);
  else kept_.push_back({from, static_cast<uint32_t>(size), static_cast<uint32_t>(bytes_.size())});
  bytes_.insert(bytes_.end(), from, from + size);
}

namespace {
// Ranges are short (a flag, a vector, a few fields): words compared in place beat a call to memcmp.
bool SameBytes(const unsigned char* a, const unsigned char* b, size_t n) {
  for (; n >= 8; a += 8, b += 8, n -= 8) {
    uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return false;
  }
  if (n >= 4) {
    uint32_t x, y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    if (x != y) return false;
    a += 4;
    b += 4;
    n -= 4;
  }
  for (; n > 0; ++a, ++b, --n)
    if (*a != *b) return false;
  return true;
}
}  // namespace

bool KeptValues::Same() const {
  for (const Kept& k : kept_)
    if (!SameBytes(k.at, bytes_.data() + k.offset, k.size)) return false;
  for (const auto& [text, copy] : texts_)
    if (*text != copy) return false;
  return true;
}

}  // namespace eng
