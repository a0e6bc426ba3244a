#pragma once
// Simulated user-messaging (consent) part of the AdMob client: consent information update, form
// availability, load and show, the consent status, the can-request-ads check and the privacy options.
// Callbacks run on the main thread a frame or more after the call.
//
// Whether a form is needed follows the device's region (world side), or, for a test device named in the
// debug settings, the debug geography. A person's choice is kept in the settings store under
// "sdk.admob.ump." and survives restarts.
//
// World side: UmpWorld::Get().formOnScreen(), then Answer(Consent | DoNotConsent | Dismiss). A dismissed
// form (back button) leaves the status Required.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk::admob::ump {

enum class DebugGeography { Disabled = 0, EEA = 1, NotEEA = 2, RegulatedUSState = 3, Other = 4 };

struct ConsentDebugSettings {
  ump::DebugGeography DebugGeography = ump::DebugGeography::Disabled;
  std::vector<std::string> TestDeviceHashedIds;
};

struct ConsentRequestParameters {
  bool TagForUnderAgeOfConsent = false;
  ump::ConsentDebugSettings ConsentDebugSettings;
};

struct FormError {
  int ErrorCode = 0;
  std::string Message;
};
using MaybeError = std::optional<FormError>;

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
enum class PrivacyOptionsRequirementStatus { Unknown = 0, NotRequired = 1, Required = 2 };
const char* ConsentStatusName(ConsentStatus s);

class ConsentInformation {
 public:
  static void Update(const ConsentRequestParameters& request, std::function<void(MaybeError)> onComplete);
  static ump::ConsentStatus ConsentStatus();
  static bool CanRequestAds();
  static bool IsConsentFormAvailable();
  static ump::PrivacyOptionsRequirementStatus PrivacyOptionsRequirementStatus();
  static void Reset();
};

class ConsentForm : public std::enable_shared_from_this<ConsentForm> {
 public:
  static void Load(std::function<void(std::shared_ptr<ConsentForm>, MaybeError)> onLoad);
  // Shows the form; the callback runs when the person dismisses it.
  void Show(std::function<void(MaybeError)> onDismissed);
  static void LoadAndShowConsentFormIfRequired(std::function<void(MaybeError)> onDismissed);
  static void ShowPrivacyOptionsForm(std::function<void(MaybeError)> onDismissed);
};

// The world around the consent flow: region, network, the person in front of the form.
class UmpWorld {
 public:
  enum class Choice { Consent, DoNotConsent, Dismiss };
  static UmpWorld& Get();

  // The region the device is in; true for a region that needs consent. Default: false.
  bool regulatedRegion = false;
  // The device's hashed identifier, as the debug settings name test devices.
  std::string deviceHashedId = "6A2B0F1E9C3D4E5F8A7B6C5D4E3F2A1B";
  // When set, the next Update fails with this error.
  std::optional<FormError> nextUpdateError;

  bool formOnScreen() const;
  int formsShown() const { return formsShown_; }
  int updates() const { return updates_; }
  bool Answer(Choice choice, std::string* error = nullptr);

  struct State;
  std::shared_ptr<State> state_;
  int formsShown_ = 0;
  int updates_ = 0;
  UmpWorld();
};

}  // namespace sdk::admob::ump
