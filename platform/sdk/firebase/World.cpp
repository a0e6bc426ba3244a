#include "platform/sdk/firebase/World.h"

#include "platform/engine/Engine.h"
#include "platform/sdk/firebase/Crashlytics.h"
#include "platform/sdk/firebase/RemoteConfig.h"

namespace sdk::firebase {

void World::ChooseDependencyStatus(DependencyStatus status, double latencySeconds) {
  App& app = engine_.Service<App>();
  app.SetDependencyStatus(status);
  app.SetDependencyLatency(latencySeconds);
}

void World::DeliverToken(std::string token) {
  eng::Engine::Scope scope(engine_);
  engine_.Service<Messaging>().DeliverToken(std::move(token));
}

void World::DeliverMessage(FirebaseMessage message) {
  eng::Engine::Scope scope(engine_);
  engine_.Service<Messaging>().DeliverMessage(std::move(message));
}

void World::PointRemoteConfigAt(std::string fileOrUrl, double latencySeconds) {
  RemoteConfig& rc = engine_.Service<RemoteConfig>();
  rc.SetTemplateSource(std::move(fileOrUrl));
  rc.SetFetchLatency(latencySeconds);
}

const std::vector<AnalyticsEvent>& World::analyticsEvents() const { return engine_.Service<Analytics>().events(); }

std::vector<std::string> World::breadcrumbs() const {
  const auto& lines = engine_.Service<Crashlytics>().lines();
  return {lines.begin(), lines.end()};
}

}  // namespace sdk::firebase
