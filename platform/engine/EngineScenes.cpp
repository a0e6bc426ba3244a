// Scene operations: loads and unloads queued during the frame and run at its end.
#include "platform/engine/EngineImpl.h"

#include <algorithm>

namespace eng {

// ---- scenes ---------------------------------------------------------------------------------------

void Engine::SetSceneSource(SceneSource source) { sceneSource_ = std::move(source); }

std::string Engine::SceneNameForIndex(int buildIndex) const {
  // An index outside the build list gives a placeholder such as "#7" instead of failing here.
  if (buildIndex < 0 || buildIndex >= static_cast<int>(sceneSource_.buildList.size())) return "#" + std::to_string(buildIndex);
  return sceneSource_.buildList[static_cast<size_t>(buildIndex)];
}

// The first scene of that name wins. The persistent scene is passed over, so it cannot be unloaded
// by name either.
Scene* Engine::GetSceneByName(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->name == name && s->buildIndex != Scene::kPersistent) return s.get();
  return nullptr;
}

// Only queues the load; the current scene stays in place until ProcessSceneOps runs.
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
  // At least one frame, doubled at low priority: a setting of 0 gives 1, or 2 when low.
  int frames = std::max(1, asyncLoadFrames);
  if (backgroundLoadingPriority == ThreadPriority::Low) frames *= 2;
  op.framesLeft = op.framesTotal = frames;
  // Taken before the operation is moved into the queue, which leaves op.op empty.
  auto handle = op.op;
  impl_->sceneOps.push_back(std::move(op));
  return handle;
}

std::shared_ptr<AsyncOperation> Engine::UnloadSceneAsync(const std::string& name) {
  SceneOp op;
  op.kind = SceneOp::Kind::Unload;
  op.name = name;
  op.op = std::make_shared<AsyncOperation>();
  // Half the frames of a load, rounded down but at least one: 5 gives 2, and 1 gives 1.
  op.framesLeft = op.framesTotal = std::max(1, asyncLoadFrames / 2);
  auto handle = op.op;
  impl_->sceneOps.push_back(std::move(op));
  return handle;
}

void Engine::ProcessSceneOps() {
  auto& ops = impl_->sceneOps;
  if (ops.empty()) return;
  // The queue is emptied first, so that operations requested by hooks during this pass collect in
  // a fresh list and wait for the next one.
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
        // With 4 frames, three passes report 0.225, 0.45 and 0.675, and the fourth does the load.
        // With 1 frame the load happens on the first pass.
        if (--op.framesLeft > 0) {
          op.op->SetProgress(0.9f * static_cast<float>(op.framesTotal - op.framesLeft) / static_cast<float>(op.framesTotal));
          keep.push_back(std::move(op));
          break;
        }
        if (!DoLoad(op.name, op.mode, error)) {
          Debug::LogError("Scene '" + op.name + "' could not be loaded: " + error);
          // Set before Complete, so the error is already there when the operation shows as
          // finished. A failed load completes too, and its waiters are not left hanging.
          op.op->SetError(error);
        }
        op.op->Complete();
        break;
      case SceneOp::Kind::Unload:
        if (--op.framesLeft > 0) {
          // The plain share of frames passed, without the load's factor of 0.9: an unload over 2
          // frames reports 0.5, then runs.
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
  // Prepare comes before anything is created, so a failure here has nothing to undo.
  if (sceneSource_.Prepare && !sceneSource_.Prepare(name, error)) return false;
  auto fresh = std::make_unique<Scene>();
  fresh->name = name;
  auto& list = sceneSource_.buildList;
  auto it = std::find(list.begin(), list.end(), name);
  fresh->buildIndex = it == list.end() ? Scene::kNotInBuildList : static_cast<int>(it - list.begin());
  Scene* scene = fresh.get();
  scenes_.push_back(std::move(fresh));
  ++structureVersion_;
  // Holds back the Awakes of everything Build creates until this function returns. By then the old
  // scenes are gone and the new one is active, unless an outer batch delays them further.
  AwakeBatch batch(*this);
  if (!sceneSource_.Build(name, *scene, error)) {
    DoUnload(*scene);  // nothing was awake yet; the loaded scenes stay as they were
    return false;
  }
  if (mode == LoadSceneMode::Single) {
    // Replace everything else except objects marked to survive loads.
    std::vector<Scene*> old;
    // Collected first, because DoUnload erases from scenes_ and would upset this loop.
    for (auto& s : scenes_)
      if (s.get() != scene && s.get() != dontDestroyScene_) old.push_back(s.get());
    for (Scene* s : old) DoUnload(*s);
    activeScene_ = scene;
  }
  scene->isLoaded = true;
  if (!activeScene_) activeScene_ = scene;
  return true;
}

// Destroys the roots last to first, from a copy, then removes the scene. The erase below frees the
// scene itself, so the caller's reference must not be used afterwards.
void Engine::DoUnload(Scene& scene) {
  ++structureVersion_;
  auto roots = scene.roots_;
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) DestroyNow(**it);
  scene.isLoaded = false;
  if (activeScene_ == &scene) activeScene_ = nullptr;
  if (dontDestroyScene_ == &scene) dontDestroyScene_ = nullptr;
  std::erase_if(scenes_, [&](const std::unique_ptr<Scene>& s) { return s.get() == &scene; });
  // The first remaining scene other than the persistent one takes over. If there is none,
  // activeScene_ stays null until a scene is loaded or created.
  if (!activeScene_)
    for (auto& s : scenes_)
      if (s.get() != dontDestroyScene_) { activeScene_ = s.get(); break; }
}

void Engine::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  // Works on the root, so the whole hierarchy around the given object survives, not just its own
  // branch.
  GameObject* root = object->transform_.root()->gameObject();
  if (!dontDestroyScene_) {
    auto s = std::make_unique<Scene>();
    s->name = "DontDestroyOnLoad";
    s->buildIndex = Scene::kPersistent;
    s->isLoaded = true;
    dontDestroyScene_ = s.get();
    // Placed at the front, so walks over the scenes come to the surviving objects first.
    scenes_.insert(scenes_.begin(), std::move(s));
  }
  if (root->scene_ == dontDestroyScene_) return;
  ++structureVersion_;
  // The root changes lists by hand, and this must precede MoveToScene, which overwrites the
  // pointer to the old scene.
  if (root->scene_) std::erase(root->scene_->roots_, root);
  dontDestroyScene_->roots_.push_back(root);
  root->dontDestroyOnLoad_ = true;
  MoveToScene(*root, dontDestroyScene_);
}

Scene& Engine::CreateScene(std::string name) {
  auto s = std::make_unique<Scene>();
  s->name = std::move(name);
  s->isLoaded = true;
  Scene* raw = s.get();
  scenes_.push_back(std::move(s));
  ++structureVersion_;
  // Becomes active only when no other scene is; otherwise new objects keep going to the current
  // active scene.
  if (!activeScene_) activeScene_ = raw;
  return *raw;
}

}  // namespace eng
