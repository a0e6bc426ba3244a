/*
 * Checks that an engine destroys its services in the reverse order of their creation, and that
 * asking for a missing one ends the program with its name, while TryService returns null.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

using namespace eng;

namespace {

std::vector<std::string>* gTeardown = nullptr;

// The number makes each instance a type of its own, and services are told apart by type.
template <int N>
struct Named {
  std::string name = "service" + std::to_string(N);
  ~Named() {
    if (gTeardown) gTeardown->push_back(name);
  }
};

}  // namespace

TEST(EngineServicesTest, TornDownInTheReverseOrderOfCreationAReplacedOneCountingAsNew) {
  std::vector<std::string> log;
  gTeardown = &log;
  {
    Engine e;
    e.InstallService<Named<1>>(std::make_shared<Named<1>>());
    e.EnsureService<Named<2>>();
    e.InstallService<Named<3>>(std::make_shared<Named<3>>());
    EXPECT_EQ(&e.EnsureService<Named<2>>(), e.TryService<Named<2>>()) << "an installed one is kept";
    auto again = std::make_shared<Named<1>>();
    again->name = "service1 again";
    e.InstallService<Named<1>>(again);
    again.reset();
    // The replaced service is destroyed as soon as its successor is installed, not with the
    // engine.
    EXPECT_EQ(log, std::vector<std::string>{"service1"});
    EXPECT_EQ(e.Service<Named<1>>().name, "service1 again");
    log.clear();
  }
  gTeardown = nullptr;
  EXPECT_EQ(log, (std::vector<std::string>{"service1 again", "service3", "service2"}));
}

TEST(EngineServicesTest, AMissingServiceStopsWithItsName) {
  Engine e;
  EXPECT_EQ(e.TryService<Named<4>>(), nullptr);
  // The death test runs its statement in a child process, so this engine can still be asked
  // afterwards.
  EXPECT_DEATH(e.Service<Named<4>>(), "no .*Named<4>.* service is installed");
  EXPECT_EQ(e.TryService<Named<4>>(), nullptr) << "asking did not install one";
}
