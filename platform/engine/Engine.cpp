#include "platform/engine/Engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/engine/EngineLocal.h"
#include "platform/engine/Physics.h"

namespace eng {

namespace {
thread_local Engine* tCurrent = nullptr;
constexpr double kTimeEpsilon = 1e-7;

// A list of components with stable iteration while entries are added and removed.
struct HookList {
  std::vector<Component*> items;
  size_t holes = 0;
  int iterating = 0;
  void Add(Component* c, int32_t& slot) {
    slot = static_cast<int32_t>(items.size());
    items.push_back(c);
  }
  void Remove(int32_t& slot) {
    if (slot < 0) return;
    items[static_cast<size_t>(slot)] = nullptr;
    slot = -1;
    ++holes;
  }
  template <class Fn>
  void Compact(Fn&& slotOf) {
    if (iterating || holes == 0) return;
    size_t w = 0;
    for (size_t r = 0; r < items.size(); ++r) {
      if (!items[r]) continue;
      items[w] = items[r];
      slotOf(items[w]) = static_cast<int32_t>(w);
      ++w;
    }
    items.resize(w);
    holes = 0;
  }
};

struct SceneOp {
  enum class Kind { LoadSingle, LoadAsync, Unload } kind = Kind::LoadSingle;
  std::string name;
  LoadSceneMode mode = LoadSceneMode::Single;
  std::shared_ptr<AsyncOperation> op;
  int framesLeft = 0;
  int framesTotal = 0;
};

struct Hook {
  int id;
  FramePhase phase;
  std::function<void()> fn;
};
}  // namespace

struct Engine::Impl {
  std::vector<std::unique_ptr<GameObject>> objects;
  HookList update, late, fixed;
  std::vector<Component*> pendingStarts;
  std::vector<Component*> pendingAwake;
  std::vector<Ref<Object>> destroyQueue;
  std::vector<Routine::Handle> routines;
  int routineIterating = 0;
  bool routinesDirty = false;
  uint64_t nextRoutineId = 1;
  std::vector<SceneOp> sceneOps;
  std::vector<Collider*> colliders;
  // Overlapping pairs in the order they were found (collider registration order), so notifications go
  // out in the same order on every run.
  std::vector<std::pair<Collider*, Collider*>> contacts;
  std::vector<Hook> hooks;
  int nextHookId = 1;
  double fixedAccumulator = 0;
  // Engine-local values in the order they were created, and their index by key.
  std::vector<std::pair<const void*, std::unique_ptr<detail::LocalSlot>>> locals;
  std::unordered_map<const void*, void*> localByKey;
};

// ---- construction ---------------------------------------------------------------------------------

Engine::Engine() : impl_(std::make_unique<Impl>()), mainThread_(std::make_shared<MainThreadQueue>()) {}

Engine::~Engine() {
  Scope scope(*this);
  mainThread_->Close();
  // Tear everything down in order, with OnDisable / OnDestroy, as an application exit does.
  std::vector<Scene*> order;
  for (auto& s : scenes_) order.push_back(s.get());
  for (Scene* s : order) DoUnload(*s);
  while (!impl_->objects.empty()) DestroyNow(*impl_->objects.back());
  for (auto h : impl_->routines)
    if (h) h.destroy();
  impl_->routines.clear();
  // One at a time from the newest: a value's destructor may still read an older one.
  auto& locals = impl_->locals;
  while (!locals.empty()) {
    auto last = std::move(locals.back());
    locals.pop_back();
    impl_->localByKey.erase(last.first);
    last.second.reset();
  }
  services_.clear();
}

namespace detail {
void* FindLocal(const void* key) {
  auto& map = Engine::Current().impl_->localByKey;
  auto it = map.find(key);
  return it == map.end() ? nullptr : it->second;
}

void* AddLocal(const void* key, std::unique_ptr<LocalSlot> slot, void* value) {
  Engine::Impl& I = *Engine::Current().impl_;
  I.locals.emplace_back(key, std::move(slot));
  I.localByKey[key] = value;
  return value;
}
}  // namespace detail

Engine& Engine::Current() {
  if (!tCurrent) {
    std::fprintf(stderr, "no engine is current on this thread\n");
    std::abort();
  }
  return *tCurrent;
}
Engine* Engine::CurrentOrNull() { return tCurrent; }
Engine::Scope::Scope(Engine& e) : previous_(tCurrent) { tCurrent = &e; }
Engine::Scope::~Scope() { tCurrent = previous_; }

// ---- frame loop ---------------------------------------------------------------------------------

void Engine::Step(double unscaledDt) {
  Scope scope(*this);
  Impl& I = *impl_;
  TimeState& t = time_;
  if (unscaledDt < 0) unscaledDt = 0;
  ++t.frameCount;
  t.unscaledDeltaTime = static_cast<float>(unscaledDt);
  t.unscaledTime += unscaledDt;
  double scaled = std::min<double>(unscaledDt, t.maximumDeltaTime) * t.timeScale;
  t.deltaTime = static_cast<float>(scaled);
  t.time += scaled;

  mainThread_->Drain();

  // Fixed steps: physics and triggers.
  I.fixedAccumulator += scaled;
  int guard = 0;
  while (t.fixedDeltaTime > 0 && I.fixedAccumulator + kTimeEpsilon >= t.fixedDeltaTime && guard++ < 64) {
    I.fixedAccumulator -= t.fixedDeltaTime;
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedStep = true;
    float saved = t.deltaTime;
    t.deltaTime = t.fixedDeltaTime;
    ++I.fixed.iterating;
    for (size_t i = 0; i < I.fixed.items.size(); ++i)
      if (Component* c = I.fixed.items[i]; c && c->started_) c->FixedUpdate();
    --I.fixed.iterating;
    RunPhysics(t.fixedDeltaTime);
    t.deltaTime = saved;
    t.inFixedStep = false;
  }
  if (guard >= 64) I.fixedAccumulator = 0;

  RunStarts();
  RunHooks(FramePhase::BeforeUpdate);
  ++I.update.iterating;
  for (size_t i = 0; i < I.update.items.size(); ++i)
    if (Component* c = I.update.items[i]; c && c->started_) c->Update();
  --I.update.iterating;
  RunHooks(FramePhase::AfterUpdate);
  ResumeRoutines(false);
  ++I.late.iterating;
  for (size_t i = 0; i < I.late.items.size(); ++i)
    if (Component* c = I.late.items[i]; c && c->started_) c->LateUpdate();
  --I.late.iterating;
  RunHooks(FramePhase::AfterLateUpdate);
  ResumeRoutines(true);
  RunHooks(FramePhase::EndOfFrame);
  ProcessDestroyQueue();
  ProcessSceneOps();

  auto slotU = [](Component* c) -> int32_t& { return c->updateSlot_; };
  auto slotL = [](Component* c) -> int32_t& { return c->lateSlot_; };
  auto slotF = [](Component* c) -> int32_t& { return c->fixedSlot_; };
  I.update.Compact(slotU);
  I.late.Compact(slotL);
  I.fixed.Compact(slotF);
}

void Engine::RunFor(double seconds, double frameDt) {
  double end = time_.unscaledTime + seconds - kTimeEpsilon;
  while (time_.unscaledTime < end && !quit_) Step(frameDt);
}

bool Engine::RunUntil(const std::function<bool()>& pred, double maxSeconds, double frameDt) {
  double end = time_.unscaledTime + maxSeconds;
  while (!quit_) {
    {
      Scope scope(*this);
      if (pred()) return true;
    }
    if (time_.unscaledTime >= end) return false;
    Step(frameDt);
  }
  return false;
}

int Engine::AddFrameHook(FramePhase phase, std::function<void()> fn) {
  int id = impl_->nextHookId++;
  impl_->hooks.push_back({id, phase, std::move(fn)});
  return id;
}

void Engine::RemoveFrameHook(int id) {
  for (auto& h : impl_->hooks)
    if (h.id == id) h.fn = nullptr;
}

void Engine::RunHooks(FramePhase phase) {
  auto& hooks = impl_->hooks;
  for (size_t i = 0; i < hooks.size(); ++i)
    if (hooks[i].phase == phase && hooks[i].fn) {
      auto fn = hooks[i].fn;  // a hook may add hooks
      fn();
    }
  std::erase_if(hooks, [](const Hook& h) { return !h.fn; });
}

void Engine::RunStarts() {
  auto& list = impl_->pendingStarts;
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (!c) continue;
    c->startPending_ = false;
    if (c->started_ || !c->enabledCalled_) continue;
    c->started_ = true;
    c->Start();
  }
  list.clear();
}

