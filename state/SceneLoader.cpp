/*
 * Loads a named scene on top of the current ones when the player enters a trigger and unloads it
 * when the player leaves. LoadHospitalLtwenty instead asks two loaders to load at its own start,
 * through the same LoadScene, so the isLoaded guard covers both routes.
 */
#include "state/SceneLoader.h"

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/io/Registry.h"

namespace {
constexpr const char* kPlayerTag = "Player";

// An unset carrier, or one without a SceneLoader, is skipped.
void LoadThrough(const eng::Ref<eng::GameObject>& carrier) {
  if (!carrier) return;
  if (auto* loader = carrier->GetComponent<SceneLoader>()) loader->LoadScene();
}
}  // namespace

void SceneLoader::LoadScene() {
  if (isLoaded) return;
  // A name that does not exist is the platform's failure (it logs it); the flag is set all the same.
  eng::SceneManager::LoadSceneAsync(sceneName, eng::LoadSceneMode::Additive);
  // Marks the request, not its completion, so a second entry while the scene is still loading does
  // not add it twice.
  isLoaded = true;
}

void SceneLoader::UnLoadScene() {
  if (!isLoaded) return;
  eng::SceneManager::UnloadSceneAsync(sceneName);
  isLoaded = false;
}

void SceneLoader::OnTriggerEnter(eng::Collider& other) {
  if (!other.gameObject()->CompareTag(kPlayerTag)) return;
  // Set before the request and not put back on exit.
  eng::Application::SetBackgroundLoadingPriority(eng::ThreadPriority::Low);
  LoadScene();
}

void SceneLoader::OnTriggerExit(eng::Collider& other) {
  if (!other.gameObject()->CompareTag(kPlayerTag)) return;
  UnLoadScene();
}

void LoadHospitalLtwenty::Start() {
  LoadThrough(house);
  LoadThrough(hospital);
}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(SceneLoader) {
  r.Component<SceneLoader>("SceneLoader")
      IO_FIELDS(SceneLoader, sceneName, isLoaded)
      IO_OPS(SceneLoader, LoadScene, UnLoadScene);
}

IO_REGISTER(LoadHospitalLtwenty) {
  r.Component<LoadHospitalLtwenty>("LoadHospitalLtwenty")
      IO_FIELDS(LoadHospitalLtwenty, house, hospital);
}
