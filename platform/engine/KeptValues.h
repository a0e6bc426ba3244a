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

// Non-zero when the N bytes at `x` and `y` differ in any bit. They are read as whole words and compared
// with one test, without a branch or a library call per value (N is known where it is asked).
template <size_t N>
uint64_t BytesDiffer(const unsigned char* x, const unsigned char* y) {
  auto load = [](const unsigned char* p, auto word) {
    std::memcpy(&word, p, sizeof(word));
    return static_cast<uint64_t>(word);
  };
  uint64_t d = [&]<size_t... W>(std::index_sequence<W...>) {
    return (uint64_t{0} | ... | (load(x + 8 * W, uint64_t{}) ^ load(y + 8 * W, uint64_t{})));
  }(std::make_index_sequence<N / 8>());
  constexpr size_t kTail = N / 8 * 8;
  if constexpr (N % 8 >= 4) d |= load(x + kTail, uint32_t{}) ^ load(y + kTail, uint32_t{});
  if constexpr (N % 4 >= 2) d |= load(x + N / 4 * 4, uint16_t{}) ^ load(y + N / 4 * 4, uint16_t{});
  if constexpr (N % 2 == 1) d |= static_cast<uint64_t>(x[N - 1] ^ y[N - 1]);
  return d;
}
// The same for two values of one type: whether they differ in any bit.
template <class T>
uint64_t BitsDiffer(const T& a, const T& b) {
  static_assert(std::is_trivially_copyable_v<T>);
  return BytesDiffer<sizeof(T)>(reinterpret_cast<const unsigned char*>(&a), reinterpret_cast<const unsigned char*>(&b));
}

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
