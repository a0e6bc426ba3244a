/*
 * Answers store requests with at most a log line: both ID arguments are ignored and no state is
 * kept, so the overlay calls may come in any order, repeatedly or unpaired, with the same result.
 */
#include "ads/AppstoreHandler.h"

#include "platform/device/Device.h"
#include "platform/io/Registry.h"

void AppstoreHandler::openAppInStore(const std::string& /*appID*/) {
  if (eng::Application::isEditor()) eng::Debug::Log("AppstoreHandler:: Cannot open Appstore in Editor.");
}
void AppstoreHandler::appstoreClosed() { eng::Debug::Log("AppstoreHandler:: Appstore closed."); }
void AppstoreHandler::ShowOverlay(const std::string& /*appID*/) {}
void AppstoreHandler::CloseOverlay() {}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(AppstoreHandler) {
  r.Component<AppstoreHandler>("AppstoreHandler")
      IO_OPS(AppstoreHandler, openAppInStore, ShowOverlay, appstoreClosed, CloseOverlay);
}
