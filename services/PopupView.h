#pragma once
// The operating system's own alert dialogs: the once-per-run no-internet warning, a one-button message
// (the advertising code's "Uh-Oh" and "Attention"), the rate-the-game request and the update notice.
// Show calls return at once; the popup package reports the outcome later on the main thread.
//
//   PopupView::Instance()->OnMessagePopUp("Uh-Oh", "Sorry, no ad is available at the moment.");
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Object.h"

namespace sdk::popup {
enum class DialogResult;
enum class MessageResult;
enum class RateResult;
}  // namespace sdk::popup

namespace PopupText {
inline constexpr const char* NoInternetTitle = "Oops! No Internet Connection Found!";
inline constexpr const char* NoInternetMessage = "Please make sure you're connected to a network to play the game";
inline constexpr const char* NoInternetButton = "Try Again";
inline constexpr const char* MessageButton = "Ok";
inline constexpr const char* RateTitle = "Help Make Our Game More Fun!";
inline constexpr const char* RateMessage =
    "Can you give our game a rating? We want to know what you think. Your feedback helps us make it even "
    "more fun for you. Thanks for your help!";
inline constexpr const char* RateYes = "Rate Now";
inline constexpr const char* RateNo = "Later";
inline constexpr const char* UpdateTitle = "New Update Available";
inline constexpr const char* UpdateMessage =
    "We've made some exciting improvements to our app and would love for you to experience them! By "
    "updating to the latest version, you'll enjoy new features, bug fixes, and overall enhanced "
    "performance.So, don't wait any longer, Click the 'Update Now' button to take advantage of all the new "
    "features and improvements. Thank you for your support!";
inline constexpr const char* UpdateYes = "Update Now";
inline constexpr const char* UpdateNo = "Later";
}  // namespace PopupText

class PopupView : public eng::Component {
 public:
  static inline eng::EngineLocal<eng::Ref<PopupView>> _Instance;
  // The registered view; when empty or destroyed, the first one in the loaded scenes (may be null).
  static PopupView* Instance();

  // True when the run starts; cleared once the no-internet warning was shown (at most once per run).
  static bool internet();
  static void SetInternet(bool value);

  // The no-internet warning.
  void OnMessagePopUp();
  // A one-button message with "Ok".
  void OnMessagePopUp(const std::string& title, const std::string& message);
  // The rate dialog; "Rate Now" opens the running application's store page.
  void OnRatePopUp();
  // The update notice; "Update Now" opens the store page as well.
  void OnUpdatePopUp();

  // Outcome callbacks (diagnostic lines only).
  void OnRateUSPopupComplete(sdk::popup::RateResult state);
  void OnDialogPopupComplete(sdk::popup::DialogResult state);
  void OnMessagePopupComplete(sdk::popup::MessageResult state);

  // The store page of the running application (its identifier read from the platform now).
  static std::string RunningAppStorePage();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  int dialogSubscription_ = 0;
  int messageSubscription_ = 0;
  int rateSubscription_ = 0;
};

// A button's way to the rate and update dialogs: the view lives in scene 0 and survives loads, so a
// later scene's control calls this component on itself, which asks the view of the run.
class PopupRequest : public eng::Component {
 public:
  void OnRatePopUp();
  void OnUpdatePopUp();
};
