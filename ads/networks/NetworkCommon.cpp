/*
 * Gives the network adapters null-tolerant access to the manager, configuration, native panel,
 * in-house slots and analytics. Each call looks its target up afresh and keeps nothing, so
 * adapters may call in any order, before or after those objects exist. Named events go through
 * LabAnalytics, revenue directly to Firebase.
 */
#include "ads/networks/NetworkCommon.h"

#include "ads/core/AdsConfig.h"
#include "ads/core/AdsHost.h"
#include "ads/core/InHouseSlot.h"
#include "ads/core/NativeAdsManager.h"
#include "platform/sdk/firebase/Analytics.h"
#include "services/LabAnalytics.h"

namespace ads::networks {

bool HaveMemory() {
  AdsHost* host = AdsHost::Instance();
  return !host || host->HaveMemory();
}

void LoadAd() {
  if (AdsHost* host = AdsHost::Instance()) host->LoadAd();
}

void ShowBanner() {
  if (AdsHost* host = AdsHost::Instance()) host->ShowBanner();
}

// The pointer does not own the configuration, so use it at once and do not store it: replacing the
// source's configuration may free the object.
AdsConfigAndroid* CurrentIds() {
  AdsConfigSource* src = AdsConfigSource::Instance();
  return src ? src->adsConfigAndroid.get() : nullptr;
}

// Takes a pointer to member, so one function serves every identifier:
// Id(&AdsConfigAndroid::AppLovinBannerID) returns a copy of that field.
std::string Id(std::string AdsConfigAndroid::*field) {
  AdsConfigAndroid* ids = CurrentIds();
  return ids ? ids->*field : std::string();
}

bool CanShowBanner() {
  NativeAdsManager* n = NativeAdsManager::Instance();
  return !n || n->CanShowBanner;
}

bool CanShowNative() {
  NativeAdsManager* n = NativeAdsManager::Instance();
  return !n || n->CanShowNative;
}

// Hides both sizes whatever the current Banner setting, so a banner shown under an earlier setting
// does not stay behind.
void HideInHouseBanners() {
  HideSlot(&InHouseAdsContract::BannerInHouse);
  HideSlot(&InHouseAdsContract::LargeBannerInHouse);
}

void HideInHouseNative() { HideSlot(&InHouseAdsContract::NativeInHouse); }

void ShowInHouseBanner() {
  AdsHost* host = AdsHost::Instance();
  if (!host) return;
  if (host->Banner == BannerType::SmallBanner) ShowSlot(&InHouseAdsContract::BannerInHouse);
  else if (host->Banner == BannerType::LargeBanner) ShowSlot(&InHouseAdsContract::LargeBannerInHouse);
}

void LogEvent(const std::string& name) {
  if (LabAnalytics* a = LabAnalytics::Instance()) a->LogEvent(name);
}

void SendValueEvent(const std::string& name, double value) {
  sdk::firebase::Analytics::Get().LogEvent(
      name, {{AnalyticsEvent::param_value, value}, {AnalyticsEvent::param_currency, AnalyticsEvent::currency_USD}});
}

void SendImpression(const std::string& name, const std::string& platform, const std::string& source,
                    const std::string& unit, const std::string& format, double value, bool currencyFirst) {
  using namespace AnalyticsEvent;
  std::vector<sdk::firebase::Parameter> p{
      {param_ad_platform, platform}, {param_ad_source, source}, {param_ad_unit_name, unit}, {param_ad_format, format}};
  // Only the order of the last two parameters differs; both branches send the same six.
  if (currencyFirst) {
    p.emplace_back(param_currency, currency_USD);
    p.emplace_back(param_value, value);
  } else {
    p.emplace_back(param_value, value);
    p.emplace_back(param_currency, currency_USD);
  }
  sdk::firebase::Analytics::Get().LogEvent(name, std::move(p));
}

void ClearMemory() {}

}  // namespace ads::networks
