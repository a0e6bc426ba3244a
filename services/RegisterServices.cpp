#include "services/RegisterServices.h"

#include "platform/io/Registry.h"
#include "services/AppNotification.h"
#include "services/LabAnalytics.h"
#include "services/PopupView.h"

void RegisterServicesTypes(io::Registry& r) {
  r.Component<LabAnalytics>("LabAnalytics")
      .Op("LogEvent", &LabAnalytics::LogEvent)
      .Op("CrashlyticsEvent", &LabAnalytics::CrashlyticsEvent)
      .Op("InitCrashlytics", &LabAnalytics::InitCrashlytics);
  r.Component<PopupView>("PopupView")
      .OpFn("OnMessagePopUp", io::ArgKind::None, [](PopupView& v, const io::Arg&) { v.OnMessagePopUp(); })
      .Op("OnRatePopUp", &PopupView::OnRatePopUp)
      .Op("OnUpdatePopUp", &PopupView::OnUpdatePopUp);
  r.Component<PopupRequest>("PopupRequest")
      .Op("OnRatePopUp", &PopupRequest::OnRatePopUp)
      .Op("OnUpdatePopUp", &PopupRequest::OnUpdatePopUp);
  r.AssetType<AppNotifications>("AppNotifications").Field("Notifications", &AppNotifications::Notifications);
  r.Component<AppNotification>("AppNotification")
      .Field("messeges", &AppNotification::messeges)
      .Field("messege", &AppNotification::messege)
      .Field("index", &AppNotification::index)
      .Field("NotificationTime", &AppNotification::NotificationTime);
  r.Component<NotificationController>("NotificationController")
      .Field("setupTemplate", &NotificationController::setupTemplate)
      .Field("DelayInRequest", &NotificationController::DelayInRequest);
}
