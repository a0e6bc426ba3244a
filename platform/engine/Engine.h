#pragma once
// One running game session: its objects, scenes, time, routines, physics, log, main-thread queue and
// platform services. Code reaches the engine of its thread through Engine::Current(); several engines can
// run side by side on different threads (a fleet of sessions), each current on its own thread.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"

namespace eng {

class Collider;
namespace detail {
struct LocalSlot;
void* FindLocal(const void* key);
void* AddLocal(const void* key, std::unique_ptr<LocalSlot> slot, void* value);
}  // namespace detail

// Points in the frame where platform systems (tweens, animators, timelines, SDK simulations) run.
// Suspended hooks are the system's side while the application is in the background and no frame runs
// (a local notification still fires).
enum class FramePhase { BeforeUpdate, AfterUpdate, AfterLateUpdate, EndOfFrame, Suspended };

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine current on this thread. Current() aborts when there is none.
  static Engine& Current();
  static Engine* CurrentOrNull();
  // Makes an engine current on this thread for the scope's lifetime.
  class Scope {
   public:
    explicit Scope(Engine& e);
    ~Scope();
   private:
    Engine* previous_;
  };

  // ---- frame loop -------------------------------------------------------------------------------
  // One frame of `unscaledDt` real seconds. Order: main-thread queue, fixed steps (FixedUpdate, triggers),
  // Start of new components, Update, routines, LateUpdate, end-of-frame routines, destruction, scene loads.
  // In the background (focus lost) the game is suspended: real time passes (unscaledTime) and only the
  // Suspended hooks run; the first frame back spans the whole absence, its scaled step capped by
  // maximumDeltaTime.
  void Step(double unscaledDt);
  // Steps frames of `frameDt` until `seconds` of unscaled time have passed (or the app quits).
  void RunFor(double seconds, double frameDt = 1.0 / 30.0);
  // Steps until `pred` holds or `maxSeconds` pass; returns whether it held.
  bool RunUntil(const std::function<bool()>& pred, double maxSeconds, double frameDt = 1.0 / 30.0);
  bool quitRequested() const { return quit_; }

  TimeState& time() { return time_; }
  Logger& log() { return log_; }
  const MainThreadQueuePtr& mainThread() const { return mainThread_; }

  // ---- objects ----------------------------------------------------------------------------------
  // Creates an active object in the active scene (or under `parent`).
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  // Destruction happens at the end of the frame; the object keeps working until then.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  void DontDestroyOnLoad(GameObject* object);
  // Destroys at once, without waiting for the end of the frame (loaders undoing a failed load, tools).
  void DestroyImmediate(GameObject* object);
  // Forgets the Awake/OnEnable calls queued by the current batch (objects built only to be checked).
  void DiscardPendingAwake();
  // An empty loaded scene that is not the active one (tools and tests).
  Scene& CreateScene(std::string name);
  // Objects created inside a batch get Awake/OnEnable when the outermost batch ends, so that every
  // component of a load exists (and is wired) before any of them wakes up.
  class AwakeBatch {
   public:
    explicit AwakeBatch(Engine& e);
    ~AwakeBatch();
   private:
    Engine& engine_;
  };
  // Whether a batch is open: its objects are active but their components are not yet awake or enabled.
  bool awakeBatchOpen() const { return awakeBatchDepth_ > 0; }
  // Goes up whenever a component is added anywhere, asked to be destroyed or removed: what was found by
  // looking at components stays true while it has not moved.
  uint64_t componentsVersion() const { return componentsVersion_; }
  // Goes up whenever objects or components come or go, are switched on or off, or move in the hierarchy
  // (parent, sibling order, scene): what was found by walking the hierarchy stays true while it has not
  // moved. Field values (positions, sizes, flags) are not counted.
  uint64_t structureVersion() const { return structureVersion_; }

