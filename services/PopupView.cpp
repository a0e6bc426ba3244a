/*
 * Shows the platform's native dialogs and receives their outcomes through subscriptions held while
 * the view is enabled. Update watches reachability and raises the no-internet warning once, using
 * a flag stored with the engine rather than in the view. The rate and update dialogs carry the
 * store page address with them, so the popup package opens it without help from the callbacks.
 * PopupRequest forwards button calls to whichever view Instance finds.
 */
#include "services/PopupView.h"

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/io/Registry.h"
#include "platform/net/Http.h"
#include "platform/sdk/popup/NativePopups.h"
#include "services/StorePage.h"

namespace pop = sdk::popup;

namespace {
// Once-per-run state: one run is one engine.
struct PopupRunState {
  // Kept as an engine service, so replacing the view does not bring the warning back, and a new
  // engine starts with true again.
  bool internet = true;
};
PopupRunState& RunState() { return eng::Engine::Current().EnsureService<PopupRunState>(); }
}  // namespace

std::string StorePageAddress(std::string_view host, std::string_view applicationId) {
  return eng::AppendQuery(std::string(host) + "/store/apps/details", "id", applicationId);
}

PopupView* PopupView::Instance() {
  // Looks the view up again when the stored reference is empty; without an engine or a loaded view
  // the result is null, which callers must check.
  if (!_Instance) {
    if (eng::Engine* e = eng::Engine::CurrentOrNull()) _Instance = e->FindObjectOfType<PopupView>();
  }
  return _Instance.get();
}

bool PopupView::internet() { return RunState().internet; }
void PopupView::SetInternet(bool value) { RunState().internet = value; }

std::string PopupView::RunningAppStorePage() { return StorePageAddress(kStoreHost, eng::Application::identifier()); }

void PopupView::Awake() {
  if (!_Instance) _Instance = this;
}

void PopupView::OnEnable() {
  auto& popups = pop::NativePopups::Get();
  // Outcomes arrive after the show call has returned, so each handler goes through a Ref and does
  // nothing if the view has been destroyed meanwhile.
  eng::Ref<PopupView> self(this);
  rateSubscription_ = popups.SubscribeRateUsComplete([self](pop::RateResult r) {
    if (PopupView* v = self.get()) v->OnRateUSPopupComplete(r);
  });
  dialogSubscription_ = popups.SubscribeDialogComplete([self](pop::DialogResult r) {
    if (PopupView* v = self.get()) v->OnDialogPopupComplete(r);
  });
  messageSubscription_ = popups.SubscribeMessageComplete([self](pop::MessageResult r) {
    if (PopupView* v = self.get()) v->OnMessagePopupComplete(r);
  });
}

void PopupView::OnDisable() {
  eng::Engine* e = eng::Engine::CurrentOrNull();
  // Disabling can happen while the engine is shutting down, so the engine and the popup service
  // are both looked up in a way that may give null.
  auto* popups = e ? e->TryService<pop::NativePopups>() : nullptr;
  if (popups) {
    popups->UnsubscribeRateUsComplete(rateSubscription_);
    popups->UnsubscribeDialogComplete(dialogSubscription_);
    popups->UnsubscribeMessageComplete(messageSubscription_);
  }
  rateSubscription_ = dialogSubscription_ = messageSubscription_ = 0;
}

void PopupView::Update() {
  if (eng::Application::internetReachability() != eng::NetworkReachability::NotReachable) return;
  // Once cleared, the flag is not set again here when the connection returns, so a second loss in
  // the same run stays silent.
  if (!internet()) return;
  OnMessagePopUp();
  // Without this, the warning would be raised again on every frame spent offline.
  SetInternet(false);
}

void PopupView::OnMessagePopUp() {
  pop::NativePopups::Get().ShowMessage(PopupText::NoInternetTitle, PopupText::NoInternetMessage,
                                       PopupText::NoInternetButton);
}

void PopupView::OnMessagePopUp(const std::string& title, const std::string& message) {
  pop::NativePopups::Get().ShowMessage(title, message, PopupText::MessageButton);
}

void PopupView::OnRatePopUp() {
  // Shown as a general dialog, as is the update notice, so the answer comes back through
  // OnDialogPopupComplete. The address is built at each call from the current application
  // identifier.
  pop::NativePopups::Get().ShowDialog(PopupText::RateTitle, PopupText::RateMessage, PopupText::RateYes,
                                      PopupText::RateNo, RunningAppStorePage());
}

void PopupView::OnUpdatePopUp() {
  pop::NativePopups::Get().ShowDialog(PopupText::UpdateTitle, PopupText::UpdateMessage, PopupText::UpdateYes,
                                      PopupText::UpdateNo, RunningAppStorePage());
}

namespace {
PopupView* ViewFor(const char* request) {
  // With no view loaded the button press does nothing except log a warning that names the request.
  PopupView* view = PopupView::Instance();
  if (!view) eng::Debug::LogWarning(std::string(request) + ": no PopupView loaded");
  return view;
}
}  // namespace

void PopupRequest::OnRatePopUp() {
  if (PopupView* view = ViewFor("OnRatePopUp")) view->OnRatePopUp();
}

void PopupRequest::OnUpdatePopUp() {
  if (PopupView* view = ViewFor("OnUpdatePopUp")) view->OnUpdatePopUp();
}

void PopupView::OnRateUSPopupComplete(pop::RateResult state) {
  eng::Debug::Log(state == pop::RateResult::Declined ? "Declined Button pressed" : "Rate Button pressed");
}

void PopupView::OnDialogPopupComplete(pop::DialogResult /*state*/) {
  // The package has already opened the dialog's address for the first button.
}

void PopupView::OnMessagePopupComplete(pop::MessageResult /*state*/) { eng::Debug::Log("Ok button Clicked"); }

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(PopupView) {
  // OnMessagePopUp is overloaded, so a lambda selects the version without arguments; the name
  // alone would be ambiguous.
  r.Component<PopupView>("PopupView")
      .OpFn("OnMessagePopUp", io::ArgKind::None, [](PopupView& v, const io::Arg&) { v.OnMessagePopUp(); })
      IO_OPS(PopupView, OnRatePopUp, OnUpdatePopUp);
}

IO_REGISTER(PopupRequest) {
  r.Component<PopupRequest>("PopupRequest")
      IO_OPS(PopupRequest, OnRatePopUp, OnUpdatePopUp);
}
