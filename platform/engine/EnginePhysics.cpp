// Trigger pairs: overlaps found each fixed step and delivered as enter / stay / exit.
#include "platform/engine/EngineImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Physics.h"

namespace eng {

// ---- physics ------------------------------------------------------------------------------------

void Engine::RegisterCollider(Collider* c) {
  if (std::find(impl_->colliders.begin(), impl_->colliders.end(), c) == impl_->colliders.end())
    impl_->colliders.push_back(c);
}

void Engine::UnregisterCollider(Collider* c) {
  std::erase(impl_->colliders, c);
  // A disabled or destroyed collider leaves its contacts without an exit notification.
  std::erase_if(impl_->contacts, [c](const auto& p) { return p.first == c || p.second == c; });
  impl_->triggerStep.stayIsContacts = false;
}

namespace {
enum class TriggerPhase { Enter, Stay, Exit };

// `other` is held by the caller's reference, so that a handler destroying it ends the delivery.
void SendTrigger(const Ref<Collider>& self, const Ref<Collider>& other, TriggerPhase phase) {
  GameObject* go = self->gameObject();
  // Those whose class has a handler for this notification.
  const uint8_t handles = phase == TriggerPhase::Stay ? kHookTriggerStay : kHookTrigger;
  if (!(go->componentHooks() & handles)) return;
  // Copy: a handler may add components. Objects hold a few; the copy stays on the stack then.
  constexpr size_t kInline = 16;
  Component* inlineCopy[kInline];
  std::vector<Component*> heapCopy;
  const auto& all = go->components();
  Component** comps = inlineCopy;
  if (all.size() > kInline) {
    heapCopy.resize(all.size());
    comps = heapCopy.data();
  }
  const size_t count = all.size();
  size_t told = 0;
  for (size_t k = 0; k < count; ++k)
    if (all[k]->hooks() & handles) comps[told++] = all[k].get();
  for (size_t k = 0; k < told; ++k) {
    // A handler that destroyed its own object at once took the rest of the copy with it.
    if (!self) return;
    Component* c = comps[k];
    if (!c->isActiveAndEnabled() || c->destroyRequested() || !other) continue;
    switch (phase) {
      case TriggerPhase::Enter: c->OnTriggerEnter(*other); break;
      case TriggerPhase::Stay: c->OnTriggerStay(*other); break;
      case TriggerPhase::Exit: c->OnTriggerExit(*other); break;
    }
  }
}

// The overlapping (trigger, collider) pairs of the step's colliders, as indices, in the order the full
// scan in registration order would take them. (A template: the step's state is private to the engine.)
template <class Step>
void FindTriggerPairs(Step& T) {
  const std::vector<Collider*>& cols = T.colliders;
  const size_t n = cols.size();
  T.byLowX.clear();
  float widest = 0;
  for (size_t i = 0; i < n; ++i) {
    const ColliderShape& s = *T.shapes[i];
    if (std::isnan(s.lo.x) || std::isnan(s.hi.x)) continue;  // overlaps nothing
    widest = std::max(widest, s.broadHi.x - s.broadLo.x);
    T.byLowX.emplace_back(s.broadLo.x, static_cast<uint32_t>(i));
  }
  std::sort(T.byLowX.begin(), T.byLowX.end());
  // An ordered pair (trigger i, collider j) counts as the full scan would take it: trigger pairs once
  // (lower index first), never two colliders of one object or of one body.
  T.pairs.clear();
  auto bodyOf = [&](uint32_t i) { return T.inputs[i].body; };
  auto consider = [&](uint32_t i, uint32_t j) {
    Collider* a = cols[i];
    Collider* b = cols[j];
    if (!a->isTrigger || b->gameObject() == a->gameObject()) return;
    if (b->isTrigger && j < i) return;
    if (bodyOf(i) && bodyOf(i) == bodyOf(j)) return;
    if (ColliderShape::Overlap(*T.shapes[i], *T.shapes[j])) T.pairs.emplace_back(i, j);
  };
  // Only pairs with a body can touch: each collider with a body looks up the boxes that meet its own.
  for (auto [lowX, i] : T.byLowX) {
    if (!bodyOf(i)) continue;
    const ColliderShape& s = *T.shapes[i];
    // Boxes that meet this one start at most `widest` before it (with a margin for the subtraction's rounding).
    float start = lowX - widest - 1e-4f * (1 + std::fabs(lowX) + widest);
    if (std::isnan(start)) start = -std::numeric_limits<float>::infinity();
    auto from = std::lower_bound(T.byLowX.begin(), T.byLowX.end(), std::pair<float, uint32_t>(start, 0));
    for (auto k = from; k != T.byLowX.end() && k->first <= s.broadHi.x; ++k) {
      uint32_t j = k->second;
      if (j == i || (bodyOf(j) && j < i)) continue;  // two bodies: met once, from the lower index
      const ColliderShape& o = *T.shapes[j];
      if (s.broadLo.x > o.broadHi.x || s.broadLo.y > o.broadHi.y || s.broadHi.y < o.broadLo.y ||
          s.broadLo.z > o.broadHi.z || s.broadHi.z < o.broadLo.z)
        continue;
      consider(i, j);
      consider(j, i);
    }
  }
  std::sort(T.pairs.begin(), T.pairs.end());
}

// Whether the kept references name these pairs, in this order.
bool SamePairs(const std::vector<std::pair<Ref<Collider>, Ref<Collider>>>& kept,
               const std::vector<std::pair<Collider*, Collider*>>& pairs) {
  if (kept.size() != pairs.size()) return false;
  for (size_t k = 0; k < pairs.size(); ++k)
    if (kept[k].first.get() != pairs[k].first || kept[k].second.get() != pairs[k].second) return false;
  return true;
}
}  // namespace

void Engine::RunPhysics(float /*dt*/) {
  Impl& I = *impl_;
  Impl::TriggerStep& T = I.triggerStep;
  // Handlers may enable and disable colliders: the step works on the list as it was. The pairs depend on
  // the list, each collider's shape, body and trigger flag, and nothing else: while those are the last
  // step's, so are the pairs.
  bool same = T.pairsKnown && T.colliders == I.colliders;
  if (!same) T.colliders = I.colliders;
  const std::vector<Collider*>& cols = T.colliders;
  const size_t n = cols.size();
  T.shapes.resize(n);
  T.inputs.resize(n);
  // The shapes stay where the colliders keep them: no handler runs before the pairs are found.
  for (size_t i = 0; i < n; ++i) {
    Rigidbody* body = nullptr;
    T.shapes[i] = &cols[i]->currentShape(&body);
    // Field by field, in place: a whole record put together on the stack and read back at once stalls.
    Impl::TriggerStep::Input& in = T.inputs[i];
    const uint64_t stamp = cols[i]->shapeStamp();
    const bool trigger = cols[i]->isTrigger;
    same = same && in.shapeStamp == stamp && in.body == body && in.isTrigger == trigger;
    in = {stamp, body, trigger};
  }
  if (!same) FindTriggerPairs(T);
  T.pairsKnown = true;
  auto deliver = [](auto& list, TriggerPhase phase) {
    for (auto& [a, b] : list) {
      if (!a || !b) continue;
      SendTrigger(a, b, phase);
      if (a && b) SendTrigger(b, a, phase);
    }
  };
  if (same && T.stayIsContacts) {
    // The last step's pairs, all of them touching still, named by the last step's stays.
    auto stay = std::move(T.stay);
    deliver(stay, TriggerPhase::Stay);
    T.stay = std::move(stay);
    return;
  }
  T.now.clear();
  for (auto [i, j] : T.pairs) T.now.emplace_back(cols[i], cols[j]);

  // Enter, stay and exit in the order the pairs were found; membership by sorted copies. Mostly the pairs
  // are the last step's, in the same order: all of them stay, and nothing needs sorting.
  // The lists are the step's own while handlers run, and go back for the next step to reuse.
  auto enter = std::move(T.enter), stay = std::move(T.stay), exit = std::move(T.exit);
  if (T.now == I.contacts) {
    // The references taken for the last step's stays serve again while they name the same pairs.
    if (!SamePairs(stay, T.now)) {
      stay.clear();
      for (auto& p : T.now) stay.emplace_back(p.first, p.second);
    }
  } else {
    stay.clear();
    T.before = I.contacts;
    std::sort(T.before.begin(), T.before.end());
    T.sortedNow = T.now;
    std::sort(T.sortedNow.begin(), T.sortedNow.end());
    auto contains = [](const auto& sorted, const auto& p) { return std::binary_search(sorted.begin(), sorted.end(), p); };
    for (auto& p : T.now) (contains(T.before, p) ? stay : enter).emplace_back(p.first, p.second);
    for (auto& p : I.contacts)
      if (!contains(T.sortedNow, p)) exit.emplace_back(p.first, p.second);
  }
  I.contacts.swap(T.now);
  // Until a collider leaves (and takes its contacts along), the pairs are the contacts and, once no pair
  // enters, the stays name them all.
  T.stayIsContacts = enter.empty();
  deliver(enter, TriggerPhase::Enter);
  deliver(stay, TriggerPhase::Stay);
  deliver(exit, TriggerPhase::Exit);
  enter.clear();
  exit.clear();
  T.enter = std::move(enter);
  T.stay = std::move(stay);
  T.exit = std::move(exit);
}

}  // namespace eng
