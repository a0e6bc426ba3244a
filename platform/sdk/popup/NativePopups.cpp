/*
 * Keeps simulated system alerts in a list until someone answers them. The show calls only append
 * an entry through State::Add; Answer checks the button, removes the entry, opens its address if
 * there is one to open, and posts the outcome to the listeners of that popup kind through a
 * deferred queue. Listeners therefore do not run inside Answer.
 */
#include "platform/sdk/popup/NativePopups.h"

#include <algorithm>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/sdk/Deferred.h"
#include "platform/sdk/Listeners.h"

namespace sdk::popup {

const char* PopupKindName(PopupKind kind) {
  switch (kind) {
    case PopupKind::Dialog: return "dialog";
    case PopupKind::Message: return "message";
    case PopupKind::RateUs: return "rate-us";
  }
  // Reached only by a value outside the enum.
  return "?";
}

// One id counter serves all three kinds, so an id alone identifies a popup. Entries are appended
// and erased in place, which keeps the list oldest first.
struct NativePopups::State {
  std::vector<PendingPopup> popups;
  int nextId = 1;
  Listeners<DialogResult> dialogDone;
  Listeners<MessageResult> messageDone;
  Listeners<RateResult> rateDone;
  Deferred later;

  int Add(PopupKind kind, std::string title, std::string message, std::vector<std::string> buttons,
          std::string address) {
    PendingPopup p;
    p.id = nextId++;
    p.kind = kind;
    p.title = std::move(title);
    p.message = std::move(message);
    p.buttons = std::move(buttons);
    p.address = std::move(address);
    popups.push_back(std::move(p));
    return popups.back().id;
  }
};

NativePopups::NativePopups() : state_(std::make_shared<State>()) {
  eng::Engine* engine = &eng::Engine::Current();
  // Bound to the engine that is current at construction, not at the time of the press. The member
  // is public, so a caller can replace or empty it; Answer tests for an empty one.
  openURL = [engine](const std::string& address) { eng::Device::Of(*engine).OpenURL(address); };
}

NativePopups::~NativePopups() = default;

NativePopups& NativePopups::Get() { return eng::Engine::Current().EnsureService<NativePopups>(); }

int NativePopups::ShowDialog(const std::string& title, const std::string& message, const std::string& yesButton,
                             const std::string& noButton, const std::string& address) {
  // Button order carries meaning: Answer treats index 0 as the yes or rate button and the other as
  // the refusal.
  return state_->Add(PopupKind::Dialog, title, message, {yesButton, noButton}, address);
}

int NativePopups::ShowMessage(const std::string& title, const std::string& message, const std::string& okButton) {
  return state_->Add(PopupKind::Message, title, message, {okButton}, "");
}

int NativePopups::ShowRateUs(const std::string& title, const std::string& message, const std::string& rateButton,
                             const std::string& declineButton, const std::string& address) {
  return state_->Add(PopupKind::RateUs, title, message, {rateButton, declineButton}, address);
}

// Results carry no popup id, so a subscriber hears the outcome of every popup of its kind, not
// just the one it showed.
int NativePopups::SubscribeDialogComplete(std::function<void(DialogResult)> fn) { return state_->dialogDone.Add(std::move(fn)); }
int NativePopups::SubscribeMessageComplete(std::function<void(MessageResult)> fn) { return state_->messageDone.Add(std::move(fn)); }
int NativePopups::SubscribeRateUsComplete(std::function<void(RateResult)> fn) { return state_->rateDone.Add(std::move(fn)); }
void NativePopups::UnsubscribeDialogComplete(int id) { state_->dialogDone.Remove(id); }
void NativePopups::UnsubscribeMessageComplete(int id) { state_->messageDone.Remove(id); }
void NativePopups::UnsubscribeRateUsComplete(int id) { state_->rateDone.Remove(id); }

std::vector<PendingPopup> NativePopups::pending() const { return state_->popups; }

bool NativePopups::Answer(int id, int buttonIndex, std::string* error) {
  auto& popups = state_->popups;
  auto it = std::find_if(popups.begin(), popups.end(), [id](const PendingPopup& p) { return p.id == id; });
  if (it == popups.end()) {
    if (error) *error = "no pending popup with id " + std::to_string(id);
    return false;
  }
  // A message has one button, so index 1 is refused there but accepted for a dialog. Both checks
  // come before any change, so a refused press leaves the popup pending.
  if (buttonIndex < 0 || buttonIndex >= static_cast<int>(it->buttons.size())) {
    if (error)
      *error = std::string("the ") + PopupKindName(it->kind) + " has no button " + std::to_string(buttonIndex);
    return false;
  }
  // Taken out of the list before openURL runs, because a handler that shows another popup could
  // reallocate the vector and invalidate the iterator. A second answer with the same id then fails
  // the lookup.
  PendingPopup popup = std::move(*it);
  popups.erase(it);

  // The package opens the address itself, before it reports the first button.
  bool first = buttonIndex == 0;
  if (first && popup.kind != PopupKind::Message && !popup.address.empty() && openURL) openURL(popup.address);

  State* s = state_.get();
  switch (popup.kind) {
    case PopupKind::Dialog:
      // The task captures the state and the flag rather than the popup, which is a local that is
      // gone when the task runs. Index 0 gives Yes and index 1 gives No.
      s->later.Post([s, first] { s->dialogDone.Invoke(first ? DialogResult::Yes : DialogResult::No); });
      break;
    case PopupKind::Message:
      s->later.Post([s] { s->messageDone.Invoke(MessageResult::Ok); });
      break;
    case PopupKind::RateUs:
      s->later.Post([s, first] { s->rateDone.Invoke(first ? RateResult::Rated : RateResult::Declined); });
      break;
  }
  return true;
}

}  // namespace sdk::popup
