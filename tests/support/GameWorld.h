#pragma once
// Test fixture: one engine with an in-memory settings store, a data folder of its own (removed with the
// world), a random source of seed 1, quiet logging, the repository's asset folder, and helpers to build objects or load scenes from JSON text or asset files.
#include <map>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/io/SceneFile.h"
#include "platform/store/Store.h"

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with everything in it.
struct TempFolder {
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string path;
};

// Stand-ins for the shipped scenes: scenes 0..2 and the sub-scenes "House" and "Hospital", each built as
// one empty marker object "<name>Root"; `builds` counts the builds by name. Other names are refused.
struct StandInScenes {
  std::map<std::string, int> builds;
  void Install(eng::Engine& engine);
};

class GameWorld {
 public:
  GameWorld();
  ~GameWorld();

 private:
  // Made before the engine and removed after it, so nothing writes to it once it is gone.
  TempFolder dataFolder_;

 public:
  eng::Engine engine;
  eng::Engine::Scope scope{engine};

  eng::Store& store() { return *store_; }
  const std::string& dataDir() const { return dataFolder_.path; }
  eng::Logger& log() { return engine.log(); }
  eng::GameObject* Create(const std::string& name, eng::Transform* parent = nullptr) {
    return engine.CreateGameObject(name, parent);
  }
  // Instantiates scene JSON into a fresh scene that becomes the active one; returns the errors (empty = ok).
  std::vector<std::string> LoadSceneText(const std::string& json, const std::string& name = "Test");
  // Uses the repository's assets/scenes/build.json so SceneManager loads by number and name work.
  bool InstallBuildList(std::string* error = nullptr);
  // Steps frames of `dt` for `seconds` of real time.
  void Run(double seconds, double dt = 1.0 / 30.0) { engine.RunFor(seconds, dt); }
  bool RunUntil(const std::function<bool()>& pred, double maxSeconds, double dt = 1.0 / 30.0) {
    return engine.RunUntil(pred, maxSeconds, dt);
  }
  // The repository's root (where assets/ lives), found from the working directory upward.
  static std::string RepoRoot();

 private:
  eng::Store* store_ = nullptr;
  io::SceneLibrary library_;
};

}  // namespace testing_support
