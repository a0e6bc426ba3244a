// Objects and their lifecycle hooks: creation, activation, Awake / OnEnable / OnDisable, destruction.
#include "platform/engine/EngineImpl.h"

#include <algorithm>
#include <functional>

#include "platform/engine/Physics.h"

namespace eng {

// ---- lifecycle ----------------------------------------------------------------------------------

Engine::AwakeBatch::AwakeBatch(Engine& e) : engine_(e) { ++engine_.awakeBatchDepth_; }

// Only the end of the outermost batch runs the waiting Awakes. The depth is back at 0 by then, so
// AwakeAndEnable below runs the hooks instead of queueing again. A nested batch (depth 2 to 1)
// leaves its components on the shared list.
Engine::AwakeBatch::~AwakeBatch() {
  if (--engine_.awakeBatchDepth_ > 0) return;
  // Taken out of the engine's list first, so that an Awake which opens a batch of its own fills a
  // new list and not the one walked here.
  auto pending = std::move(engine_.impl_->pendingAwake);
  engine_.impl_->pendingAwake.clear();
  // Where ForgetPending finds it: an Awake may destroy at once a component still waiting here.
  engine_.impl_->awakening.push_back(&pending);
  for (Component*& c : pending) {
    if (!c) continue;
    Component& next = *c;
    next.awakePending_ = false;
    // The entry is emptied along with its flag before the hooks run: from here on the component no
    // longer counts as waiting.
    c = nullptr;
    if (next.gameObject_ && next.gameObject_->activeInHierarchy() && !next.destroyRequested_) engine_.AwakeAndEnable(next);
  }
  engine_.impl_->awakening.pop_back();
}

// Brings a component as far as its state allows: Awake once in its life, even when disabled, then
// OnEnable if it is enabled. The flags awoken_ and enabledCalled_ make a repeated call harmless.
void Engine::AwakeAndEnable(Component& c) {
  if (awakeBatchDepth_ > 0) {
    impl_->pendingAwake.push_back(&c);
    c.awakePending_ = true;
    return;
  }
  GameObject* go = c.gameObject_;
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
    // Awake may have deactivated the object or asked for destruction. OnEnable is then not given,
    // and a later activation goes on from there without a second Awake.
    if (!go->activeInHierarchy() || c.destroyRequested_) return;
  }
  if (c.enabled_ && !c.enabledCalled_) {
    // Set before OnEnable, so that a component disabling itself in there gets its OnDisable; the
    // check below then sees the flag down and queues no Start.
    c.enabledCalled_ = true;
    AddToUpdateLists(c);
    c.OnEnable();
    // A component disabled and enabled again before its Start is still on the list; startPending_
    // keeps it from being queued twice.
    if (!c.started_ && !c.startPending_ && c.enabledCalled_) {
      c.startPending_ = true;
      impl_->pendingStarts.push_back(&c);
    }
  }
}

// OnDisable goes only to a component that was given OnEnable. The flag drops first, so a call from
// within OnDisable returns at once.
void Engine::DisableComponent(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  RemoveFromUpdateLists(c);
  c.OnDisable();
}

void Engine::OnComponentEnabledChanged(Component& c) {
  ++structureVersion_;
  if (c.enabled_) AwakeAndEnable(c);
  else DisableComponent(c);
}

// A slot of 0 or more means the component is on that list already; the test keeps it from being
// entered twice.
void Engine::AddToUpdateLists(Component& c) {
  if ((c.hooks_ & kHookUpdate) && c.updateSlot_ < 0) impl_->update.Add(&c, c.updateSlot_);
  if ((c.hooks_ & kHookLateUpdate) && c.lateSlot_ < 0) impl_->late.Add(&c, c.lateSlot_);
  if ((c.hooks_ & kHookFixedUpdate) && c.fixedSlot_ < 0) impl_->fixed.Add(&c, c.fixedSlot_);
}

// Remove ignores a slot of -1, so no look at hooks_ is needed. It leaves a null in the list, and a
// walk under way keeps its indexes.
void Engine::RemoveFromUpdateLists(Component& c) {
  impl_->update.Remove(c.updateSlot_);
  impl_->late.Remove(c.lateSlot_);
  impl_->fixed.Remove(c.fixedSlot_);
}

