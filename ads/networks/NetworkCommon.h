#pragma once
// What the three network adapters share: the way back to the advertising manager, the identifiers, the
// in-house slots, the revenue events and the two kinds of log line.
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Object.h"

class AdsConfigAndroid;

namespace ads::networks {

// The manager's answers and calls; harmless when no manager is loaded (memory counts as enough then).
bool HaveMemory();
void LoadAd();
void ShowBanner();

// The Android identifiers as they stand now (null before the configuration exists).
AdsConfigAndroid* CurrentIds();
// An identifier of the current configuration; empty when there is none.
std::string Id(std::string AdsConfigAndroid::*field);

// The native-slot panel's permissions (both true when there is no panel).
bool CanShowBanner();
bool CanShowNative();

// BannerInHouse, then LargeBannerInHouse.
void HideInHouseBanners();
void HideInHouseNative();
// The in-house banner that matches the manager's Banner setting (nothing for None).
void ShowInHouseBanner();

// `name` through LabAnalytics (its filter and its "PM => " line).
void LogEvent(const std::string& name);
// A revenue event with "value" then "currency" = "USD", straight to Firebase Analytics.
void SendValueEvent(const std::string& name, double value);
// The six-parameter "ad_impression" record; `currencyFirst` puts "currency" before "value".
void SendImpression(const std::string& name, const std::string& platform, const std::string& source,
                    const std::string& unit, const std::string& format, double value, bool currencyFirst);

// A full garbage collection and a release of unused engine assets. The engine collects nothing and keeps
// its assets for the run, so there is nothing to release; the calls are kept where the adapters make them.
void ClearMemory();

// Wraps a callback of the SDK so that it does nothing once `owner` is destroyed.
template <class T, class... Args>
std::function<void(Args...)> Bind(T* owner, void (T::*fn)(Args...)) {
  eng::Ref<T> ref(owner);
  return [ref, fn](Args... args) {
    if (T* t = ref.get()) (t->*fn)(args...);
  };
}
template <class T, class F>
auto Guard(T* owner, F fn) {
  eng::Ref<T> ref(owner);
  return [ref, fn](auto&&... args) {
    if (T* t = ref.get()) fn(*t, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace ads::networks
