/*
 * Ties in-house advert windows to the rest of the game through their enable and disable calls:
 * opening one hides the network banners, closing it asks for them again, and a full-screen advert
 * also stops time and audio in between. The holder of the slots and the list tile work from
 * coroutines begun in Start. The waits here count real time, so a time scale of 0 does not hold
 * them up.
 */
#include "crosspromo/Views.h"

#include "ads/core/AdsHost.h"
#include "ads/core/NativeAdsManager.h"
#include "crosspromo/InHouseManager.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/io/Registry.h"
#include "platform/media/Animator.h"
#include "platform/media/Audio.h"
#include "platform/media/Texture.h"
#include "platform/ui/Ui.h"
#include "state/Keys.h"

namespace {
void HideNetworkBanners() {
  if (ads::AdsHost* host = ads::AdsHost::Instance()) host->HideNetworkBanners();
}
// Not while the advertising manager is being torn down: the end of a run closes the windows too.
void ShowBanner() {
  ads::AdsHost* host = ads::AdsHost::Instance();
  if (host && host->isActiveAndEnabled() && !host->destroyRequested()) host->ShowBanner();
}
}  // namespace

// ---- InHouseAdsController -----------------------------------------------------------------------------

InHouseAdsController* InHouseAdsController::Instance() {
  // Null both when no contract instance exists and when the instance is of another class.
  return dynamic_cast<InHouseAdsController*>(ads::InHouseAdsContract::Instance());
}

void InHouseAdsController::Start() { StartCoroutine(SwitchOn()); }

eng::Routine InHouseAdsController::SwitchOn() {
  co_await eng::WaitRealtime(6);
  if (InHouse) InHouse->SetActive(true);
}

// ---- InhouseAd ----------------------------------------------------------------------------------------

void InhouseAd::PauseApp(bool state) {
  if (state) {
    eng::AudioListener::SetPause(true);
    // The scale must be saved before it is zeroed: a game running at 0.5 gets 0.5 back on resume.
    // Pauses and resumes have to alternate, because a second pause in a row would save the 0.
    currentTimeScale = eng::Time::timeScale();
    eng::Time::SetTimeScale(0);
  } else {
    eng::AudioListener::SetPause(false);
    eng::Time::SetTimeScale(currentTimeScale);
  }
}

void InhouseAd::OnEnable() {
  // These events run before the pause, so a time scale set by a listener is the one saved and
  // later restored.
  OnEnableEvents.Invoke();
  StartCoroutine(Delayed());
  PauseApp(true);
  HideNetworkBanners();
}

eng::Routine InhouseAd::Delayed() {
  // Game time stands still while the window is open, so a wait in game time would not end here.
  co_await eng::WaitRealtime(delay);
  DelayEvents.Invoke();
}

void InhouseAd::OnDisable() {
  // Resumes without asking whether a pause is in force; if PauseApp never ran, the scale becomes
  // the field's value, 1 by default.
  eng::AudioListener::SetPause(false);
  eng::Time::SetTimeScale(currentTimeScale);
  ShowBanner();
}

// ---- InHouseAppOpen -----------------------------------------------------------------------------------

void InHouseAppOpen::OnEnable() {
  if (AppName) AppName->text = eng::Application::productName();
  if (AppIcon) AppIcon->texture = eng::Resources::Load<eng::Texture2D>("Icon");
  if (anim) anim->Play("Start");
  if (NativeAdsManager* native = NativeAdsManager::Instance()) native->CanShowBanner = false;
  HideNetworkBanners();
}

void InHouseAppOpen::OnDisable() {
  // The flag is raised before ShowBanner asks for banners, and is set to true whatever it was
  // before the window opened.
  if (NativeAdsManager* native = NativeAdsManager::Instance()) native->CanShowBanner = true;
  ShowBanner();
}

// ---- ScrollViewAdsController --------------------------------------------------------------------------

void ScrollViewAdsController::Awake() {
  // The place in the list has to be read now, because Place detaches the tile from its parent.
  childIndex = transform().GetSiblingIndex();
  ads::AdsHost* host = ads::AdsHost::Instance();
  // When a host exists its answer decides alone; the stored key counts only without one, and any
  // value but 0 means owned.
  if (host ? host->NoCPPurchased() : Keys::RemoveCP.Get() != 0) {
    eng::Destroy(gameObject());
    return;
  }
  // The scroll view is looked up among the parents, so this too must happen before Place detaches
  // the tile.
  m_ScrollRect = gameObject()->GetComponentInParent<eng::ScrollRect>();
  m_ScrollViewAdd = gameObject()->GetComponent<InHouseManager>();
  if (m_ScrollViewAdd && m_ScrollViewAdd->PromoWindow) m_ScrollViewAdd->PromoWindow->SetActive(false);
}

void ScrollViewAdsController::Start() { StartCoroutine(Place()); }

eng::Routine ScrollViewAdsController::Place() {
  // The tile waits outside the list while its slot loads. If Apps is still empty after the wait,
  // it stays detached with its window hidden.
  transform().SetParent(nullptr, false);
  co_await eng::WaitRealtime(0.1);
  if (m_ScrollViewAdd && !m_ScrollViewAdd->Apps.empty()) {
    if (m_ScrollRect && m_ScrollRect->content) transform().SetParent(m_ScrollRect->content.get(), false);
    if (m_ScrollViewAdd->PromoWindow) m_ScrollViewAdd->PromoWindow->SetActive(true);
    co_await eng::WaitRealtime(0.3);
    // Rejoining the list does not bring back the old position, so the saved index is applied
    // afterwards.
    transform().SetSiblingIndex(childIndex);
  }
  transform().localScale = eng::Vec3::one();
}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(InHouseAdsController) {
  // The fields other than InHouse are inherited from the contract class.
  r.Component<InHouseAdsController>("InHouseAdsController")
      IO_FIELDS(InHouseAdsController, AppOpen, NativeInHouse, BannerInHouse, LargeBannerInHouse, InHouseAd,
                                      InHouse);
}

IO_REGISTER(InhouseAd) {
  // The saved time scale is not registered, being run-time state that PauseApp fills.
  r.Component<InhouseAd>("InhouseAd")
      IO_FIELDS(InhouseAd, delay, OnEnableEvents, DelayEvents)
      IO_OPS(InhouseAd, PauseApp);
}

IO_REGISTER(InHouseAppOpen) {
  r.Component<InHouseAppOpen>("InHouseAppOpen")
      IO_FIELDS(InHouseAppOpen, AppIcon, AppName, anim);
}

IO_REGISTER(ScrollViewAdsController) {
  // The scroll view, slot and index are left out because Awake fills them.
  r.Component<ScrollViewAdsController>("ScrollViewAdsController")
      IO_FIELDS(ScrollViewAdsController, SiblingCheck);
}
