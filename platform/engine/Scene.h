#pragma once
// Scenes: a numbered build list plus named sub-scenes, loaded single (replacing everything not marked to
// survive loads) or additively, synchronously at the end of the frame or asynchronously with progress.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Async.h"

namespace eng {

class GameObject;
class Engine;

class Scene {
 public:
  // The build index of a scene that is not in the build list (a named sub-scene), and of the scene that
  // holds the objects kept across loads.
  static constexpr int kNotInBuildList = -1;
  static constexpr int kPersistent = -2;

  std::string name;
  int buildIndex = kNotInBuildList;
  bool isLoaded = false;
  const std::vector<GameObject*>& rootObjects() const { return roots_; }

 private:
  friend class Engine;
  friend class GameObject;
  friend class Transform;
  std::vector<GameObject*> roots_;
};

enum class LoadSceneMode { Single, Additive };
enum class ThreadPriority { Low, BelowNormal, Normal, High };

// Where scenes come from (the scene-file loader installs one). `Prepare` checks that a scene exists and
// is valid before anything is torn down; `Build` creates its objects into `scene`.
struct SceneSource {
  std::vector<std::string> buildList;  // scene names by build index
  std::function<bool(const std::string& name, std::string& error)> Prepare;
  std::function<bool(const std::string& name, Scene& scene, std::string& error)> Build;
};

namespace SceneManager {
void LoadScene(int buildIndex);
void LoadScene(std::string_view name);
std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
// Unloads a loaded scene and every object in it.
std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
Scene* GetActiveScene();
Scene* GetSceneByName(std::string_view name);
int sceneCount();
}  // namespace SceneManager

}  // namespace eng
