#pragma once
// Simulated local-notifications package. The game initialises it (optionally cancelling what is still
// scheduled) and schedules notifications with a title, a text, a delay and optional icons and custom
// data. A notification fires when its time passes on the engine's real-time clock (unscaled time, which
// runs on while the game is paused or in the background): it leaves the pending list and joins the
// delivered list, and delivery listeners hear it on the main thread.
//
//   auto& n = sdk::notifications::LocalNotifications::Get();
//   n.Initialize(true);
//   n.SendNotification("LifeSim", "Your baby misses you!", 60);
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng { class Engine; }

namespace sdk::notifications {

struct Notification {
  int id = 0;
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  std::string customData;
  double scheduledAt = 0;  // engine real time when it was scheduled
  double fireTime = 0;     // engine real time when it fires
};

class LocalNotifications {
 public:
  LocalNotifications();
  ~LocalNotifications();
  LocalNotifications(const LocalNotifications&) = delete;
  LocalNotifications& operator=(const LocalNotifications&) = delete;

  // The package of the current engine.
  static LocalNotifications& Get();

  // ---- system side ----
  void Initialize(bool cancelPendingNotifications = true);
  bool initialized() const;
  // Schedules a notification `delaySeconds` of real time from now (a negative delay fires at once).
  // Returns its id.
  int SendNotification(const std::string& title, const std::string& text, double delaySeconds,
                       const std::string& smallIcon = "", const std::string& largeIcon = "",
                       const std::string& customData = "");
  // Same, at an absolute engine real time.
  int SendNotificationAt(const std::string& title, const std::string& text, double fireTime,
                         const std::string& smallIcon = "", const std::string& largeIcon = "",
                         const std::string& customData = "");
  // Cancels every pending notification; delivered ones stay in the delivered history.
  void CancelAllNotifications();

  // ---- world side ----
  // Not yet fired, in firing order.
  std::vector<Notification> pending() const;
  // Fired, oldest first.
  std::vector<Notification> delivered() const;
  // Called for each notification as it fires; returns an id for Unsubscribe.
  int SubscribeDelivered(std::function<void(const Notification&)> fn);
  void UnsubscribeDelivered(int id);

  struct State;

 private:
  std::shared_ptr<State> state_;
  eng::Engine* engine_ = nullptr;
  int hook_ = 0;
  int suspendedHook_ = 0;
};

}  // namespace sdk::notifications