void Engine::ActivateTree(GameObject& root) {
  ++structureVersion_;
  // Mark the whole subtree first, so Awake sees its children active.
  std::vector<GameObject*> woke;
  std::function<void(GameObject&, bool)> mark = [&](GameObject& o, bool parentActive) {
    bool now = o.activeSelf_ && parentActive;
    // An object whose state stays the same ends the descent: its children already agree with it. A
    // child switched off by its own activeSelf_ thus stays asleep with all below it.
    if (now == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = now;
    if (now) woke.push_back(&o);
    for (Transform* c : o.transform_.children()) mark(*c->gameObject(), now);
  };
  Transform* p = root.transform_.parent();
  mark(root, p ? p->gameObject()->activeInHierarchy_ : true);
  for (GameObject* o : woke) {
    // By index, with the size read each time: a hook may add components and so move the array. It
    // may also deactivate this object, which ends its turn.
    for (size_t i = 0; i < o->components_.size(); ++i) {
      if (!o->activeInHierarchy_) break;
      Component* c = o->components_[i].get();
      if (!c->destroyRequested_) AwakeAndEnable(*c);
    }
  }
}

// Marks the whole subtree inactive before the first OnDisable, so a handler sees the final state
// of every object in it. Branches already inactive are passed over.
void Engine::DeactivateTree(GameObject& root) {
  ++structureVersion_;
  std::vector<GameObject*> slept;
  std::function<void(GameObject&)> mark = [&](GameObject& o) {
    if (!o.activeInHierarchy_) return;
    o.activeInHierarchy_ = false;
    slept.push_back(&o);
    for (Transform* c : o.transform_.children()) mark(*c->gameObject());
  };
  mark(root);
  for (GameObject* o : slept) {
    StopRoutinesOf(o);
    for (size_t i = 0; i < o->components_.size(); ++i) DisableComponent(*o->components_[i]);
  }
}

// ---- objects ------------------------------------------------------------------------------------

GameObject* Engine::CreateGameObject(std::string name, Transform* parent) {
  return CreateGameObjectIn(std::move(name), nullptr, parent);
}

GameObject* Engine::CreateGameObjectIn(std::string name, Scene* scene, Transform* parent) {
  // The parent's scene wins over the one asked for; without either, the active scene is used, and
  // if there is none, an "Untitled" one is made and becomes active.
  if (parent) scene = parent->gameObject()->scene();
  if (!scene) scene = activeScene_;
  if (!scene) {
    auto s = std::make_unique<Scene>();
    s->name = "Untitled";
    s->isLoaded = true;
    activeScene_ = s.get();
    scenes_.push_back(std::move(s));
    scene = activeScene_;
  }
  ++structureVersion_;
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = obj.get();
  // The object's index in the engine's list, which lets DestroyNow take it out without a search.
  // It must follow the object whenever the list is rearranged.
  raw->slot_ = impl_->objects.size();
  impl_->objects.push_back(std::move(obj));
  raw->scene_ = scene;
  if (parent) {
    raw->transform_.parent_ = parent;
    parent->children_.push_back(&raw->transform_);
  } else {
    scene->roots_.push_back(raw);
  }
  raw->activeInHierarchy_ = parent ? parent->gameObject()->activeInHierarchy_ : true;
  return raw;
}

// Changes only the scene pointers of the subtree. The roots_ lists of both scenes are the caller's
// to update, as DontDestroyOnLoad does.
void Engine::MoveToScene(GameObject& object, Scene* scene) {
  if (!scene || object.scene_ == scene) return;
  std::function<void(GameObject&)> set = [&](GameObject& o) {
    o.scene_ = scene;
    for (Transform* c : o.transform_.children()) set(*c->gameObject());
  };
  set(object);
}

// Marks and queues; ProcessDestroyQueue does the work. The flag turns a second request into a
// no-op.
void Engine::Destroy(GameObject* object) {
  if (!object || object->destroyRequested_) return;
  object->destroyRequested_ = true;
  ++structureVersion_;
  impl_->destroyQueue.emplace_back(object);
}

void Engine::Destroy(Component* component) {
  if (!component || component->destroyRequested_) return;
  // Tested before the flag is set, so a refused Transform is not left marked as going away.
  if (dynamic_cast<Transform*>(component)) {
    Debug::LogError("Destroying a Transform is not allowed; destroy the object instead");
    return;
  }
  component->destroyRequested_ = true;
  ++componentsVersion_;
  ++structureVersion_;
  impl_->destroyQueue.emplace_back(component);
}

void Engine::DestroyImmediate(GameObject* object) {
  if (object) DestroyNow(*object);
}

void Engine::DiscardPendingAwake() {
  for (Component* c : impl_->pendingAwake)
    if (c) c->awakePending_ = false;
  impl_->pendingAwake.clear();
}

// Takes a component that goes away off the lists of Starts and Awakes still to run. Its flags say
// whether it is on them: a scene loaded before the old one is unloaded has every component of its own
// waiting for Awake meanwhile.
void Engine::ForgetPending(Component& c) {
  // Entries are nulled, not erased, so that a list being walked keeps its length and order.
  if (c.startPending_) std::replace(impl_->pendingStarts.begin(), impl_->pendingStarts.end(), &c, static_cast<Component*>(nullptr));
  if (!c.awakePending_) return;
  std::replace(impl_->pendingAwake.begin(), impl_->pendingAwake.end(), &c, static_cast<Component*>(nullptr));
  for (std::vector<Component*>* batch : impl_->awakening)
    std::replace(batch->begin(), batch->end(), &c, static_cast<Component*>(nullptr));
}

void Engine::ProcessDestroyQueue() {
  // A destruction may ask for more (OnDestroy destroys other objects); what is still asked for after this
  // many rounds waits for the next frame.
  constexpr int kMaxDestroyRounds = 100;
  int rounds = 0;
  while (!impl_->destroyQueue.empty() && rounds++ < kMaxDestroyRounds) {
    // Each round works on its own list. If A's OnDestroy destroys B, B is queued for the second
    // round of this same call.
    auto queue = std::move(impl_->destroyQueue);
    impl_->destroyQueue.clear();
    for (auto& ref : queue) {
      Object* o = ref.get();
      // An earlier entry may have taken this one along, as when a parent and its child were both
      // queued.
      if (!o) continue;
      if (auto* go = dynamic_cast<GameObject*>(o)) DestroyNow(*go);
      else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponentNow(*c);
    }
  }
}

// The order is OnDisable, routines stopped, OnDestroy, then removal from the lists and the object.
// A component that never had Awake gets no OnDestroy.
void Engine::DestroyComponentNow(Component& c) {
  GameObject* go = c.gameObject_;
  if (!go) return;
  DisableComponent(c);
  StopRoutinesOf(&c);
  if (c.awoken_) c.OnDestroy();
  ForgetPending(c);
  auto& comps = go->components_;
  for (size_t i = 0; i < comps.size(); ++i)
    if (comps[i].get() == &c) {
      auto keep = std::move(comps[i]);  // destroyed after it leaves the list
      comps.erase(comps.begin() + static_cast<long>(i));
      ++componentsVersion_;
      ++structureVersion_;
      break;
    }
}

void Engine::DestroyNow(GameObject& object) {
  if (object.activeInHierarchy_) {
    object.activeSelf_ = false;  // deactivation notifications, children included
    DeactivateTree(object);
  }
  // Children first, then this object's components.
  std::vector<Transform*> children = object.transform_.children();
  // Walks the copy, last child first, because each child detaches itself from this transform on
  // the way.
  for (auto it = children.rbegin(); it != children.rend(); ++it) DestroyNow(*(*it)->gameObject());
  StopRoutinesOf(&object);
  for (auto& c : object.components_) {
    if (c->awoken_ && c.get() != &object.transform_) c->OnDestroy();
    ForgetPending(*c);
    RemoveFromUpdateLists(*c);
  }
  object.transform_.Detach();
  ++componentsVersion_;
  ++structureVersion_;
  size_t slot = object.slot_;
  auto& objs = impl_->objects;
  // The last object fills the gap: removing slot 1 of 4 moves object 3 into slot 1 and shortens
  // the list to 3. The doomed object is freed only after that, when the list is consistent again.
  if (slot < objs.size() && objs[slot].get() == &object) {
    std::unique_ptr<GameObject> doomed = std::move(objs[slot]);
    if (slot + 1 != objs.size()) {
      objs[slot] = std::move(objs.back());
      objs[slot]->slot_ = slot;
    }
    objs.pop_back();
    doomed.reset();
  }
}

// Visits parents before their children. An object waiting for destruction hides its whole subtree,
// and so does an inactive one unless includeInactive is set.
void Engine::ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) {
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    if (o.destroyRequested_) return;
    if (!includeInactive && !o.activeInHierarchy_) return;
    fn(o);
    for (Transform* c : o.transform_.children()) walk(*c->gameObject());
  };
  for (auto& s : scenes_) {
    auto roots = s->roots_;
    for (GameObject* r : roots) walk(*r);
  }
}

// Splits at the first slash: "a/b/c" looks for a root "a" and asks it for "b/c". If that root has
// no such child, the next root of the same name is tried.
GameObject* Engine::FindByPath(std::string_view path) {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (auto& s : scenes_)
    for (GameObject* r : s->roots_)
      if (r->name == head && !r->destroyRequested_)
        if (GameObject* found = r->Find(rest)) return found;
  return nullptr;
}

// Keeps the first match in walk order. ForEachObject cannot be stopped early, so the remaining
// objects are still visited.
GameObject* Engine::Find(std::string_view name) {
  GameObject* found = nullptr;
  ForEachObject([&](GameObject& o) { if (!found && o.name == name) found = &o; });
  return found;
}

}  // namespace eng
