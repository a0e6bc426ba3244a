#pragma once
// The one test world (tests/support/GameWorld.h) with the stand-in scenes, counting how often each was built.
#include <map>
#include <string>

#include "tests/support/GameWorld.h"

struct World : testing_support::GameWorld {
  eng::Engine& e = engine;
  testing_support::StandInScenes scenes;
  std::map<std::string, int>& builds = scenes.builds;

  World() { scenes.Install(engine); }

  std::string activeScene() const { return e.activeScene() ? e.activeScene()->name : ""; }
  bool loaded(const std::string& name) const { return e.GetSceneByName(name) != nullptr; }
};
