#pragma once
// Copies of values read from the scene (fields that scripts write directly, which nothing else tells
// of), to tell at a later look whether what was worked out from them still holds.
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {

// The values must outlive the copies: keep them together with the Engine::structureVersion that was
// current, and compare only while it still is.
class KeptValues {
 public:
  template <class T> void Keep(const T& field) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 16);
    Kept k{&field, static_cast<uint8_t>(sizeof(T)), {}};
    std::memcpy(k.bytes, &field, sizeof(T));
    kept_.push_back(k);
  }
  void Keep(const std::string& text) { texts_.emplace_back(&text, text); }
  bool Same() const;
  void Clear() {
    kept_.clear();
    texts_.clear();
  }

 private:
  struct Kept {
    const void* at;
    uint8_t size;
    unsigned char bytes[16];
  };
  std::vector<Kept> kept_;
  std::vector<std::pair<const std::string*, std::string>> texts_;
};

}  // namespace eng
