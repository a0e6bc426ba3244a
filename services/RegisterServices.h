#pragma once
namespace io { class Registry; }

// LabAnalytics, PopupView, AppNotifications, AppNotification and NotificationController.
void RegisterServicesTypes(io::Registry& r);
