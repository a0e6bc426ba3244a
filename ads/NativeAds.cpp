/*
 * Switches between the main and the native banner as a panel opens and closes, and gives a test
 * panel its buttons. Enabling or disabling the panel changes the shared flags first, then calls
 * the adapters and the manager. Each lookup may give null; that step is then skipped and the
 * others still run. The test purchases go through the manager, while their reverts write the keys
 * directly and so work without one.
 */
#include "ads/NativeAds.h"

#include "ads/AdsManager.h"
#include "ads/core/AdNetworks.h"
#include "ads/core/NativeAdsManager.h"
#include "platform/engine/Engine.h"
#include "platform/io/Registry.h"
#include "platform/ui/Ui.h"
#include "state/Keys.h"

namespace {
void SetFlags(bool banner, bool native) {
  if (NativeAdsManager* flags = NativeAdsManager::Instance()) {
    flags->CanShowBanner = banner;
    flags->CanShowNative = native;
  }
}
}  // namespace

void NativeAdsController::OnEnable() {
  // Set before the calls below, so whatever consults the flags during them already sees the native
  // state.
  SetFlags(false, true);
  if (ads::GoogleAdsContract* admob = ads::GoogleAdsContract::Instance()) admob->HideBanner();
  if (ads::LevelPlayAdsContract* levelPlay = ads::LevelPlayAdsContract::Instance()) levelPlay->HideBanner();
  if (AdsManager* manager = AdsManager::Instance()) manager->ShowNativeAd();
}

void NativeAdsController::OnDisable() {
  SetFlags(true, false);
  // Disabling also happens during teardown, when the manager may still be found although its
  // destruction is requested; no new banner is asked for then.
  if (AdsManager* manager = AdsManager::Instance(); manager && !manager->destroyRequested()) manager->ShowBanner();
  if (ads::GoogleAdsContract* admob = ads::GoogleAdsContract::Instance()) admob->HideNativeBanner();
  if (ads::MaxAdsContract* max = ads::MaxAdsContract::Instance()) max->HideNativeBanner();
}

void TestAdsScript::Start() {
  bool canShow = false;
  // Without an AdMob adapter the label reads False too; it is written once and does not follow
  // later changes.
  if (ads::GoogleAdsContract* admob = ads::GoogleAdsContract::Instance()) canShow = admob->CanShowAppOpen;
  if (debugText) debugText->text = std::string("CanShowAppOpen: ") + (canShow ? "True" : "False");
}

void TestAdsScript::ShowAds() {
  if (AdsManager* m = AdsManager::Instance()) m->ShowAds();
}
void TestAdsScript::ShowCollapsibleBanner() {
  if (AdsManager* m = AdsManager::Instance()) m->ShowCollapsibleBanner();
}
void TestAdsScript::ShowRewardedAds() {
  // The action captures nothing, so it can still run after this panel is gone.
  if (AdsManager* m = AdsManager::Instance()) m->ShowRewardedAds([] { eng::Debug::Log("Reward Granted"); });
}
void TestAdsScript::RemoveAds() {
  if (AdsManager* m = AdsManager::Instance()) m->RemoveAds();
}
void TestAdsScript::RevertRemoveAds() { Keys::RemoveAds.Set(0); }
void TestAdsScript::RemoveCP() {
  if (AdsManager* m = AdsManager::Instance()) m->RemoveCrossPromo();
}
void TestAdsScript::RevertRemoveCP() { Keys::RemoveCP.Set(0); }
void TestAdsScript::RemoveAllAds() {
  RemoveAds();
  RemoveCP();
}
void TestAdsScript::RevertRemoveAllAds() {
  RevertRemoveAds();
  RevertRemoveCP();
}

void TestAdsScript::NativeState() {
  eng::GameObject* panel = NativeAdsController.get();
  if (!panel) return;
  // Read before the toggle, so it holds the old state: an open panel is closed and its button
  // turns red (1, 0, 0), a closed one opens and turns it green.
  const bool open = panel->activeInHierarchy();
  panel->SetActive(!open);
  if (NativeButton) NativeButton->color = open ? eng::Color{1, 0, 0, 1} : eng::Color{0, 1, 0, 1};
}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(NativeAdsController) { r.Component<NativeAdsController>("NativeAdsController"); }

IO_REGISTER(TestAdsScript) {
  r.Component<TestAdsScript>("TestAdsScript")
      IO_FIELDS(TestAdsScript, NativeAdsController, NativeButton, debugText)
      IO_OPS(TestAdsScript, ShowAds, ShowCollapsibleBanner, ShowRewardedAds, RemoveAds, RevertRemoveAds,
                            RemoveCP, RevertRemoveCP, RemoveAllAds, RevertRemoveAllAds, NativeState);
}
