/*
 * Passes each action of the outside world to the matching service of the engine it was given,
 * creating the service if needed. It keeps no state of its own.
 */
#include "platform/sdk/firebase/World.h"

#include "platform/engine/Engine.h"
#include "platform/sdk/firebase/Crashlytics.h"
#include "platform/sdk/firebase/RemoteConfig.h"

namespace sdk::firebase {

void World::ChooseDependencyStatus(DependencyStatus status, double latencySeconds) {
  App& app = engine_.EnsureService<App>();
  app.SetDependencyStatus(status);
  app.SetDependencyLatency(latencySeconds);
}

void World::DeliverToken(std::string token) {
  // Messaging posts its callback through Engine::Current(), so the given engine has to be the
  // current one during the call.
  eng::Engine::Scope scope(engine_);
  engine_.EnsureService<Messaging>().DeliverToken(std::move(token));
}

void World::DeliverMessage(FirebaseMessage message) {
  eng::Engine::Scope scope(engine_);
  engine_.EnsureService<Messaging>().DeliverMessage(std::move(message));
}

void World::PointRemoteConfigAt(std::string fileOrUrl, double latencySeconds) {
  RemoteConfig& rc = engine_.EnsureService<RemoteConfig>();
  rc.SetTemplateSource(std::move(fileOrUrl));
  rc.SetFetchLatency(latencySeconds);
}

const std::vector<AnalyticsEvent>& World::analyticsEvents() const { return engine_.EnsureService<Analytics>().events(); }

// Returns a copy, which later logging does not change; it holds at most the buffer's capacity,
// oldest first.
std::vector<std::string> World::breadcrumbs() const {
  const auto& lines = engine_.EnsureService<Crashlytics>().lines();
  return {lines.begin(), lines.end()};
}

}  // namespace sdk::firebase