// ---- lifecycle ----------------------------------------------------------------------------------

Engine::AwakeBatch::AwakeBatch(Engine& e) : engine_(e) { ++engine_.awakeBatchDepth_; }

Engine::AwakeBatch::~AwakeBatch() {
  if (--engine_.awakeBatchDepth_ > 0) return;
  auto pending = std::move(engine_.impl_->pendingAwake);
  engine_.impl_->pendingAwake.clear();
  for (Component* c : pending)
    if (c && c->gameObject_ && c->gameObject_->activeInHierarchy() && !c->destroyRequested_) engine_.AwakeAndEnable(*c);
}

void Engine::AwakeAndEnable(Component& c) {
  if (awakeBatchDepth_ > 0) {
    impl_->pendingAwake.push_back(&c);
    return;
  }
  GameObject* go = c.gameObject_;
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
    if (!go->activeInHierarchy() || c.destroyRequested_) return;
  }
  if (c.enabled_ && !c.enabledCalled_) {
    c.enabledCalled_ = true;
    AddToUpdateLists(c);
    c.OnEnable();
    if (!c.started_ && !c.startPending_ && c.enabledCalled_) {
      c.startPending_ = true;
      impl_->pendingStarts.push_back(&c);
    }
  }
}

void Engine::DisableComponent(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  RemoveFromUpdateLists(c);
  c.OnDisable();
}

