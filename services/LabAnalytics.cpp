/*
 * Cleans event names and forwards them to Firebase Analytics, passes breadcrumbs to Crashlytics,
 * and connects the messaging callbacks once Firebase reports its dependencies as available. Start
 * counts the session, logs it as an event and then begins the dependency check, whose result
 * arrives later on the main thread. Callers reach the component through a per-engine reference
 * that Awake fills or Instance finds on demand. OnDestroy releases the messaging subscriptions.
 */
#include "services/LabAnalytics.h"

#include <fmt/format.h>

#include "platform/engine/Engine.h"
#include "platform/io/Registry.h"
#include "platform/sdk/firebase/Analytics.h"
#include "platform/sdk/firebase/App.h"
#include "platform/sdk/firebase/Crashlytics.h"
#include "platform/sdk/firebase/Messaging.h"
#include "state/Keys.h"

namespace fb = sdk::firebase;

namespace AnalyticsEvent {
std::string Session(int count) { return fmt::format("Session {}", count); }
std::string LevelComplete(int level) { return fmt::format("level_Complete_{}", level); }
std::string SkipLevel(int level) { return fmt::format("_skiplevel{}", level); }
}  // namespace AnalyticsEvent

LabAnalytics* LabAnalytics::Instance() {
  if (!_Instance) {
    if (eng::Engine* e = eng::Engine::CurrentOrNull()) _Instance = e->FindObjectOfType<LabAnalytics>();
  }
  return _Instance.get();
}

std::string LabAnalytics::Filter(std::string_view str) {
  size_t start = 0;
  // Strips only the front, so "1. Level 2" becomes "Level_2" and keeps its later digit. A text
  // made up solely of these characters yields an empty name.
  while (start < str.size() && (str[start] == '.' || str[start] == ' ' || (str[start] >= '0' && str[start] <= '9')))
    ++start;
  std::string out;
  out.reserve(str.size() - start);
  bool inRun = false;  // inside a run of characters that become one "_"
  for (size_t i = start; i < str.size(); ++i) {
    char c = str[i];
    // Spaces are converted before the test and so count as kept characters: two spaces give "__",
    // whereas "a--b" collapses to "a_b". A multi-byte UTF-8 character also becomes a single "_",
    // since none of its bytes passes the test.
    if (c == ' ') c = '_';
    bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (kept) {
      out.push_back(c);
      inRun = false;
    } else if (!inRun) {
      out.push_back('_');
      inRun = true;
    }
  }
  return out;
}

void LabAnalytics::LogEvent(const std::string& str) {
  std::string name = Filter(str);
  fb::Analytics::Get().LogEvent(name);
  eng::Debug::Log("PM => " + name);
}

void LabAnalytics::CrashlyticsEvent(const std::string& str) {
  // The breadcrumb keeps its original wording; filtering affects only the local log line.
  fb::Crashlytics::Get().Log(str);
  eng::Debug::Log(Filter(str));
}

void LabAnalytics::Awake() {
  // The first component to wake keeps the slot; a later one does not replace it while it is alive.
  if (!_Instance) _Instance = this;
}

void LabAnalytics::Start() {
  int n = Keys::Session.Add(1);
  LogEvent(AnalyticsEvent::Session(n));
  InitCrashlytics();
}

void LabAnalytics::InitCrashlytics() {
  fb::App& app = fb::App::Get();
  auto check = app.CheckAndFixDependenciesAsync();
  // The check can finish after this component is destroyed, so the callbacks hold a Ref and test
  // it instead of capturing a raw this.
  eng::Ref<LabAnalytics> self(this);
  check->ContinueWithOnMainThread([self](fb::DependencyTask& task) {
    LabAnalytics* me = self.get();
    if (!me) return;  // the component went away before the check completed
    fb::DependencyStatus status = task.result();
    if (status != fb::DependencyStatus::Available) {
      eng::Debug::LogError(fmt::format("Could not resolve all Firebase dependencies: {}", fb::DependencyStatusName(status)));
      return;
    }
    fb::App::Get().DefaultInstance();
    eng::Debug::Log("orvel => Firebase initialized!");
    fb::Messaging& messaging = fb::Messaging::Get();
    // Zero means not subscribed. InitCrashlytics is also a registered operation and may run again;
    // these tests keep a repeat from adding a second handler and losing the first one's id.
    if (me->tokenSubscription_ == 0)
      me->tokenSubscription_ = messaging.SubscribeTokenReceived([self](const fb::TokenReceivedEventArgs& e) {
        if (LabAnalytics* a = self.get()) a->OnTokenReceived(e);
      });
    if (me->messageSubscription_ == 0)
      me->messageSubscription_ = messaging.SubscribeMessageReceived([self](const fb::MessageReceivedEventArgs& e) {
        if (LabAnalytics* a = self.get()) a->OnMessageReceived(e);
      });
  });
  app.SetLogLevel(fb::LogLevel::Debug);
}

void LabAnalytics::OnTokenReceived(const fb::TokenReceivedEventArgs& /*token*/) {
  // The token identifies this install to the messaging service; it is never written out.
  eng::Debug::Log("orvel => Received Registration Token");
}

void LabAnalytics::OnMessageReceived(const fb::MessageReceivedEventArgs& e) {
  eng::Debug::Log("Received a new message from: " + e.Message.From);
}

void LabAnalytics::OnDestroy() {
  // The handlers would outlive the component otherwise.
  if (eng::Engine* e = eng::Engine::CurrentOrNull()) {
    // Teardown may find no engine or no messaging service; then there is nothing to unsubscribe
    // from, and the ids are simply reset.
    if (auto* messaging = e->TryService<fb::Messaging>()) {
      if (tokenSubscription_) messaging->UnsubscribeTokenReceived(tokenSubscription_);
      if (messageSubscription_) messaging->UnsubscribeMessageReceived(messageSubscription_);
    }
  }
  tokenSubscription_ = messageSubscription_ = 0;
}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(LabAnalytics) {
  r.Component<LabAnalytics>("LabAnalytics")
      IO_OPS(LabAnalytics, LogEvent, CrashlyticsEvent, InitCrashlytics);
}
