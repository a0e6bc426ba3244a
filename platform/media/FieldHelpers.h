#pragma once
// Registers a field that is written through a setter (clamped or notifying values) instead of a member.
#include <string>
#include <utility>

#include "platform/io/Registry.h"

namespace eng::detail {

template <class V, class T, class Set>
void Property(io::TypeBuilder<T>& b, std::string name, Set set) {
  b.info().fields.push_back({std::move(name), [set](void* obj, const io::Data& d, io::LoadContext& ctx) {
                               V v{};
                               if (!io::Codec<V>::Read(d, v, ctx)) return false;
                               set(*static_cast<T*>(static_cast<eng::Component*>(obj)), std::move(v));
                               return true;
                             }});
}

}  // namespace eng::detail
