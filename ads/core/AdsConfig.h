#pragma once
// The advertising identifiers: one configuration asset per platform, filled in three layers by
// AdsConfigLoader (ads/): the asset's own values, then the packaged text file, then the downloaded
// document. The adapters read the Android one at every request, so a later overwrite reaches the next
// request:
//
//   if (ads::AdsConfigSource* src = ads::AdsConfigSource::Instance())
//     if (AdsConfigAndroid* ids = src->adsConfigAndroid.get()) unit = ids->InterstitialID;
//
// An empty identifier switches its format off. KeystorePassword is never logged, shown or sent.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/io/Registry.h"

// The 23 identifier fields shared by both assets and the downloaded document, in their order.
#define ADS_IDENTIFIER_FIELDS(X)                                                                      \
  X(LowBanner) X(BannerID) X(CollapsibleBannerID) X(AppOpenID) X(LowAppOpenID) X(LowInterstitialID)    \
  X(InterstitialID) X(RewardedID) X(RewardedInterstitial) X(NativeBanner) X(LowNativeBanner)           \
  X(AdmobAppID) X(AppLovinSDKKey) X(AppLovinBannerID) X(AppLovinHighAppOpenID) X(AppLovinLowAppOpenID) \
  X(AppLovinInterstitialID) X(AppLovinRewardedID) X(AppLovinNativeBannerID) X(LevelPlayKey)            \
  X(LevelPlayBannerID) X(LevelPlayInterstitialID) X(LevelPlayRewardedID)

// Every field of the iOS asset (all texts: its BundleCode is a text there).
#define ADS_IOS_FIELDS(X)                                                                              \
  X(LowBanner) X(BannerID) X(CollapsibleBannerID) X(AppOpenID) X(InterstitialID) X(RewardedID)         \
  X(RewardedInterstitial) X(NativeBanner) X(LowNativeBanner) X(AdmobAppID) X(AppLovinSDKKey)           \
  X(AppLovinBannerID) X(AppLovinHighAppOpenID) X(AppLovinLowAppOpenID) X(AppLovinInterstitialID)       \
  X(AppLovinRewardedID) X(AppLovinNativeBannerID) X(LevelPlayKey) X(LevelPlayBannerID)                 \
  X(LevelPlayInterstitialID) X(LevelPlayRewardedID) X(AppName) X(PackageName) X(Version) X(BundleCode) \
  X(APPID) X(JsonLink)

// A field of a configuration asset found by its name at run time: a text, a 32-bit integer, or neither.
struct AdsConfigField {
  bool found = false;
  std::string* text = nullptr;
  int32_t* number = nullptr;
};

class AdsConfig : public io::Asset {
 public:
  virtual AdsConfigField FindField(std::string_view name) = 0;
};

class AdsConfigAndroid : public AdsConfig {
 public:
  std::string LowBanner = "default";
  std::string BannerID = "default";
  std::string CollapsibleBannerID = "default";
  std::string AppOpenID = "default";
  std::string LowAppOpenID = "default";
  std::string LowInterstitialID = "default";
  std::string InterstitialID = "default";
  std::string RewardedID = "default";
  std::string RewardedInterstitial = "default";
  std::string NativeBanner = "default";
  std::string LowNativeBanner = "default";
  std::string AdmobAppID = "default";
  std::string AppLovinSDKKey = "default";
  std::string AppLovinBannerID = "default";
  std::string AppLovinHighAppOpenID = "default";
  std::string AppLovinLowAppOpenID = "default";
  std::string AppLovinInterstitialID = "default";
  std::string AppLovinRewardedID = "default";
  std::string AppLovinNativeBannerID = "default";
  std::string LevelPlayKey = "default";
  std::string LevelPlayBannerID = "default";
  std::string LevelPlayInterstitialID = "default";
  std::string LevelPlayRewardedID = "default";
  std::string AppName = "default";
  std::string PackageName = "default";
  std::string Version = "default";
  int32_t BundleCode = 1;
  std::string KeystoreName = "default";
  std::string KeystorePassword = "default";  // signing secret: never logged, shown or sent
  std::string JsonLink;                      // address of the identifier document; empty: no download

  AdsConfigField FindField(std::string_view name) override;
};

class AdsConfigIOS : public AdsConfig {
 public:
  std::string LowBanner = "default";
  std::string BannerID = "default";
  std::string CollapsibleBannerID = "default";
  std::string AppOpenID = "default";
  std::string InterstitialID = "default";
  std::string RewardedID = "default";
  std::string RewardedInterstitial = "default";
  std::string NativeBanner = "default";
  std::string LowNativeBanner = "default";
  std::string AdmobAppID = "default";
  std::string AppLovinSDKKey = "default";
  std::string AppLovinBannerID = "default";
  std::string AppLovinHighAppOpenID = "default";
  std::string AppLovinLowAppOpenID = "default";
  std::string AppLovinInterstitialID = "default";
  std::string AppLovinRewardedID = "default";
  std::string AppLovinNativeBannerID = "default";
  std::string LevelPlayKey = "default";
  std::string LevelPlayBannerID = "default";
  std::string LevelPlayInterstitialID = "default";
  std::string LevelPlayRewardedID = "default";
  std::string AppName = "default";
  std::string PackageName = "default";
  std::string Version = "default";
  std::string BundleCode = "0";
  std::string APPID = "default";
  std::string JsonLink;

  AdsConfigField FindField(std::string_view name) override;
};

// A packaged text file (".txt" under assets/).
class TextAsset : public io::Asset {
 public:
  std::string text;
};

namespace ads {

// The component that holds the configuration assets (AdsConfigLoader).
class AdsConfigSource : public eng::Component {
 public:
  AdsConfigSource();
  static AdsConfigSource* Instance();

  std::shared_ptr<AdsConfigIOS> adsConfigIOS;
  std::shared_ptr<AdsConfigAndroid> adsConfigAndroid;  // the one the adapters read
};

}  // namespace ads
