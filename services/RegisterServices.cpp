/*
 * Defines RegisterServicesTypes, the single call that registers the listed service types with the
 * engine's type registry.
 */
#include "services/RegisterServices.h"

#include "platform/io/Registry.h"
#include "services/AppNotification.h"
#include "services/LabAnalytics.h"
#include "services/PopupView.h"

IO_REGISTER_TYPES(RegisterServicesTypes, LabAnalytics, PopupView, PopupRequest, AppNotifications,
                  AppNotification, NotificationController)
