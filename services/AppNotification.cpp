/*
 * Turns focus changes into local notifications: losing focus schedules one randomly picked text,
 * and gaining focus initializes the notification package again. The controller initializes that
 * same package when it starts, after creating its optional prefab. Registration ties the fields to
 * scene and asset data.
 */
#include "services/AppNotification.h"

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/io/Registry.h"
#include "platform/io/SceneFile.h"
#include "platform/sdk/notifications/LocalNotifications.h"

namespace ln = sdk::notifications;

void AppNotification::OnApplicationFocus(bool focus) {
  ln::LocalNotifications& notifications = ln::LocalNotifications::Get();
  if (focus) {
    notifications.Initialize(true);
    return;
  }
  // A missing asset or empty list schedules nothing and leaves index and messege as they were; it
  // also keeps the upper bound below from becoming -1.
  if (!messeges || messeges->Notifications.empty()) return;
  const auto& texts = messeges->Notifications;
  int picked = eng::Engine::Current().Service<eng::RandomSource>().Range(0, static_cast<int>(texts.size()) - 1);
  if (picked < 0 || picked >= static_cast<int>(texts.size())) return;
  index = picked;
  messege = texts[static_cast<size_t>(index)];
  // The delay is passed in seconds: a NotificationTime of 1 minute gives 60.0.
  notifications.SendNotification(eng::Application::productName(), messege, NotificationTime * 60.0);
}

void NotificationController::Start() {
  if (!setupTemplate.empty()) {
    std::string error;
    // A failed prefab is only logged, so the package is still initialized below.
    if (!io::InstantiatePrefab(eng::Engine::Current(), setupTemplate, &transform(), &error))
      eng::Debug::LogError("Notification set-up object '" + setupTemplate + "' could not be created: " + error);
  }
  ln::LocalNotifications::Get().Initialize(true);
}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(AppNotifications) {
  r.AssetType<AppNotifications>("AppNotifications") IO_FIELDS(AppNotifications, Notifications);
}

IO_REGISTER(AppNotification) {
  r.Component<AppNotification>("AppNotification")
      IO_FIELDS(AppNotification, messeges, messege, index, NotificationTime);
}

IO_REGISTER(NotificationController) {
  r.Component<NotificationController>("NotificationController")
      IO_FIELDS(NotificationController, setupTemplate, DelayInRequest);
}
