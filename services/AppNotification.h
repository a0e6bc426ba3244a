#pragma once
// A reminder scheduled as a local notification when the player leaves the game, cancelled on return.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/io/Registry.h"

// Data asset: the candidate reminder texts.
class AppNotifications : public io::Asset {
 public:
  std::vector<std::string> Notifications;
};

// Schedules one reminder with a random text when the game loses focus; cancels pending ones when it
// gains focus again.
class AppNotification : public eng::Component {
 public:
  std::shared_ptr<AppNotifications> messeges;
  std::string messege;
  int index = 0;
  int NotificationTime = 1;  // minutes from leaving the game to the reminder

  void OnApplicationFocus(bool focus) override;
};

// Sets the notification package up when its scene starts.
class NotificationController : public eng::Component {
 public:
  // Prefab of the package's set-up object, created under this component (none when empty).
  std::string setupTemplate;
  float DelayInRequest = 4;  // kept for scene data; no step uses it

  void Start() override;
};
