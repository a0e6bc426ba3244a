#pragma once
// Simulated consent-dialog package. The game builds a dialog of sections (some with a switch), adds its
// privacy-policy links, shows it and waits until the person closes it; afterwards it reads each switch's
// answer by section id. Answers are kept in the settings store under "sdk.consent.<id>" (1 yes, 0 no),
// and a dialog shown again starts from the stored answers rather than the defaults.
//
// World side: see the open dialog, flip its switches, open a link, press accept. Closing always records
// an answer for every switch. Dialogs shown while one is open wait their turn.
//
//   auto op = sdk::consent::Consent::Get().ShowDialog(
//       sdk::consent::ConsentDialog().AddSectionWithToggle("Ads", "Ads Personalization", text, true));
//   co_await eng::Await(op);
//   bool yes = sdk::consent::Consent::Get().GetConsentState("Ads") == sdk::consent::ConsentState::Yes;
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng { class AsyncOperation; }

namespace sdk::consent {

enum class ConsentState { Unknown, No, Yes };

struct ConsentSection {
  std::string id;  // empty for a section without a switch
  std::string title;
  std::string text;
  bool hasSwitch = false;
  bool defaultOn = false;
};

// A dialog's content, built by chaining.
class ConsentDialog {
 public:
  ConsentDialog& AddSectionWithToggle(std::string id, std::string title, std::string text, bool initialState = true);
  ConsentDialog& AddSection(std::string title, std::string text);
  ConsentDialog& AddPrivacyPolicy(std::string address);
  ConsentDialog& AddPrivacyPolicies(const std::vector<std::string>& addresses);

  std::vector<ConsentSection> sections;
  std::vector<std::string> privacyPolicies;
};

// What the person sees: the sections with each switch's current position, and the links.
struct OpenDialog {
  int id = 0;
  std::vector<ConsentSection> sections;
  std::vector<bool> switchOn;  // per section; false for sections without a switch
  std::vector<std::string> privacyPolicies;
};

class Consent {
 public:
  Consent();
  ~Consent();
  Consent(const Consent&) = delete;
  Consent& operator=(const Consent&) = delete;

  // The package of the current engine.
  static Consent& Get();

  // ---- system side ----
  // Shows the dialog (after any already open). The operation completes, and `onClosed` runs, on the main
  // thread at the start of the frame after the person closed it.
  std::shared_ptr<eng::AsyncOperation> ShowDialog(const ConsentDialog& dialog, std::function<void()> onClosed = {});
  bool IsDialogVisible() const;
  // Unknown until a dialog with that switch has been closed once.
  ConsentState GetConsentState(const std::string& sectionId) const;

  // How a link is opened in the system's web handler; by default the current engine's device.
  std::function<void(const std::string&)> openURL;

  // ---- world side ----
  // The dialog on screen, if any.
  std::optional<OpenDialog> openDialog() const;
  // Flips the switch of section `sectionId` of the open dialog; false (with the reason) when there is no
  // open dialog or no switch of that id.
  bool SetSwitch(const std::string& sectionId, bool on, std::string* error = nullptr);
  // Opens privacy-policy link `index` of the open dialog.
  bool OpenLink(int index, std::string* error = nullptr);
  // Closes the open dialog, recording every switch's position.
  bool PressAccept(std::string* error = nullptr);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

const char* ConsentStateName(ConsentState s);

}  // namespace sdk::consent
