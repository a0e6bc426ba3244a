#pragma once
// Copies of values read from the scene (fields that scripts write directly, which nothing else tells
// of), to tell at a later look whether what was worked out from them still holds.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace eng {

// The values must outlive the copies: keep them together with the Engine::structureVersion that was
// current, and compare only while it still is.
class KeptValues {
 public:
  KeptValues() = default;
  // A copy groups its own ranges again; a move takes the groups with the ranges they point into.
  KeptValues(const KeptValues& other) : kept_(other.kept_), texts_(other.texts_), textBytes_(other.textBytes_) {}
  KeptValues& operator=(const KeptValues& other) {
    if (this != &other) *this = KeptValues(other);
    return *this;
  }
  KeptValues(KeptValues&&) noexcept = default;
  KeptValues& operator=(KeptValues&&) noexcept = default;

  template <class T> void Keep(const T& field) {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(sizeof(T) <= kRange);
    const auto* at = reinterpret_cast<const unsigned char*>(&field);
    grouped_ = false;
    // A value right after the last one kept (the next field of the same object) extends its range.
    if (!kept_.empty()) {
      Kept& last = kept_.back();
      if (last.at + last.size == at && last.size + sizeof(T) <= kRange) {
        std::memcpy(last.bytes + last.size, at, sizeof(T));
        last.size += sizeof(T);
        return;
      }
    }
    Kept& k = kept_.emplace_back();
    k.at = at;
    k.size = sizeof(T);
    std::memcpy(k.bytes, at, sizeof(T));
  }
  void Keep(const std::string& text) {
    texts_.push_back({&text, static_cast<uint32_t>(textBytes_.size()), static_cast<uint32_t>(text.size())});
    textBytes_ += text;
  }
  // Whether every value kept still holds the same bytes.
  bool Same() const;
  void Clear() {
    kept_.clear();
    texts_.clear();
    textBytes_.clear();
    grouped_ = false;
  }

 private:
  static constexpr uint32_t kRange = 40;  // five 2D vectors: a RectTransform's layout values
  struct Kept {
    const unsigned char* at;
    uint32_t size;
    unsigned char bytes[kRange];
  };
  std::vector<Kept> kept_;
  // The ranges grouped by size at the first comparison, so that each group compares with a size the
  // compiler knows.
  void Group() const;
  mutable std::array<std::vector<const Kept*>, 8> groups_;
  mutable bool grouped_ = false;
  // Texts are copied one after another into one buffer, which keeps its room.
  struct KeptText {
    const std::string* at;
    uint32_t offset, size;
  };
  std::vector<KeptText> texts_;
  std::string textBytes_;
};

}  // namespace eng