void Engine::OnComponentEnabledChanged(Component& c) {
  if (c.enabled_) AwakeAndEnable(c);
  else DisableComponent(c);
}

void Engine::AddToUpdateLists(Component& c) {
  if ((c.hooks_ & kHookUpdate) && c.updateSlot_ < 0) impl_->update.Add(&c, c.updateSlot_);
  if ((c.hooks_ & kHookLateUpdate) && c.lateSlot_ < 0) impl_->late.Add(&c, c.lateSlot_);
  if ((c.hooks_ & kHookFixedUpdate) && c.fixedSlot_ < 0) impl_->fixed.Add(&c, c.fixedSlot_);
}

void Engine::RemoveFromUpdateLists(Component& c) {
  impl_->update.Remove(c.updateSlot_);
  impl_->late.Remove(c.lateSlot_);
  impl_->fixed.Remove(c.fixedSlot_);
}

void Engine::ActivateTree(GameObject& root) {
  // Mark the whole subtree first, so Awake sees its children active.
  std::vector<GameObject*> woke;
  std::function<void(GameObject&, bool)> mark = [&](GameObject& o, bool parentActive) {
    bool now = o.activeSelf_ && parentActive;
    if (now == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = now;
    if (now) woke.push_back(&o);
    for (Transform* c : o.transform_.children()) mark(*c->gameObject(), now);
  };
  Transform* p = root.transform_.parent();
  mark(root, p ? p->gameObject()->activeInHierarchy_ : true);
  for (GameObject* o : woke) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
      if (!o->activeInHierarchy_) break;
      Component* c = o->components_[i].get();
      if (!c->destroyRequested_) AwakeAndEnable(*c);
    }
  }
}

void Engine::DeactivateTree(GameObject& root) {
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
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = obj.get();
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

void Engine::MoveToScene(GameObject& object, Scene* scene) {
  if (!scene || object.scene_ == scene) return;
  std::function<void(GameObject&)> set = [&](GameObject& o) {
    o.scene_ = scene;
    for (Transform* c : o.transform_.children()) set(*c->gameObject());
  };
  set(object);
}

void Engine::Destroy(GameObject* object) {
  if (!object || object->destroyRequested_) return;
  object->destroyRequested_ = true;
  impl_->destroyQueue.emplace_back(object);
}

void Engine::Destroy(Component* component) {
  if (!component || component->destroyRequested_) return;
  if (dynamic_cast<Transform*>(component)) {
    Debug::LogError("Destroying a Transform is not allowed; destroy the object instead");
    return;
  }
  component->destroyRequested_ = true;
  impl_->destroyQueue.emplace_back(component);
}

void Engine::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  GameObject* root = object->transform_.root()->gameObject();
  if (!dontDestroyScene_) {
    auto s = std::make_unique<Scene>();
    s->name = "DontDestroyOnLoad";
    s->buildIndex = -2;
    s->isLoaded = true;
    dontDestroyScene_ = s.get();
    scenes_.insert(scenes_.begin(), std::move(s));
  }
  if (root->scene_ == dontDestroyScene_) return;
  if (root->scene_) std::erase(root->scene_->roots_, root);
  dontDestroyScene_->roots_.push_back(root);
  root->dontDestroyOnLoad_ = true;
  MoveToScene(*root, dontDestroyScene_);
}

void Engine::DestroyImmediate(GameObject* object) {
  if (object) DestroyNow(*object);
}

