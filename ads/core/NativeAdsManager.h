#pragma once
// The two permission flags of the native slots: a native banner is shown only while a panel with room for
// it is open, and the main banner gives way meanwhile. The AdMob adapter reads them before each request;
// NativeAdsController and the in-house app-open screen switch them.
#include "platform/engine/Component.h"

class NativeAdsManager : public eng::Component {
 public:
  NativeAdsManager();
  static NativeAdsManager* Instance();  // the registered one, never searched

  bool CanShowBanner = true;  // a main or collapsible banner may be requested
  bool CanShowNative = true;  // a native banner may be requested
};
