#pragma once
// Copies of values read from the scene (fields that scripts write directly, which nothing else tells
// of), to tell at a later look whether what was worked out from them still holds.
#include <cstdint>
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
    static_assert(std::is_trivially_copyable_v<T>);
    KeepBytes(&field, sizeof(T));
  }
  void Keep(const std::string& text) { texts_.emplace_back(&text, text); }
  bool Same() const;
  void Clear() {
    kept_.clear();
    bytes_.clear();
    texts_.clear();
  }

 private:
  void KeepBytes(const void* at, size_t size);
  struct Kept {
    const unsigned char* at;
    uint32_t size, offset;  // in bytes_
  };
  // A value right after the last one kept (the next field of the same object) extends its range.
  std::vector<Kept> kept_;
  std::vector<unsigned char> bytes_;
  std::vector<std::pair<const std::string*, std::string>> texts_;
};

}  // namespace eng
