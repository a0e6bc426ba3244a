/*
 * Queues consent dialogs first in, first out, and turns the switch positions of an accepted one
 * into stored answers. ShowDialog copies the content and appends it; SetSwitch, OpenLink and
 * PressAccept act on the front entry and fail with a reason when the queue is empty.
 * GetConsentState reads the settings store, not the queue, so a flipped switch counts only after
 * PressAccept.
 */
#include "platform/sdk/consent/Consent.h"

#include <deque>

#include "platform/device/Device.h"
#include "platform/engine/Async.h"
#include "platform/engine/Engine.h"
#include "platform/sdk/Deferred.h"
#include "platform/store/PlayerPrefs.h"

namespace sdk::consent {

namespace {
constexpr const char* kKeyPrefix = "sdk.consent.";
}

const char* ConsentStateName(ConsentState s) {
  switch (s) {
    case ConsentState::Unknown: return "unknown";
    case ConsentState::No: return "no";
    case ConsentState::Yes: return "yes";
  }
  return "?";
}

ConsentDialog& ConsentDialog::AddSectionWithToggle(std::string id, std::string title, std::string text,
                                                   bool initialState) {
  // Keep ids unique within a dialog: SetSwitch flips the first match, while PressAccept writes
  // each switch in order, so the last one decides the stored answer.
  sections.push_back({std::move(id), std::move(title), std::move(text), true, initialState});
  return *this;
}

ConsentDialog& ConsentDialog::AddSection(std::string title, std::string text) {
  sections.push_back({"", std::move(title), std::move(text), false, false});
  return *this;
}

ConsentDialog& ConsentDialog::AddPrivacyPolicy(std::string address) {
  privacyPolicies.push_back(std::move(address));
  return *this;
}

ConsentDialog& ConsentDialog::AddPrivacyPolicies(const std::vector<std::string>& addresses) {
  for (const auto& a : addresses) privacyPolicies.push_back(a);
  return *this;
}

struct Consent::State {
  struct Shown {
    OpenDialog dialog;
    std::shared_ptr<eng::AsyncOperation> op;
    std::function<void()> onClosed;
  };
  std::deque<Shown> queue;  // front is on screen
  int nextId = 1;
  Deferred later;
};

// The engine is captured here, so the default handler keeps using the engine that was current at
// construction, which must outlive it.
Consent::Consent() : state_(std::make_shared<State>()) {
  eng::Engine* engine = &eng::Engine::Current();
  openURL = [engine](const std::string& address) { eng::Device::Of(*engine).OpenURL(address); };
}

Consent::~Consent() = default;

Consent& Consent::Get() { return eng::Engine::Current().EnsureService<Consent>(); }

std::shared_ptr<eng::AsyncOperation> Consent::ShowDialog(const ConsentDialog& dialog, std::function<void()> onClosed) {
  State::Shown shown;
  shown.dialog.id = state_->nextId++;
  shown.dialog.sections = dialog.sections;
  shown.dialog.privacyPolicies = dialog.privacyPolicies;
  // switchOn gets one entry per section, switch or not, so both lists share an index. A default-on
  // switch with a stored No starts off. Answers are read now, when the dialog is queued, not when
  // it reaches the front.
  for (const auto& s : dialog.sections) {
    bool on = false;
    if (s.hasSwitch) {
      ConsentState stored = GetConsentState(s.id);
      on = stored == ConsentState::Unknown ? s.defaultOn : stored == ConsentState::Yes;
    }
    shown.dialog.switchOn.push_back(on);
  }
  shown.op = std::make_shared<eng::AsyncOperation>();
  shown.onClosed = std::move(onClosed);
  // Copied before the push, because moving `shown` leaves its pointer null.
  auto op = shown.op;
  state_->queue.push_back(std::move(shown));
  return op;
}

bool Consent::IsDialogVisible() const { return !state_->queue.empty(); }

ConsentState Consent::GetConsentState(const std::string& sectionId) const {
  std::string key = kKeyPrefix + sectionId;
  if (!eng::PlayerPrefs::HasKey(key)) return ConsentState::Unknown;
  // HasKey has already separated "never answered" from a stored 0; a stored value other than 1
  // reads as No.
  return eng::PlayerPrefs::GetInt(key, 0) == 1 ? ConsentState::Yes : ConsentState::No;
}

std::optional<OpenDialog> Consent::openDialog() const {
  if (state_->queue.empty()) return std::nullopt;
  return state_->queue.front().dialog;
}

bool Consent::SetSwitch(const std::string& sectionId, bool on, std::string* error) {
  if (state_->queue.empty()) {
    if (error) *error = "no consent dialog is open";
    return false;
  }
  OpenDialog& d = state_->queue.front().dialog;
  for (size_t i = 0; i < d.sections.size(); ++i)
    if (d.sections[i].hasSwitch && d.sections[i].id == sectionId) {
      d.switchOn[i] = on;
      return true;
    }
  if (error) *error = "the consent dialog has no switch '" + sectionId + "'";
  return false;
}

bool Consent::OpenLink(int index, std::string* error) {
  if (state_->queue.empty()) {
    if (error) *error = "no consent dialog is open";
    return false;
  }
  const auto& links = state_->queue.front().dialog.privacyPolicies;
  // The negative check must precede the cast, which would turn -1 into a huge index.
  if (index < 0 || index >= static_cast<int>(links.size())) {
    if (error) *error = "the consent dialog has no link " + std::to_string(index);
    return false;
  }
  if (openURL) openURL(links[static_cast<size_t>(index)]);
  return true;
}

bool Consent::PressAccept(std::string* error) {
  if (state_->queue.empty()) {
    if (error) *error = "no consent dialog is open";
    return false;
  }
  // Taken off the queue first, so the next dialog is already in front when the callback runs.
  State::Shown shown = std::move(state_->queue.front());
  state_->queue.pop_front();
  const OpenDialog& d = shown.dialog;
  for (size_t i = 0; i < d.sections.size(); ++i)
    if (d.sections[i].hasSwitch) eng::PlayerPrefs::SetInt(kKeyPrefix + d.sections[i].id, d.switchOn[i] ? 1 : 0);
  // The answers are stored by now, so whoever waits on the operation or runs in onClosed reads the
  // new ones. The lambda owns both, and the operation completes before onClosed runs.
  state_->later.Post([op = shown.op, onClosed = std::move(shown.onClosed)] {
    op->SetProgress(1);
    op->Complete();
    if (onClosed) onClosed();
  });
  return true;
}

}  // namespace sdk::consent
