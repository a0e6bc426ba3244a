#pragma once
// The game's single doorway to analytics, crash-report breadcrumbs and push messaging. Game and
// advertising code log named events through LabAnalytics::Instance()->LogEvent(name); every event name the
// game sends is listed below in AnalyticsEvent, so no other file spells one.
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Object.h"

namespace sdk::firebase {
struct TokenReceivedEventArgs;
struct MessageReceivedEventArgs;
}  // namespace sdk::firebase

namespace AnalyticsEvent {

// Sent through LogEvent (names before cleaning).
std::string Session(int count);            // "Session " + n, sent as Session_n
inline constexpr const char* mainmenu = "mainmenu";
inline constexpr const char* modeselection = "modeselection";
inline constexpr const char* levelselection = "levelselection";
std::string LevelComplete(int level);      // "level_Complete_" + level
std::string SkipLevel(int level);          // "_skiplevel" + level

inline constexpr const char* Inter_Failed = "Inter_Failed";
inline constexpr const char* Rewarded_Failed = "Rewarded_Failed";
inline constexpr const char* AppOpen_Failed = "AppOpen_Failed";

inline constexpr const char* ADMOB_Inter_Shown = "ADMOB_Inter_Shown";
inline constexpr const char* ADMOB_Inter_End = "ADMOB_Inter_End";
inline constexpr const char* ADMOB_Inter_Error = "ADMOB_Inter_Error";
inline constexpr const char* ADMOB_Rewarded_Shown = "ADMOB_Rewarded_Shown";
inline constexpr const char* ADMOB_Rewarded_End = "ADMOB_Rewarded_End";
inline constexpr const char* ADMOB_Reward_Error = "ADMOB_Reward_Error";
inline constexpr const char* ADMOB_AppOpen_Shown = "ADMOB_AppOpen_Shown";
inline constexpr const char* ADMOB_AppOpen_End = "ADMOB_AppOpen_End";
inline constexpr const char* ADMOB_AppOpen_Error = "ADMOB_AppOpen_Error";

inline constexpr const char* MAX_Inter_Shown = "MAX_Inter_Shown";
inline constexpr const char* MAX_Inter_End = "MAX_Inter_End";
inline constexpr const char* MAX_Inter_Error = "MAX_Inter_Error";
inline constexpr const char* MAX_Rewarded_Shown = "MAX_Rewarded_Shown";
inline constexpr const char* MAX_Rewarded_End = "MAX_Rewarded_End";
inline constexpr const char* MAX_Rewarded_Error = "MAX_Rewarded_Error";
inline constexpr const char* MAX_HAppOpen_Shown = "MAX_HAppOpen_Shown";
inline constexpr const char* MAX_HAppOpen_End = "MAX_HAppOpen_End";
inline constexpr const char* MAX_HAppOpen_Error = "MAX_HAppOpen_Error";
inline constexpr const char* MAX_LAppOpen_Shown = "MAX_LAppOpen_Shown";
inline constexpr const char* MAX_LAppOpen_End = "MAX_LAppOpen_End";
inline constexpr const char* MAX_LAppOpen_Error = "MAX_LAppOpen_Error";
inline constexpr const char* Banner_Failed = "Banner_Failed";
inline constexpr const char* N_Banner_Failed = "N_Banner_Failed";

inline constexpr const char* IS_Inter_Shown = "IS_Inter_Shown";
inline constexpr const char* IS_Inter_End = "IS_Inter_End";
inline constexpr const char* IS_Inter_Error = "IS_Inter_Error";
inline constexpr const char* IS_Rewarded_Shown = "IS_Rewarded_Shown";
inline constexpr const char* IS_Rewarded_End = "IS_Rewarded_End";
inline constexpr const char* IS_Rewarded_Error = "IS_Rewarded_Error";

// Revenue events, sent by the network adapters straight to the analytics service with parameters
// (no cleaning, no local echo).
inline constexpr const char* ad_impression = "ad_impression";
inline constexpr const char* IS_ad_impression = "IS_ad_impression";
inline constexpr const char* all_ad_impression = "all_ad_impression";

inline constexpr const char* ad_impression_Admob_Banner = "ad_impression_Admob_Banner";
inline constexpr const char* ad_impression_Admob_Collapsible_Banner = "ad_impression_Admob_Collapsible_Banner";
inline constexpr const char* ad_impression_Admob_N_Banner = "ad_impression_Admob_N_Banner";
inline constexpr const char* ad_impression_Admob_inter = "ad_impression_Admob_inter";
inline constexpr const char* ad_impression_Admob_Rewarded = "ad_impression_Admob_Rewarded";
inline constexpr const char* ad_impression_Admob_Rewrded_inter = "ad_impression_Admob_Rewrded_inter";
inline constexpr const char* ad_impression_Admob_AppOpen = "ad_impression_Admob_AppOpen";
inline constexpr const char* ad_impression_MAX_AppOpen = "ad_impression_MAX_AppOpen";
inline constexpr const char* ad_impression_MAX_Banner = "ad_impression_MAX_Banner";
inline constexpr const char* ad_impression_MAX_inter = "ad_impression_MAX_inter";
inline constexpr const char* ad_impression_MAX_Rewarded = "ad_impression_MAX_Rewarded";
inline constexpr const char* ad_impression_MAX_MRec = "ad_impression_MAX_MRec";
inline constexpr const char* ad_impression_IS_Banner = "ad_impression_IS_Banner";
inline constexpr const char* ad_impression_IS_inter = "ad_impression_IS_inter";
inline constexpr const char* ad_impression_IS_Rewarded = "ad_impression_IS_Rewarded";

inline constexpr const char* all_ad_impression_Banner = "all_ad_impression_Banner";
inline constexpr const char* all_ad_impression_Collapsible_Banner = "all_ad_impression_Collapsible_Banner";
inline constexpr const char* all_ad_impression_N_Banner = "all_ad_impression_N_Banner";
inline constexpr const char* all_ad_impression_Inter = "all_ad_impression_Inter";
inline constexpr const char* all_ad_impression_Rewarded = "all_ad_impression_Rewarded";
inline constexpr const char* all_ad_impression_Rewrded_inter = "all_ad_impression_Rewrded_inter";
inline constexpr const char* all_ad_impression_AppOpen = "all_ad_impression_AppOpen";
inline constexpr const char* all_ad_impression_MRec = "all_ad_impression_MRec";

// Revenue event parameters.
inline constexpr const char* param_value = "value";
inline constexpr const char* param_currency = "currency";
inline constexpr const char* param_ad_platform = "ad_platform";
inline constexpr const char* param_ad_source = "ad_source";
inline constexpr const char* param_ad_unit_name = "ad_unit_name";
inline constexpr const char* param_ad_format = "ad_format";
// Every revenue event reports this currency, whatever the network says.
inline constexpr const char* currency_USD = "USD";

}  // namespace AnalyticsEvent

class LabAnalytics : public eng::Component {
 public:
  static inline eng::EngineLocal<eng::Ref<LabAnalytics>> _Instance;
  // The registered component; when empty or destroyed, the first one in the loaded scenes (may be null).
  static LabAnalytics* Instance();

  // Sends Filter(str) as an event without parameters, then logs "PM => " + the filtered name.
  void LogEvent(const std::string& str);
  // Adds `str` unchanged as a crash-report log line and logs Filter(str).
  void CrashlyticsEvent(const std::string& str);
  // Makes a text acceptable as an event name: leading full stops, digits and spaces dropped, spaces
  // turned into "_", every run of other characters than letters, digits and "_" into one "_".
  static std::string Filter(std::string_view str);
  // Starts the Firebase dependency check; when it succeeds, subscribes the messaging callbacks.
  void InitCrashlytics();
  // Messaging callbacks: diagnostic lines only. The token's value is never written anywhere.
  void OnTokenReceived(const sdk::firebase::TokenReceivedEventArgs& token);
  void OnMessageReceived(const sdk::firebase::MessageReceivedEventArgs& e);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  int tokenSubscription_ = 0;
  int messageSubscription_ = 0;
};
