#pragma once
// Consent and tracking. GDPRManager shows the game's own consent dialog (the platform's consent package)
// with one "Ads Personalization" switch, records the answer ("NPA", "GDPR") and starts the advertising
// framework; GDPRScript runs AdMob's consent-message flow when its scene starts and initialises the AdMob
// client once adverts may be requested; AppTracking is the place of Apple's tracking request (nothing on
// Android). They see only ads/core, the platform, state and services.
#include <memory>
#include <string>
#include <vector>

#include "ads/core/AdNetworks.h"
#include "platform/engine/Component.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Object.h"

namespace io { class Registry; }
namespace sdk::admob::ump { class ConsentForm; }

class GDPRManager : public eng::Component {
 public:
  static constexpr const char* ADS_PERSONALIZATION_CONSENT = "Ads";
  static inline thread_local eng::Ref<GDPRManager> _Instance;
  // The registered manager; when empty or destroyed, the first one in the loaded scenes.
  static GDPRManager* Instance();

  // The network's privacy policy, then the maker's two pages.
  std::vector<std::string> privacyPolicies = {"https://policies.google.com/privacy", "http://maker.test/privacy",
                                              "http://maker.test/privacy/ads"};
  // Shows the dialog at start-up when set (scene data: where ShowGDPR is bound).
  bool ShowOnStart = false;

  // Pauses the game and shows the dialog; when it closes, records the answer, resumes the game and
  // starts advertising.
  void ShowGDPR();
  void TermsOfServiceDialogClosed();

  void Awake() override;
  void Start() override;

 private:
  eng::Routine DialogSequence();
};

class GDPRScript : public eng::Component {
 public:
  // The test device that the debug geography applies to (32 hexadecimal characters).
  std::string TestDeviceHashedId = "6A2B0F1E9C3D4E5F8A7B6C5D4E3F2A1B";
  std::shared_ptr<sdk::admob::ump::ConsentForm> _consentForm;

  void Start() override;

 private:
  void LoadConsentForm();
};

class AppTracking : public ads::AppTrackingContract {
 public:
  static AppTracking* Instance();

  float DelayInTracking = 4;
  bool Manual = true;

  void ShowTracking() override {}  // Android asks for nothing
  void Start() override;

 private:
  eng::Routine Delayed();
};

void RegisterConsentTypes(io::Registry& r);