void Engine::DiscardPendingAwake() { impl_->pendingAwake.clear(); }

Scene& Engine::CreateScene(std::string name) {
  auto s = std::make_unique<Scene>();
  s->name = std::move(name);
  s->isLoaded = true;
  Scene* raw = s.get();
  scenes_.push_back(std::move(s));
  if (!activeScene_) activeScene_ = raw;
  return *raw;
}

void Engine::ProcessDestroyQueue() {
  int rounds = 0;
  while (!impl_->destroyQueue.empty() && rounds++ < 100) {
    auto queue = std::move(impl_->destroyQueue);
    impl_->destroyQueue.clear();
    for (auto& ref : queue) {
      Object* o = ref.get();
      if (!o) continue;
      if (auto* go = dynamic_cast<GameObject*>(o)) DestroyNow(*go);
      else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponentNow(*c);
    }
  }
}

void Engine::DestroyComponentNow(Component& c) {
  GameObject* go = c.gameObject_;
  if (!go) return;
  DisableComponent(c);
  StopRoutinesOf(&c);
  if (c.awoken_) c.OnDestroy();
  std::erase(impl_->pendingStarts, &c);
  std::replace(impl_->pendingAwake.begin(), impl_->pendingAwake.end(), &c, static_cast<Component*>(nullptr));
  auto& comps = go->components_;
  for (size_t i = 0; i < comps.size(); ++i)
    if (comps[i].get() == &c) {
      auto keep = std::move(comps[i]);  // destroyed after it leaves the list
      comps.erase(comps.begin() + static_cast<long>(i));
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
  for (auto it = children.rbegin(); it != children.rend(); ++it) DestroyNow(*(*it)->gameObject());
  StopRoutinesOf(&object);
  for (auto& c : object.components_) {
    if (c->awoken_ && c.get() != &object.transform_) c->OnDestroy();
    std::replace(impl_->pendingStarts.begin(), impl_->pendingStarts.end(), c.get(), static_cast<Component*>(nullptr));
    std::replace(impl_->pendingAwake.begin(), impl_->pendingAwake.end(), c.get(), static_cast<Component*>(nullptr));
    RemoveFromUpdateLists(*c);
  }
  object.transform_.Detach();
  size_t slot = object.slot_;
  auto& objs = impl_->objects;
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

GameObject* Engine::Find(std::string_view name) {
  GameObject* found = nullptr;
  ForEachObject([&](GameObject& o) { if (!found && o.name == name) found = &o; });
  return found;
}

// ---- routines -----------------------------------------------------------------------------------

Coroutine Engine::StartRoutine(Component& owner, Routine routine) {
  if (!routine.valid()) return {};
  GameObject* go = owner.gameObject_;
  if (!go || !go->activeInHierarchy() || owner.destroyRequested_ || go->destroyRequested_) {
    Debug::LogWarning("Coroutine couldn't be started because the game object '" + (go ? go->name : std::string("?")) +
                      "' is inactive!");
    return {};
  }
  Routine::Handle h = routine.release();
  RoutineTask& task = h.promise().ownTask;
  task.id = impl_->nextRoutineId++;
  task.owner = &owner;
  task.leaf = h;
  uint64_t id = task.id;
  impl_->routines.push_back(h);
  task.running = true;
  task.leaf.resume();
  task.running = false;
  if (task.done || task.stopRequested) impl_->routinesDirty = true;
  if (!impl_->routineIterating && impl_->routinesDirty) {
    // Finished at once: free it now.
    auto& list = impl_->routines;
    for (auto& r : list)
      if (r && (r.promise().ownTask.done || r.promise().ownTask.stopRequested) && !r.promise().ownTask.running) {
        r.destroy();
        r = {};
      }
    std::erase(list, Routine::Handle{});
    impl_->routinesDirty = false;
  }
  return {id};
}

namespace {
void RequestStop(Routine::Handle& h, int iterating, bool& dirty) {
  RoutineTask& t = h.promise().ownTask;
  if (t.stopRequested || t.done) return;
  t.stopRequested = true;
  if (!t.running && !iterating) {
    h.destroy();
    h = {};
  }
  dirty = true;
}
}  // namespace

void Engine::StopRoutine(uint64_t id) {
  for (auto& h : impl_->routines)
    if (h && h.promise().ownTask.id == id) RequestStop(h, impl_->routineIterating, impl_->routinesDirty);
  if (!impl_->routineIterating) std::erase(impl_->routines, Routine::Handle{});
}

void Engine::StopRoutinesOf(const Component* owner) {
  for (auto& h : impl_->routines)
    if (h && h.promise().ownTask.owner == owner) RequestStop(h, impl_->routineIterating, impl_->routinesDirty);
  if (!impl_->routineIterating) std::erase(impl_->routines, Routine::Handle{});
}

void Engine::StopRoutinesOf(const GameObject* object) {
  for (auto& h : impl_->routines)
    if (h) {
      Component* owner = h.promise().ownTask.owner;
      if (owner && owner->gameObject_ == object) RequestStop(h, impl_->routineIterating, impl_->routinesDirty);
    }
  if (!impl_->routineIterating) std::erase(impl_->routines, Routine::Handle{});
}

size_t Engine::runningRoutines() const {
  size_t n = 0;
  for (auto& h : impl_->routines)
    if (h && !h.promise().ownTask.done && !h.promise().ownTask.stopRequested) ++n;
  return n;
}

void Engine::ResumeRoutines(bool endOfFrame) {
  Impl& I = *impl_;
  ++I.routineIterating;
  size_t n = I.routines.size();
  for (size_t i = 0; i < n; ++i) {
    Routine::Handle h = I.routines[i];
    if (!h) continue;
    RoutineTask& t = h.promise().ownTask;
    if (t.done || t.stopRequested || t.running) continue;
    WaitState& w = t.wait;
    bool ready = false;
    if (endOfFrame) {
      ready = w.kind == WaitState::Kind::EndOfFrame;
    } else if (w.frame < time_.frameCount) {
      switch (w.kind) {
        case WaitState::Kind::None:
        case WaitState::Kind::NextFrame: ready = true; break;
        case WaitState::Kind::ScaledTime: ready = time_.time + kTimeEpsilon >= w.until; break;
        case WaitState::Kind::RealTime: ready = time_.unscaledTime + kTimeEpsilon >= w.until; break;
        case WaitState::Kind::Predicate: ready = !w.pred || w.pred(); break;
        case WaitState::Kind::EndOfFrame: break;
      }
    }
    // The predicate may have stopped this routine.
    if (!ready || !I.routines[i] || t.stopRequested) continue;
    w.kind = WaitState::Kind::None;
    w.pred = nullptr;
    t.running = true;
    t.leaf.resume();
    t.running = false;
    if (t.done) I.routinesDirty = true;
  }
  --I.routineIterating;
  if (I.routineIterating == 0 && I.routinesDirty) {
    for (auto& h : I.routines)
      if (h && (h.promise().ownTask.done || h.promise().ownTask.stopRequested)) {
        h.destroy();
        h = {};
      }
    std::erase(I.routines, Routine::Handle{});
    I.routinesDirty = false;
  }
}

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

// ---- application ----------------------------------------------------------------------------------

void Engine::Quit() {
  if (quit_) return;
  quit_ = true;
  Scope scope(*this);
  ForEachObject([](GameObject& o) {
    for (auto& c : o.components()) if (c->isActiveAndEnabled()) c->OnApplicationQuit();
  });
}

void Engine::SetFocus(bool focus) {
  if (focused_ == focus) return;
  focused_ = focus;
  Scope scope(*this);
  std::vector<Ref<Component>> targets;
  ForEachObject([&](GameObject& o) {
    for (auto& c : o.components()) if (c->isActiveAndEnabled()) targets.emplace_back(c.get());
  });
  // Leaving: focus lost, then paused. Returning: resumed, then focus back.
  for (int pass = 0; pass < 2; ++pass)
    for (auto& r : targets) {
      if (!r) continue;
      bool focusPass = focus ? pass == 1 : pass == 0;
      if (focusPass) r->OnApplicationFocus(focus);
      else r->OnApplicationPause(!focus);
    }
}

// ---- scenes ---------------------------------------------------------------------------------------

void Engine::SetSceneSource(SceneSource source) { sceneSource_ = std::move(source); }

std::string Engine::SceneNameForIndex(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(sceneSource_.buildList.size())) return "#" + std::to_string(buildIndex);
  return sceneSource_.buildList[static_cast<size_t>(buildIndex)];
}

Scene* Engine::GetSceneByName(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->name == name && s->buildIndex != -2) return s.get();
  return nullptr;
}

