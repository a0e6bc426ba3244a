/*
 * Checks world-space placement in a parent chain and the turning of a forward axis onto a
 * direction. The first test builds a three-level chain, sets and reads the leaf in world space,
 * then moves it under another parent. The second asks for many look directions repeatedly and
 * compares the turned forward axis with the normalized input.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"

using eng::Quat;
using eng::Vec3;

namespace {

// Compares per component with a tolerance of 1e-4, because float rounding through several turns
// and scales rules out exact equality.
void ExpectNear(Vec3 got, Vec3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

// Placing, turning toward and reparenting under turned, scaled, moved parents all land in world space.
TEST(TransformTest, WorldPlacementThroughTurnedScaledParents) {
  eng::Engine e;
  eng::Engine::Scope scope(e);
  auto* top = e.CreateGameObject("top");
  top->transform().localPosition = {3, 1, -2};
  top->transform().localRotation = Quat::Euler({0, 90, 0});
  top->transform().localScale = {2, 2, 2};
  auto* mid = e.CreateGameObject("mid", &top->transform());
  mid->transform().localPosition = {1, 0, 0};
  mid->transform().localRotation = Quat::Euler({0, 0, 30});
  // The uneven scale under a 30 degree turn makes the leaf's local values differ from its world
  // values, so a skipped parent step shows up.
  mid->transform().localScale = {1, 0.5f, 1};
  eng::Transform& t = e.CreateGameObject("leaf", &mid->transform())->transform();

  t.SetPosition({5, 6, 7});
  ExpectNear(t.position(), {5, 6, 7}, "SetPosition");
  const Vec3 target{-4, 2, 9};
  t.LookAt(target);
  ExpectNear(t.forward(), (target - t.position()).normalized(), "LookAt");

  // Taken by value before reparenting, as the expected world values afterwards.
  const Vec3 at = t.position(), ahead = t.forward();
  auto* other = e.CreateGameObject("other");
  other->transform().localRotation = Quat::Euler({10, 20, 0});
  other->transform().localPosition = {-1, 0, 4};
  t.SetParent(&other->transform());
  ExpectNear(t.position(), at, "SetParent keeps the place");
  ExpectNear(t.forward(), ahead, "SetParent keeps the turn");
}

// Directions asked over and over, more of them than are remembered, each get their own turn.
TEST(TransformTest, LookRotationFacesEachDirectionAskedInAnyOrder) {
  std::vector<Vec3> directions;
  // The pairs k % 3 and k % 4 do not repeat below 12, so the directions are distinct; z is never
  // 0, so none is the zero vector.
  for (int k = 0; k < 12; ++k)
    directions.push_back({static_cast<float>(k % 3) - 1, static_cast<float>(k % 4) * 0.3f - 0.4f,
                          static_cast<float>(k % 5) - 2.5f});
  // Rounds 0 and 2 visit the even indices, round 1 visits them all, so the order of requests
  // changes between rounds.
  for (int round = 0; round < 3; ++round)
    for (size_t k = 0; k < directions.size(); k += (round == 1 ? 1 : 2)) {
      const Vec3 d = directions[k];
      ExpectNear(Quat::LookRotation(d) * Vec3::forward(), d.normalized(), "turn");
      ExpectNear(Quat::LookRotation(d * 3) * Vec3::forward(), d.normalized(), "longer, same way");
    }
  // A zero vector has no direction to face, and the result is exactly the identity.
  EXPECT_EQ(Quat::LookRotation({0, 0, 0}), Quat::identity());
}

}  // namespace
