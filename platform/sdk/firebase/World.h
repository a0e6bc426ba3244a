#pragma once
// The world side of the simulated Firebase services: what tests, the autoplay player and the browser
// view do as the network and the device. Acts on the services of the engine it is given.
//
//   sdk::firebase::World world(engine);
//   world.PointRemoteConfigAt(server.Url("/remote.json"));
//   world.ChooseDependencyStatus(sdk::firebase::DependencyStatus::UnavilableMissing);
#include <string>
#include <vector>

#include "platform/sdk/firebase/Analytics.h"
#include "platform/sdk/firebase/App.h"
#include "platform/sdk/firebase/Messaging.h"

namespace eng { class Engine; }

namespace sdk::firebase {

class World {
 public:
  explicit World(eng::Engine& engine) : engine_(engine) {}

  // The status later dependency checks report, after `latencySeconds` of unscaled time.
  void ChooseDependencyStatus(DependencyStatus status, double latencySeconds = 0);
  void DeliverToken(std::string token);
  void DeliverMessage(FirebaseMessage message);
  // Where Remote Config fetches read their template (file path or http(s) address), and how long a
  // fetch takes at least.
  void PointRemoteConfigAt(std::string fileOrUrl, double latencySeconds = 0);

  // What the game has sent so far.
  const std::vector<AnalyticsEvent>& analyticsEvents() const;
  std::vector<std::string> breadcrumbs() const;

 private:
  eng::Engine& engine_;
};

}  // namespace sdk::firebase