void Engine::LoadScene(const std::string& name) {
  SceneOp op;
  op.kind = SceneOp::Kind::LoadSingle;
  op.name = name;
  impl_->sceneOps.push_back(std::move(op));
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  SceneOp op;
  op.kind = SceneOp::Kind::LoadAsync;
  op.name = name;
  op.mode = mode;
  op.op = std::make_shared<AsyncOperation>();
  int frames = std::max(1, asyncLoadFrames);
  if (backgroundLoadingPriority == ThreadPriority::Low) frames *= 2;
  op.framesLeft = op.framesTotal = frames;
  auto handle = op.op;
  impl_->sceneOps.push_back(std::move(op));
  return handle;
}

std::shared_ptr<AsyncOperation> Engine::UnloadSceneAsync(const std::string& name) {
  SceneOp op;
  op.kind = SceneOp::Kind::Unload;
  op.name = name;
  op.op = std::make_shared<AsyncOperation>();
  op.framesLeft = op.framesTotal = std::max(1, asyncLoadFrames / 2);
  auto handle = op.op;
  impl_->sceneOps.push_back(std::move(op));
  return handle;
}

void Engine::ProcessSceneOps() {
  auto& ops = impl_->sceneOps;
  if (ops.empty()) return;
  auto current = std::move(ops);
  ops.clear();
  std::vector<SceneOp> keep;
  for (auto& op : current) {
    std::string error;
    switch (op.kind) {
      case SceneOp::Kind::LoadSingle:
        if (!DoLoad(op.name, LoadSceneMode::Single, error))
          Debug::LogError("Scene '" + op.name + "' could not be loaded: " + error);
        break;
      case SceneOp::Kind::LoadAsync:
        if (--op.framesLeft > 0) {
          op.op->SetProgress(0.9f * static_cast<float>(op.framesTotal - op.framesLeft) / static_cast<float>(op.framesTotal));
          keep.push_back(std::move(op));
          break;
        }
        if (!DoLoad(op.name, op.mode, error)) {
          Debug::LogError("Scene '" + op.name + "' could not be loaded: " + error);
          op.op->SetError(error);
        }
        op.op->Complete();
        break;
      case SceneOp::Kind::Unload:
        if (--op.framesLeft > 0) {
          op.op->SetProgress(static_cast<float>(op.framesTotal - op.framesLeft) / static_cast<float>(op.framesTotal));
          keep.push_back(std::move(op));
          break;
        }
        if (Scene* s = GetSceneByName(op.name)) DoUnload(*s);
        else {
          Debug::LogWarning("Scene '" + op.name + "' is not loaded; nothing to unload");
          op.op->SetError("scene '" + op.name + "' is not loaded");
        }
        op.op->Complete();
        break;
    }
  }
  // Operations queued while these ran come after the ones still in progress.
  for (auto& op : ops) keep.push_back(std::move(op));
  ops = std::move(keep);
}

