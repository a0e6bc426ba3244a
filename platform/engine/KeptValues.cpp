#include "platform/engine/KeptValues.h"

namespace eng {

namespace {
template <size_t N, class Group>
bool SameAll(const Group& group) {
  for (const auto& k : group)
    if (std::memcmp(k.at, k.bytes, N) != 0) return false;
  return true;
}
}  // namespace

bool KeptValues::Same() const {
  static_assert(GroupOf(1) == 0 && GroupOf(4) == 1 && GroupOf(8) == 2 && GroupOf(12) == 3 && GroupOf(16) == 4 &&
                GroupOf(24) == 5 && GroupOf(40) == 6);
  if (!SameAll<1>(groups_[0]) || !SameAll<4>(groups_[1]) || !SameAll<8>(groups_[2]) || !SameAll<12>(groups_[3]) ||
      !SameAll<16>(groups_[4]) || !SameAll<24>(groups_[5]) || !SameAll<40>(groups_[6]))
    return false;
  for (const Kept& k : groups_[7])
    if (std::memcmp(k.at, k.bytes, k.size) != 0) return false;
  for (const auto& [text, copy] : texts_)
    if (*text != copy) return false;
  return true;
}

}  // namespace eng
