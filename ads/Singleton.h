#pragma once
// A component base that finds its one instance in the loaded scenes or, when there is none, creates a
// persistent object that carries it. The state (instance, lock, quitting flag) exists once per derived
// type and per engine. Once the instance is destroyed (the application quits, or its object goes), the
// type counts as quitting for the rest of the run: Instance() warns and returns null, and never creates
// a second carrier that would outlive the teardown.
//
//   class AppstoreHandler : public Singleton<AppstoreHandler> {
//    public:
//     static constexpr const char* kTypeName = "AppstoreHandler";
//   };
//   if (AppstoreHandler* h = AppstoreHandler::Instance()) h->appstoreClosed();
#include <mutex>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLocal.h"

template <class T>
class Singleton : public eng::Component {
 public:
  static T* Instance() {
    eng::Engine* e = eng::Engine::CurrentOrNull();
    if (!e) return nullptr;
    State& s = state_.value();
    const std::string name = T::kTypeName;
    if (s.applicationIsQuitting) {
      eng::Debug::LogWarning("[Singleton] Instance '" + name +
                             "' already destroyed on application quit. Won't create again - returning null.");
      return nullptr;
    }
    std::lock_guard lock(s._lock);
    if (!s._instance) {
      std::vector<T*> found = e->FindObjectsOfType<T>();
      s._instance = found.empty() ? nullptr : found.front();
      if (found.size() > 1) {
        eng::Debug::LogError(
            "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopenning the "
            "scene might fix it.");
      } else if (!s._instance) {
        eng::GameObject* carrier = e->CreateGameObject("~" + name);
        s._instance = carrier->AddComponent<T>();
        e->DontDestroyOnLoad(carrier);
        eng::Debug::Log("[Singleton] An instance of " + name + " is needed in the scene, so '" + carrier->name +
                        " (GameObject)' was created with DontDestroyOnLoad.");
      } else {
        eng::Debug::Log("[Singleton] Using instance already created: " + s._instance->gameObject()->name);
      }
    }
    return s._instance.get();
  }

  void OnDestroy() override {
    if (!eng::Engine::CurrentOrNull()) return;
    State& s = state_.value();
    if (s._instance.get() == this) s.applicationIsQuitting = true;
  }

 private:
  struct State {
    eng::Ref<T> _instance;
    std::mutex _lock;
    bool applicationIsQuitting = false;
  };
  static inline eng::EngineLocal<State> state_;
};
