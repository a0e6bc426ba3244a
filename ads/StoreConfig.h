#pragma once
#include <string>

#include "platform/io/Registry.h"

// Where the store links lead: the Android package whose store page RateUs and MoreGames open, and the
// privacy-policy address. A data asset (assets/config/store.json).
class StoreConfig : public io::Asset {
 public:
  std::string PackageName;
  std::string StoreHost = "https://play.google.com";
  std::string PrivacyPolicyURL;
  void OnLoaded(io::LoadContext& ctx) override;
};
