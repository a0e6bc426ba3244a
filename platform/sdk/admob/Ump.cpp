/*
 * Keeps the consent state that decides whether adverts may be requested, and plays the consent
 * form as an open flag that the world side later answers. An update works out whether the region
 * is regulated and posts the new status; showing a form sets the flag and stores its callback; the
 * answer clears the flag, saves the choice and posts that callback. Callbacks go through the
 * advertising core's queue, so none runs inside the call that was given it.
 */
#include "platform/sdk/admob/Ump.h"

#include <algorithm>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/sdk/adsim/AdSim.h"
#include "platform/store/PlayerPrefs.h"

namespace sdk::admob::ump {

namespace {
// Records that an answer exists, apart from what it was: a refusal writes 1 here and 0 under the
// choice key, and the status is Obtained either way.
constexpr const char* kObtainedKey = "sdk.admob.ump.obtained";
constexpr const char* kChoiceKey = "sdk.admob.ump.consented";
}  // namespace

const char* ConsentStatusName(ConsentStatus s) {
  switch (s) {
    case ConsentStatus::Unknown: return "Unknown";
    case ConsentStatus::NotRequired: return "NotRequired";
    case ConsentStatus::Required: return "Required";
    case ConsentStatus::Obtained: return "Obtained";
  }
  return "?";
}

struct UmpWorld::State {
  ConsentStatus status = ConsentStatus::Unknown;
  bool regulated = false;  // as the last update found
  bool formOpen = false;
  std::function<void(MaybeError)> onDismissed;
};

UmpWorld::UmpWorld() : state_(std::make_shared<State>()) {}

UmpWorld& UmpWorld::Get() { return eng::Engine::Current().EnsureService<UmpWorld>(); }

bool UmpWorld::formOnScreen() const { return state_->formOpen; }

namespace {

void Later(std::function<void()> fn) { adsim::AdSim::Get().Post(std::move(fn)); }

// Puts the form on screen; the person's answer ends it.
void OpenForm(std::function<void(MaybeError)> onDismissed) {
  UmpWorld& w = UmpWorld::Get();
  // One form at a time: a second request gets error 4 and leaves the first form's callback in
  // place.
  if (w.state_->formOpen) {
    Later([onDismissed = std::move(onDismissed)] {
      if (onDismissed) onDismissed(FormError{4, "A consent form is already being shown."});
    });
    return;
  }
  w.state_->formOpen = true;
  w.state_->onDismissed = std::move(onDismissed);
  ++w.formsShown_;
}

}  // namespace

bool UmpWorld::Answer(Choice choice, std::string* error) {
  if (!state_->formOpen) {
    if (error) *error = "no consent form is on screen";
    return false;
  }
  state_->formOpen = false;
  // A dismissal saves nothing, so a later update finds no new answer.
  if (choice != Choice::Dismiss) {
    eng::PlayerPrefs::SetInt(kObtainedKey, 1);
    eng::PlayerPrefs::SetInt(kChoiceKey, choice == Choice::Consent ? 1 : 0);
    state_->status = ConsentStatus::Obtained;
  }
  auto done = std::move(state_->onDismissed);
  state_->onDismissed = nullptr;
  Later([done = std::move(done)] {
    if (done) done(std::nullopt);
  });
  return true;
}

void ConsentInformation::Update(const ConsentRequestParameters& request, std::function<void(MaybeError)> onComplete) {
  UmpWorld& w = UmpWorld::Get();
  ++w.updates_;
  // The injected error is used once and wins over the offline check.
  std::optional<FormError> fail = w.nextUpdateError;
  w.nextUpdateError.reset();
  if (!fail && eng::Device::Current().internetReachability() == eng::NetworkReachability::NotReachable)
    fail = FormError{2, "Error making request: the device is offline."};
  if (fail) {
    Later([onComplete = std::move(onComplete), fail] { if (onComplete) onComplete(fail); });
    return;
  }
  bool regulated = w.regulatedRegion;
  const auto& debug = request.ConsentDebugSettings;
  const auto& ids = debug.TestDeviceHashedIds;
  // The debug geography replaces the region in both directions, but only on a listed device: EEA
  // makes an unregulated region regulated, and NotEEA makes a regulated one unregulated.
  if (debug.DebugGeography != DebugGeography::Disabled && std::find(ids.begin(), ids.end(), w.deviceHashedId) != ids.end())
    regulated = debug.DebugGeography == DebugGeography::EEA || debug.DebugGeography == DebugGeography::RegulatedUSState;
  auto state = w.state_;
  // The region was settled at the call, but the saved answer is read when this runs. Until then
  // the old status stays visible, and a failed update leaves it unchanged.
  Later([state, regulated, onComplete = std::move(onComplete)] {
    state->regulated = regulated;
    if (!regulated) state->status = ConsentStatus::NotRequired;
    else state->status = eng::PlayerPrefs::GetInt(kObtainedKey, 0) == 1 ? ConsentStatus::Obtained : ConsentStatus::Required;
    if (onComplete) onComplete(std::nullopt);
  });
}

ump::ConsentStatus ConsentInformation::ConsentStatus() { return UmpWorld::Get().state_->status; }

// Obtained means that the person answered, not that they agreed; the saved choice is not read
// here.
bool ConsentInformation::CanRequestAds() {
  auto s = ConsentStatus();
  return s == ump::ConsentStatus::NotRequired || s == ump::ConsentStatus::Obtained;
}

// Follows the region found by the last successful update, so it stays true after an answer.
bool ConsentInformation::IsConsentFormAvailable() { return UmpWorld::Get().state_->regulated; }

ump::PrivacyOptionsRequirementStatus ConsentInformation::PrivacyOptionsRequirementStatus() {
  auto& st = *UmpWorld::Get().state_;
  if (st.status == ump::ConsentStatus::Unknown) return ump::PrivacyOptionsRequirementStatus::Unknown;
  return st.regulated ? ump::PrivacyOptionsRequirementStatus::Required : ump::PrivacyOptionsRequirementStatus::NotRequired;
}

void ConsentInformation::Reset() {
  eng::PlayerPrefs::DeleteKey(kObtainedKey);
  eng::PlayerPrefs::DeleteKey(kChoiceKey);
  auto& st = *UmpWorld::Get().state_;
  st.status = ump::ConsentStatus::Unknown;
  st.regulated = false;
}

void ConsentForm::Load(std::function<void(std::shared_ptr<ConsentForm>, MaybeError)> onLoad) {
  bool available = ConsentInformation::IsConsentFormAvailable();
  Later([available, onLoad = std::move(onLoad)] {
    if (!onLoad) return;
    if (!available) return onLoad(nullptr, FormError{1, "No available form can be built."});
    onLoad(std::make_shared<ConsentForm>(), std::nullopt);
  });
}

void ConsentForm::Show(std::function<void(MaybeError)> onDismissed) { OpenForm(std::move(onDismissed)); }

void ConsentForm::LoadAndShowConsentFormIfRequired(std::function<void(MaybeError)> onDismissed) {
  // A status of Unknown also completes without an error, so success here does not prove that
  // adverts may be requested.
  if (ConsentInformation::ConsentStatus() == ump::ConsentStatus::Required) return OpenForm(std::move(onDismissed));
  Later([onDismissed = std::move(onDismissed)] { if (onDismissed) onDismissed(std::nullopt); });
}

void ConsentForm::ShowPrivacyOptionsForm(std::function<void(MaybeError)> onDismissed) {
  if (!UmpWorld::Get().state_->regulated) {
    Later([onDismissed = std::move(onDismissed)] {
      if (onDismissed) onDismissed(FormError{5, "Privacy options are not required here."});
    });
    return;
  }
  OpenForm(std::move(onDismissed));
}

}  // namespace sdk::admob::ump
