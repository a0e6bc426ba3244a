/*
 * Runs two separate consent paths. In the first, a coroutine stops game time, waits for the
 * player's answer to a dialog, stores it through Keys and then starts the ads host. The second is
 * a chain of callbacks in which a failure logs and ends the chain: update the consent information,
 * show a form if one is required, initialise MobileAds, then keep loading and showing forms while
 * consent stays required. The tracking component at the end only waits out its delay.
 */
#include "services/consent/Consent.h"

#include "ads/core/AdsHost.h"
#include "platform/engine/Async.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/io/Registry.h"
#include "platform/sdk/admob/MobileAds.h"
#include "platform/sdk/admob/Ump.h"
#include "platform/sdk/consent/Consent.h"
#include "state/Keys.h"

namespace ump = sdk::admob::ump;

namespace {

constexpr const char* kSectionTitle = "Ads Personalization";
constexpr const char* kSectionText =
    "When enabled, you'll see ads that are more relevant to you. Otherwise, you will still receive ads, but they "
    "will no longer be tailored toward you.";

// Does nothing when no AdsHost exists, so the dialog can also finish in a scene without one.
void InitAdvertising() {
  if (ads::AdsHost* host = ads::AdsHost::Instance()) host->Init();
}

}  // namespace

// ---- own dialog ---------------------------------------------------------------------------------------

GDPRManager* GDPRManager::Instance() {
  // The reference tests false once its manager is destroyed, so the next call searches again.
  // Without a current engine the result is null.
  if (!_Instance)
    if (eng::Engine* e = eng::Engine::CurrentOrNull()) _Instance = e->FindObjectOfType<GDPRManager>();
  return _Instance.get();
}

void GDPRManager::Awake() {
  // The first manager to wake keeps the place; a later one takes it only when the reference is
  // empty or its manager is gone.
  if (!_Instance) _Instance = this;
}

void GDPRManager::Start() {
  if (ShowOnStart) ShowGDPR();
}

void GDPRManager::ShowGDPR() {
  eng::Time::SetTimeScale(0);
  StartCoroutine(DialogSequence());
}

eng::Routine GDPRManager::DialogSequence() {
  auto& consent = sdk::consent::Consent::Get();
  auto op = consent.ShowDialog(sdk::consent::ConsentDialog()
                                   .AddSectionWithToggle(ADS_PERSONALIZATION_CONSENT, kSectionTitle, kSectionText, true)
                                   .AddPrivacyPolicies(privacyPolicies));
  // The coroutine resumes here only when the dialog operation is over, so the state read next is
  // the one the dialog left. Any state but Yes is stored as 0.
  co_await eng::Await(op);
  bool yes = consent.GetConsentState(ADS_PERSONALIZATION_CONSENT) == sdk::consent::ConsentState::Yes;
  Keys::NPA.Set(yes ? 1 : 0);
  eng::Time::SetTimeScale(1);
  // Both entries are written before advertising starts, so whatever reads them during that start
  // finds this answer and not the previous one.
  Keys::GDPR.Set(1);
  InitAdvertising();
}

void GDPRManager::TermsOfServiceDialogClosed() { eng::Debug::Log("Accepted Terms of Service"); }

// ---- AdMob's consent-message flow ---------------------------------------------------------------------

void GDPRScript::Start() {
  ump::ConsentRequestParameters request;
  request.TagForUnderAgeOfConsent = false;
  request.ConsentDebugSettings.DebugGeography = ump::DebugGeography::EEA;
  request.ConsentDebugSettings.TestDeviceHashedIds = {TestDeviceHashedId};
  // The callbacks can arrive after this component is destroyed, so they capture a Ref and test it
  // before going on, where a raw pointer would dangle.
  eng::Ref<GDPRScript> self(this);
  ump::ConsentInformation::Update(request, [self](ump::MaybeError error) {
    if (!self) return;
    if (error) {
      eng::Debug::LogError(error->Message);
      eng::Debug::LogError("Orvel Consent" + error->Message);
      return;
    }
    ump::ConsentForm::LoadAndShowConsentFormIfRequired([self](ump::MaybeError formError) {
      if (!self) return;
      if (formError) {
        eng::Debug::LogError(formError->Message);
        return;
      }
      // Without permission to request adverts the chain ends here: MobileAds is not initialised
      // and LoadConsentForm is not called.
      if (!ump::ConsentInformation::CanRequestAds()) return;
      sdk::admob::MobileAds::Initialize([self](const sdk::admob::InitializationStatus&) {
        if (GDPRScript* s = self.get()) s->LoadConsentForm();
      });
    });
  });
}

// Repeats through its own callbacks: load, show, and on dismissal load again. The round ends when
// the status is no longer Required, when loading or showing reports an error, or when the
// component is gone.
void GDPRScript::LoadConsentForm() {
  eng::Ref<GDPRScript> self(this);
  ump::ConsentForm::Load([self](std::shared_ptr<ump::ConsentForm> form, ump::MaybeError error) {
    GDPRScript* s = self.get();
    if (!s) return;
    if (error) {
      eng::Debug::LogError(error->Message);
      eng::Debug::LogError("Orvel Consent" + error->Message);
      return;
    }
    // Stored before the status check, so the component holds the latest loaded form even when it
    // is not shown.
    s->_consentForm = form;
    if (ump::ConsentInformation::ConsentStatus() != ump::ConsentStatus::Required) return;
    form->Show([self](ump::MaybeError dismissError) {
      GDPRScript* s = self.get();
      if (!s) return;
      if (dismissError) {
        eng::Debug::LogError(dismissError->Message);
        eng::Debug::LogError("Orvel Consent OnShowForm: " + dismissError->Message);
        return;
      }
      // The form keeps coming back while consent stays required.
      s->LoadConsentForm();
    });
  });
}

// ---- tracking ------------------------------------------------------------------------------------------

AppTracking* AppTracking::Instance() { return dynamic_cast<AppTracking*>(ads::AppTrackingContract::Instance()); }

void AppTracking::Start() {
  // Manual is true by default, so the wait starts only where scene data clears it.
  if (!Manual) StartCoroutine(Delayed());
}

eng::Routine AppTracking::Delayed() {
  co_await eng::WaitSeconds(DelayInTracking);
  // No request is made on Android.
}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(GDPRManager) {
  r.Component<GDPRManager>("GDPRManager")
      IO_FIELDS(GDPRManager, privacyPolicies, ShowOnStart)
      IO_OPS(GDPRManager, ShowGDPR, TermsOfServiceDialogClosed);
}

IO_REGISTER(GDPRScript) { r.Component<GDPRScript>("GDPRScript") IO_FIELDS(GDPRScript, TestDeviceHashedId); }

IO_REGISTER(AppTracking) {
  r.Component<AppTracking>("AppTracking")
      IO_FIELDS(AppTracking, DelayInTracking, Manual)
      IO_OPS(AppTracking, ShowTracking);
}

IO_REGISTER_TYPES(RegisterConsentTypes, GDPRManager, GDPRScript, AppTracking)
