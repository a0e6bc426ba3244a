#pragma once
// The engine's internal state, shared by its implementation files (Engine.cpp: construction, the frame
// loop and the application; EngineLifecycle.cpp: objects and their hooks; EngineRoutines.cpp;
// EnginePhysics.cpp: trigger pairs; EngineScenes.cpp: scene operations). Not for use outside the engine.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/EngineLocal.h"

namespace eng {

// Two times closer than this are the same instant (sums of frame steps drift by rounding).
inline constexpr double kTimeEpsilon = 1e-7;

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

struct FrameHook {
  int id;
  // Apart from the list, so that a hook may add hooks (the list grows) while it runs.
  std::unique_ptr<std::function<void()>> fn;
  int running = 0;      // calls under way: a hook removed meanwhile is released when they return
  bool removed = false;
};

// The hooks by phase, each in the order they were added: a phase runs through only its own.
inline constexpr size_t kFramePhases = static_cast<size_t>(FramePhase::Suspended) + 1;
using FrameHookLists = std::array<std::vector<FrameHook>, kFramePhases>;

struct Engine::Impl {
  std::vector<std::unique_ptr<GameObject>> objects;
  HookList update, late, fixed;
  std::vector<Component*> pendingStarts;
  std::vector<Component*> pendingAwake;
  std::vector<std::vector<Component*>*> awakening;  // the lists of the batches ending now, innermost last
  std::vector<Ref<Object>> destroyQueue;
  std::vector<Routine::Handle> routines;
  int routineIterating = 0;
  bool routinesDirty = false;
  bool endOfFrameWaits = false;  // a routine may wait for the end of the frame
  uint64_t nextRoutineId = 1;
  std::vector<SceneOp> sceneOps;
  std::vector<Collider*> colliders;
  // Overlapping pairs in the order they were found (collider registration order), so notifications go
  // out in the same order on every run.
  std::vector<std::pair<Collider*, Collider*>> contacts;
  // One fixed step's view of the colliders, kept so that steps allocate nothing once warm.
  struct TriggerStep {
    std::vector<Collider*> colliders;
    std::vector<const ColliderShape*> shapes;  // each collider's own, valid until handlers run
    // What the pairs were found from, beside the list and the shapes.
    struct Input {
      uint64_t shapeStamp = 0;
      Rigidbody* body = nullptr;
      bool isTrigger = false;
    };
    std::vector<Input> inputs;
    bool pairsKnown = false;  // `pairs` were found from `colliders` and `inputs`
    bool stayIsContacts = false;  // `stay` names every contact, in order, and `pairs` are the contacts
    std::vector<std::pair<float, uint32_t>> byLowX;  // (low x of the box, collider), sorted
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    std::vector<std::pair<Collider*, Collider*>> now, before, sortedNow;  // before, sortedNow: sorted copies
    // enter and exit go back empty; stay keeps its references for the next step's stays
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> enter, stay, exit;
  } triggerStep;
  FrameHookLists hooks;
  int hooksRunning = 0;  // RunHooks under way: the removed hooks leave the list when the outermost ends
  bool hooksRemoved = false;  // some hooks wait to leave the list
  int nextHookId = 1;
  double fixedAccumulator = 0;
  double suspendedSeconds = 0;  // real time spent in the background since the last frame
  // Engine-local values in the order they were created, and their index by key.
  std::vector<std::pair<const void*, std::unique_ptr<detail::LocalSlot>>> locals;
  std::unordered_map<const void*, void*> localByKey;
};

}  // namespace eng