bool Engine::DoLoad(const std::string& name, LoadSceneMode mode, std::string& error) {
  if (!sceneSource_.Build) { error = "no scene source installed"; return false; }
  if (sceneSource_.Prepare && !sceneSource_.Prepare(name, error)) return false;
  auto fresh = std::make_unique<Scene>();
  fresh->name = name;
  auto& list = sceneSource_.buildList;
  auto it = std::find(list.begin(), list.end(), name);
  fresh->buildIndex = it == list.end() ? -1 : static_cast<int>(it - list.begin());
  Scene* scene = fresh.get();
  scenes_.push_back(std::move(fresh));
  AwakeBatch batch(*this);
  if (!sceneSource_.Build(name, *scene, error)) {
    DoUnload(*scene);  // nothing was awake yet; the loaded scenes stay as they were
    return false;
  }
  if (mode == LoadSceneMode::Single) {
    // Replace everything else except objects marked to survive loads.
    std::vector<Scene*> old;
    for (auto& s : scenes_)
      if (s.get() != scene && s.get() != dontDestroyScene_) old.push_back(s.get());
    for (Scene* s : old) DoUnload(*s);
    activeScene_ = scene;
  }
  scene->isLoaded = true;
  if (!activeScene_) activeScene_ = scene;
  return true;
}

void Engine::DoUnload(Scene& scene) {
  auto roots = scene.roots_;
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) DestroyNow(**it);
  scene.isLoaded = false;
  if (activeScene_ == &scene) activeScene_ = nullptr;
  if (dontDestroyScene_ == &scene) dontDestroyScene_ = nullptr;
  std::erase_if(scenes_, [&](const std::unique_ptr<Scene>& s) { return s.get() == &scene; });
  if (!activeScene_)
    for (auto& s : scenes_)
      if (s.get() != dontDestroyScene_) { activeScene_ = s.get(); break; }
}

}  // namespace eng
