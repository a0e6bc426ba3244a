#pragma once
// Copies of values read from the scene (fields that scripts write directly, which nothing else tells
// of), to tell at a later look whether what was worked out from them still holds.
#include <array>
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
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= kRange);
    const auto* at = reinterpret_cast<const unsigned char*>(&field);
    Kept k;
    // A value right after the last one kept (the next field of the same object) extends its range.
    if (std::vector<Kept>& group = groups_[lastGroup_]; !group.empty() && group.back().at + group.back().size == at &&
                                                        group.back().size + sizeof(T) <= kRange) {
      k = group.back();
      group.pop_back();
    } else {
      k.at = at;
      k.size = 0;
    }
    std::memcpy(k.bytes + k.size, at, sizeof(T));
    k.size += sizeof(T);
    lastGroup_ = GroupOf(k.size);
    groups_[lastGroup_].push_back(k);
  }
  void Keep(const std::string& text) { texts_.emplace_back(&text, text); }
  bool Same() const;
  void Clear() {
    for (auto& group : groups_) group.clear();
    texts_.clear();
  }

 private:
  static constexpr uint32_t kRange = 40;  // five 2D vectors: a RectTransform's layout values
  struct Kept {
    const unsigned char* at;
    uint32_t size;
    unsigned char bytes[kRange];
  };
  // Ranges grouped by size, so that each group compares with a size the compiler knows.
  static constexpr size_t GroupOf(uint32_t size) {
    switch (size) {
      case 1: return 0;
      case 4: return 1;
      case 8: return 2;
      case 12: return 3;
      case 16: return 4;
      case 24: return 5;
      case 40: return 6;
      default: return 7;
    }
  }
  std::array<std::vector<Kept>, 8> groups_;
  size_t lastGroup_ = 0;
  std::vector<std::pair<const std::string*, std::string>> texts_;
};

}  // namespace eng
