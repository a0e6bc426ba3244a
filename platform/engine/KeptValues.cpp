#include "platform/engine/KeptValues.h"

namespace eng {

bool KeptValues::Same() const {
  for (const Kept& k : kept_) {
    // Sizes known here let the compiler compare in place instead of calling memcmp.
    bool same = k.size == 1    ? std::memcmp(k.at, k.bytes, 1) == 0
                : k.size == 4  ? std::memcmp(k.at, k.bytes, 4) == 0
                : k.size == 8  ? std::memcmp(k.at, k.bytes, 8) == 0
                : k.size == 12 ? std::memcmp(k.at, k.bytes, 12) == 0
                               : std::memcmp(k.at, k.bytes, k.size) == 0;
    if (!same) return false;
  }
  for (const auto& [text, copy] : texts_)
    if (*text != copy) return false;
  return true;
}

}  // namespace eng
