#pragma once
// Simulated native popup package: the system's own alert dialogs. A two-button dialog (with an optional
// address that the first button opens), a one-button message and a rate-us dialog. Every show call
// returns at once; the outcome reaches the subscribers later, on the main thread (at the start of the
// frame after the person answered). A popup leaves the pending list when it is answered.
//
// World side: tests, the autoplay player and the browser view read pending() and press a button with
// Answer(id, buttonIndex).
//
//   auto& popups = sdk::popup::NativePopups::Get();
//   popups.SubscribeDialogComplete([](sdk::popup::DialogResult r) { ... });
//   popups.ShowDialog("New Update Available", "...", "Update Now", "Later", "");
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sdk::popup {

enum class PopupKind { Dialog, Message, RateUs };
const char* PopupKindName(PopupKind kind);

// A dialog reports Yes (first button) or No (second); a message Ok; a rate-us popup Rated (first) or
// Declined (second).
enum class DialogResult { Yes, No };
enum class MessageResult { Ok };
enum class RateResult { Rated, Declined };

struct PendingPopup {
  int id = 0;
  PopupKind kind = PopupKind::Message;
  std::string title;
  std::string message;
  std::vector<std::string> buttons;  // in screen order; index 0 is the first button
  std::string address;               // opened when the first button is pressed; may be empty
};

class NativePopups {
 public:
  NativePopups();
  ~NativePopups();
  NativePopups(const NativePopups&) = delete;
  NativePopups& operator=(const NativePopups&) = delete;

  // The package of the current engine.
  static NativePopups& Get();

  // ---- system side ----
  // Each returns the popup's id.
  int ShowDialog(const std::string& title, const std::string& message, const std::string& yesButton,
                 const std::string& noButton, const std::string& address = "");
  int ShowMessage(const std::string& title, const std::string& message, const std::string& okButton);
  int ShowRateUs(const std::string& title, const std::string& message, const std::string& rateButton,
                 const std::string& declineButton, const std::string& address);

  // Return an id for the matching Unsubscribe.
  int SubscribeDialogComplete(std::function<void(DialogResult)> fn);
  int SubscribeMessageComplete(std::function<void(MessageResult)> fn);
  int SubscribeRateUsComplete(std::function<void(RateResult)> fn);
  void UnsubscribeDialogComplete(int id);
  void UnsubscribeMessageComplete(int id);
  void UnsubscribeRateUsComplete(int id);

  // How an address is opened in the system's web handler; by default the current engine's device.
  std::function<void(const std::string&)> openURL;

  // ---- world side ----
  // Popups on screen, oldest first.
  std::vector<PendingPopup> pending() const;
  // Presses button `buttonIndex` of popup `id`. False, with the reason in `error`, when there is no such
  // popup or button; nothing changes then.
  bool Answer(int id, int buttonIndex, std::string* error = nullptr);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace sdk::popup
