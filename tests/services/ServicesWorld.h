#pragma once
// The one test world (tests/support/GameWorld.h) under the names the services tests use.
#include <string>

#include "tests/support/GameWorld.h"

struct ServicesWorld : testing_support::GameWorld {
  eng::Engine& e = engine;
  std::string dataDir = GameWorld::dataDir();
};
