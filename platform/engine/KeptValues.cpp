/*
 * Tells whether values copied earlier still match the memory they came from. The first comparison
 * groups the ranges by size, so common sizes use fixed-size compares, and later ones reuse the
 * groups until the kept values change.
 */
#include "platform/engine/KeptValues.h"

namespace eng {

namespace {
constexpr size_t GroupOf(uint32_t size) {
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

template <size_t N, class Group>
bool SameAll(const Group& group) {
  for (const auto* k : group)
    if (BytesDiffer<N>(k->at, k->bytes)) return false;
  return true;
}
}  // namespace

void KeptValues::Group() const {
  for (auto& group : groups_) group.clear();
  for (const Kept& k : kept_) groups_[GroupOf(k.size)].push_back(&k);
  grouped_ = true;
}

bool KeptValues::Same() const {
  if (!grouped_) Group();
  if (!SameAll<1>(groups_[GroupOf(1)]) || !SameAll<4>(groups_[GroupOf(4)]) || !SameAll<8>(groups_[GroupOf(8)]) ||
      !SameAll<12>(groups_[GroupOf(12)]) || !SameAll<16>(groups_[GroupOf(16)]) ||
      !SameAll<24>(groups_[GroupOf(24)]) || !SameAll<40>(groups_[GroupOf(40)]))
    return false;
  // The last group mixes all other sizes, such as 20 bytes from a merged 4 and 16.
  for (const Kept* k : groups_[7])
    if (std::memcmp(k->at, k->bytes, k->size) != 0) return false;
  // Length goes first, so memcmp never reads past a shortened text.
  for (const KeptText& t : texts_)
    if (t.at->size() != t.size || std::memcmp(t.at->data(), textBytes_.data() + t.offset, t.size) != 0) return false;
  return true;
}

}  // namespace eng
