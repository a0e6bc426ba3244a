// Trigger pairs: overlaps found each fixed step and delivered as enter / stay / exit.
#include "platform/engine/EngineImpl.h"

#include <algorithm>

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
}

namespace {
void SendTrigger(Collider& self, Collider& other, int kind) {
  GameObject* go = self.gameObject();
  // Copy: a handler may add components.
  std::vector<Component*> comps;
  for (auto& c : go->components()) comps.push_back(c.get());
  Ref<Collider> otherRef(&other);
  for (Component* c : comps) {
    if (!c->isActiveAndEnabled() || c->destroyRequested() || !otherRef) continue;
    if (kind == 0) c->OnTriggerEnter(other);
    else if (kind == 1) c->OnTriggerStay(other);
    else c->OnTriggerExit(other);
  }
}
}  // namespace

void Engine::RunPhysics(float /*dt*/) {
  Impl& I = *impl_;
  std::vector<Collider*> cols = I.colliders;
  std::vector<Rigidbody*> bodies(cols.size());
  for (size_t i = 0; i < cols.size(); ++i) bodies[i] = cols[i]->attachedRigidbody();
  std::vector<std::pair<Collider*, Collider*>> now;
  for (size_t i = 0; i < cols.size(); ++i) {
    Collider* a = cols[i];
    if (!a->isTrigger) continue;
    for (size_t j = 0; j < cols.size(); ++j) {
      Collider* b = cols[j];
      if (i == j || b->gameObject() == a->gameObject()) continue;
      if (b->isTrigger && j < i) continue;  // trigger pairs once
      if (!bodies[i] && !bodies[j]) continue;
      if (bodies[i] && bodies[i] == bodies[j]) continue;  // parts of one body
      if (a->Overlaps(*b)) now.emplace_back(a, b);
    }
  }
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> enter, stay, exit;
  auto contains = [](const auto& list, const auto& p) { return std::find(list.begin(), list.end(), p) != list.end(); };
  for (auto& p : now) (contains(I.contacts, p) ? stay : enter).emplace_back(p.first, p.second);
  for (auto& p : I.contacts)
    if (!contains(now, p)) exit.emplace_back(p.first, p.second);
  I.contacts = std::move(now);
  auto deliver = [](auto& list, int kind) {
    for (auto& [a, b] : list) {
      if (!a || !b) continue;
      SendTrigger(*a, *b, kind);
      if (a && b) SendTrigger(*b, *a, kind);
    }
  };
  deliver(enter, 0);
  deliver(stay, 1);
  deliver(exit, 2);
}

}  // namespace eng
