#pragma once
// Where the store links lead: the Android package whose store page RateUs and MoreGames open, and the
// privacy-policy address. A data asset (assets/config/store.json).
#include <string>

#include "platform/io/Registry.h"
#include "services/StorePage.h"

class StoreConfig : public io::Asset {
 public:
  std::string PackageName;
  std::string StoreHost = kStoreHost;
  std::string PrivacyPolicyURL;
  // An empty package name is refused: the store links would lead nowhere.
  void OnLoaded(io::LoadContext& ctx) override;
};