  // Every live object across the loaded scenes in load order, roots depth first.
  void ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive = false);
  template <class T> T* FindObjectOfType(bool includeInactive = false);
  template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false);
  // "Root/Child" in any loaded scene, active or not; null when absent.
  GameObject* FindByPath(std::string_view path);
  // Active object by name (first found), as engines' GameObject.Find does.
  GameObject* Find(std::string_view name);

  // ---- scenes -----------------------------------------------------------------------------------
  void SetSceneSource(SceneSource source);
  const SceneSource& sceneSource() const { return sceneSource_; }
  void LoadScene(const std::string& name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
  std::string SceneNameForIndex(int buildIndex) const;
  Scene* activeScene() const { return activeScene_; }
  Scene* GetSceneByName(std::string_view name) const;
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  // Frames an asynchronous load or unload takes at normal priority (progress steps evenly).
  int asyncLoadFrames = 6;
  ThreadPriority backgroundLoadingPriority = ThreadPriority::Normal;

  // ---- application ------------------------------------------------------------------------------
  void Quit();
  bool focused() const { return focused_; }
  void SetFocus(bool focus);

  // ---- platform services (one per type per engine) ------------------------------------------------
  // Torn down with the engine in the reverse order of their creation (after its objects).
  template <class T> T* TryService() { return static_cast<T*>(FindService(ServiceTypeId<T>())); }
  // The installed service. A missing one is a wiring mistake: it stops the program with the type's name.
  template <class T> T& Service() {
    if (T* t = TryService<T>()) return *t;
    MissingService(typeid(T));
  }
  // For services that need nothing from their user (simulations, caches): the installed one, or a
  // default-constructed one installed now.
  template <class T> T& EnsureService() {
    if (T* t = TryService<T>()) return *t;
    return InstallService<T>(std::make_shared<T>());
  }
  // Installs (or replaces) the service of type T; a replaced one counts as created now.
  template <class T> T& InstallService(std::shared_ptr<T> s) {
    T& ref = *s;
    AddService(ServiceTypeId<T>(), std::move(s));
    return ref;
  }

  // Platform systems' per-frame work; returns an id for RemoveFrameHook.
  int AddFrameHook(FramePhase phase, std::function<void()> fn);
  void RemoveFrameHook(int id);

  // ---- used by Component / GameObject -------------------------------------------------------------
  Coroutine StartRoutine(Component& owner, Routine routine);
  void StopRoutine(uint64_t id);
  void StopRoutinesOf(const Component* owner);
  void StopRoutinesOf(const GameObject* object);
  size_t runningRoutines() const;
  void OnComponentEnabledChanged(Component& c);
  void RegisterCollider(Collider* c);
  // Moves an object and its children to another scene (used when re-parenting across scenes).
  void MoveToScene(GameObject& object, Scene* scene);
  GameObject* CreateGameObjectIn(std::string name, Scene* scene, Transform* parent);
  void UnregisterCollider(Collider* c);

 private:
  friend class GameObject;
  friend class Transform;
  friend void* detail::FindLocal(const void*);
  friend void* detail::AddLocal(const void*, std::unique_ptr<detail::LocalSlot>, void*);
  struct Impl;
  std::unique_ptr<Impl> impl_;

  void ActivateTree(GameObject& root);
  void DeactivateTree(GameObject& root);
  void AwakeAndEnable(Component& c);
  void DisableComponent(Component& c);
  void AddToUpdateLists(Component& c);
  void RemoveFromUpdateLists(Component& c);
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& c);
  void ForgetPending(Component& c);
  void ProcessDestroyQueue();
  void ProcessSceneOps();
  void RunStarts();
  void RunPhysics(float dt);
  void ResumeRoutines(bool endOfFrame);
  void RunHooks(FramePhase phase);
  bool DoLoad(const std::string& name, LoadSceneMode mode, std::string& error);
  void DoUnload(Scene& scene);

  TimeState time_;
  Logger log_;
  MainThreadQueuePtr mainThread_;
  SceneSource sceneSource_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* activeScene_ = nullptr;
  Scene* dontDestroyScene_ = nullptr;
  // Dense ids of service types: a lookup (several per frame from components) indexes a list instead of
  // hashing the type's name.
  static size_t NewServiceTypeId();
  template <class T> static size_t ServiceTypeId() {
    static const size_t id = NewServiceTypeId();
    return id;
  }
  void* FindService(size_t id) const { return id < serviceById_.size() ? serviceById_[id] : nullptr; }
  void AddService(size_t id, std::shared_ptr<void> service);
  [[noreturn]] static void MissingService(const std::type_info& type);
  std::vector<std::pair<size_t, std::shared_ptr<void>>> services_;  // in the order of creation
  std::vector<void*> serviceById_;
  int awakeBatchDepth_ = 0;
  uint64_t componentsVersion_ = 0;
  uint64_t structureVersion_ = 0;
  bool quit_ = false;
  bool focused_ = true;
};

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) {
  T* found = nullptr;
  ForEachObject([&](GameObject& o) { if (!found) found = o.GetComponent<T>(); }, includeInactive);
  return found;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  ForEachObject([&](GameObject& o) { for (T* t : o.GetComponents<T>()) out.push_back(t); }, includeInactive);
  return out;
}

// Shorthands on the current engine, in the engine's own vocabulary.
inline void Destroy(GameObject* o) { Engine::Current().Destroy(o); }
inline void Destroy(Component* c) { Engine::Current().Destroy(c); }
inline void DontDestroyOnLoad(GameObject* o) { Engine::Current().DontDestroyOnLoad(o); }
template <class T> T* FindObjectOfType(bool includeInactive = false) {
  return Engine::Current().FindObjectOfType<T>(includeInactive);
}
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return Engine::Current().FindObjectsOfType<T>(includeInactive);
}

}  // namespace eng
