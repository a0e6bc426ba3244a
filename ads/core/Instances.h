#pragma once
// The single instance of a long-lived advertising component, kept per engine (one engine is one run),
// in the two lookup variants the managers use:
//   - lazy lookup: the registered instance, or when it is empty or destroyed the first live one in the
//     loaded scenes (AdsHost, the AdMob and MAX contracts, AdsConfigSource, InHouseAdsContract);
//   - plain field: the registered instance as it is, never searched (LevelPlay contract, NativeAdsManager).
// A component registers itself when it is created, unless a live instance is registered already; a
// second copy is left alone, neither registered nor destroyed. Include this only from .cpp files.
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLocal.h"

namespace ads {

template <class T>
struct InstanceCell {
  static inline eng::EngineLocal<eng::Ref<T>> ref;
};

// Null without a current engine (a component made outside any session).
template <class T>
eng::Ref<T>* InstanceCellOf() {
  return eng::Engine::CurrentOrNull() ? &InstanceCell<T>::ref.value() : nullptr;
}

template <class T>
void RegisterInstance(T* self) {
  if (eng::Ref<T>* cell = InstanceCellOf<T>(); cell && !*cell) *cell = self;
}

template <class T>
T* PlainInstance() {
  eng::Ref<T>* cell = InstanceCellOf<T>();
  return cell ? cell->get() : nullptr;
}

template <class T>
T* LazyInstance() {
  eng::Ref<T>* cell = InstanceCellOf<T>();
  if (!cell) return nullptr;
  if (!*cell) *cell = eng::Engine::Current().FindObjectOfType<T>();
  return cell->get();
}

}  // namespace ads
