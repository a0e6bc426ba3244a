#pragma once
// The one test world (tests/support/GameWorld.h) with a scene source whose scenes hold one empty marker
// object each, counting how often each scene was built.
#include <map>
#include <string>

#include "tests/support/GameWorld.h"

struct World : testing_support::GameWorld {
  eng::Engine& e = engine;
  std::map<std::string, int> builds;

  World() {
    eng::SceneSource src;
    src.buildList = {"Splash", "MainMenu", "Gameplay"};
    src.Prepare = [](const std::string& name, std::string& error) {
      if (name == "Splash" || name == "MainMenu" || name == "Gameplay" || name == "House" || name == "Hospital")
        return true;
      error = "no scene named " + name;
      return false;
    };
    src.Build = [this](const std::string& name, eng::Scene& scene, std::string&) {
      ++builds[name];
      e.CreateGameObjectIn(name + "Root", &scene, nullptr);
      return true;
    };
    e.SetSceneSource(std::move(src));
  }

  std::string activeScene() const { return e.activeScene() ? e.activeScene()->name : ""; }
  bool loaded(const std::string& name) const { return e.GetSceneByName(name) != nullptr; }
};
