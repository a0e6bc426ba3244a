#pragma once
// The store overlay of the other platform. On this one only the closing log remains; nothing calls it.
#include <string>

#include "ads/Singleton.h"

class AppstoreHandler : public Singleton<AppstoreHandler> {
 public:
  static constexpr const char* kTypeName = "AppstoreHandler";

  // Inside the editor it says it cannot open the store; on a device it does nothing.
  void openAppInStore(const std::string& appID);
  void appstoreClosed();
  void ShowOverlay(const std::string& appID);
  void CloseOverlay();
};
