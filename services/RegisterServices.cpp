#include "services/RegisterServices.h"

#include "platform/io/Registry.h"
#include "services/AppNotification.h"
#include "services/LabAnalytics.h"
#include "services/PopupView.h"

void RegisterServicesTypes(io::Registry& r) {
  r.Component<LabAnalytics>("LabAnalytics")
      IO_OPS(LabAnalytics, LogEvent, CrashlyticsEvent, InitCrashlytics);
  r.Component<PopupView>("PopupView")
      .OpFn("OnMessagePopUp", io::ArgKind::None, [](PopupView& v, const io::Arg&) { v.OnMessagePopUp(); })
      IO_OPS(PopupView, OnRatePopUp, OnUpdatePopUp);
  r.Component<PopupRequest>("PopupRequest")
      IO_OPS(PopupRequest, OnRatePopUp, OnUpdatePopUp);
  r.AssetType<AppNotifications>("AppNotifications") IO_FIELDS(AppNotifications, Notifications);
  r.Component<AppNotification>("AppNotification")
      IO_FIELDS(AppNotification, messeges, messege, index, NotificationTime);
  r.Component<NotificationController>("NotificationController")
      IO_FIELDS(NotificationController, setupTemplate, DelayInRequest);
}
