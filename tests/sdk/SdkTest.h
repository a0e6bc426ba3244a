#pragma once
// Shared set-up of the package tests: the registry filled once, and a world with a quiet log.
#include <gtest/gtest.h>

#include "platform/io/Registry.h"
#include "platform/io/SceneFile.h"
#include "platform/types/PlatformTypes.h"
#include "platform/ui/Ui.h"
#include "tests/support/GameWorld.h"

namespace sdk_test {

inline void RegisterTypesOnce() {
  static bool done = [] {
    eng::RegisterPlatformTypes(io::Registry::Global());
    return true;
  }();
  (void)done;
}

class SdkTest : public ::testing::Test {
 protected:
  SdkTest() { RegisterTypesOnce(); }
  testing_support::GameWorld world;
  eng::Engine& engine = world.engine;
  void Frame() { engine.Step(1.0 / 30.0); }
};

}  // namespace sdk_test
