/*
 * Runs a cycle of six rewards. Start restores the stored position, opens a new cycle if the
 * cool-down has passed, and draws the cards still to come. A watch press goes through
 * SimulatedWatch to AdClose, which picks the reward and advances the index; RewardUser then pays
 * it and stores the progress once the bar has filled. currentReward and currentRewardIndex are
 * shared state that outlives the component, and RewardUser relies on the values AdClose left in
 * them.
 */
#include "menu/RewardBox.h"

#include <fmt/format.h>

#include "menu/MainMenuUI.h"
#include "menu/MenuCommon.h"
#include "menu/RewardTime.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/io/Registry.h"
#include "platform/media/Particles.h"
#include "platform/media/Texture.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Ui.h"
#include "state/GameData.h"
#include "state/Keys.h"

using menu::Show;

namespace {

constexpr const char* kLoadingLabel = "LOADING..";
// The simulated watch lasts a uniformly random time in this range, in seconds of scaled game time.
constexpr double kWatchMinSeconds = 0.3;
constexpr double kWatchMaxSeconds = 1.3;
constexpr float kBarSeconds = 1.5f;

// Gives nullptr when the parent is null, when it has no such child, or when the child lacks the
// component, so callers need only one test.
template <class T>
T* ComponentOfChild(eng::Transform* parent, int child) {
  eng::Transform* t = parent ? parent->GetChild(child) : nullptr;
  return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

eng::GameObject* ChildObject(const eng::Ref<eng::Transform>& parent, int child) {
  eng::Transform* t = parent ? parent->GetChild(child) : nullptr;
  return t ? t->gameObject() : nullptr;
}

}  // namespace

void RewardBox::Awake() {
  // A badge or button set in the scene decides its own text reference: whatever child 0 yields
  // replaces the field, even when that is null.
  if (remainingAdsBadge)
    remainingAdsBadgeText = ComponentOfChild<eng::Text>(&remainingAdsBadge->transform(), 0);
  if (watchAdButton) {
    watchAdButtonText = ComponentOfChild<eng::Text>(&watchAdButton->transform(), 0);
    // The scene's label is kept before a watch press can replace it with the loading text; AdClose
    // puts it back.
    if (watchAdButtonText) watchAdButtonDefaultText = watchAdButtonText->text;
  }
}

void RewardBox::Start() {
  // Must come first, because the drawing and text updates below read the index it restores.
  CheckForAvailableRewards();
  DrawRewardsUI();
  UpdateCoinsTextUI();
  UpdateRemainingRewardsTextUI();
  UpdateWatchedADsTextUI();
}

void RewardBox::OpenUI() {
  Show(rewardBoxUICanvas, true);
  Show(mainMenuUIPanel, false);
}

void RewardBox::CloseUI() {
  Show(rewardBoxUICanvas, false);
  Show(mainMenuUIPanel, true);
  if (MainMenuUI::instance) MainMenuUI::instance->scoreUpdate();
}

void RewardBox::OpenNewCycle() {
  Keys::RewardsCompletionDateTime.Set("");
  Keys::CurrentRewardIndex.Set(0);
  currentRewardIndex = 0;
}

void RewardBox::CheckForAvailableRewards() {
  int stored = Keys::CurrentRewardIndex.Get();
  // The index counts rewards taken, so 0 to 6 are valid and 6 means the cycle is complete.
  // Anything else moves to the nearer end: -2 becomes 0 and 9 becomes 6.
  if (stored < 0 || stored > TOTAL_REWARDS) {
    menu::LogOutOfRange("RewardBox", "stored reward index", stored);
    stored = stored < 0 ? 0 : TOTAL_REWARDS;
  }
  currentRewardIndex = stored;

  if (currentRewardIndex == TOTAL_REWARDS) {
    long long now = menu::NowUnixSeconds();
    std::string text = Keys::RewardsCompletionDateTime.Get();
    long long completed = 0;
    if (!menu::ParseRewardDateTime(text, completed)) {
      // Nothing tells how long the box has been closed; opening it loses no reward and cannot keep it
      // closed for ever.
      eng::Debug::LogWarning(fmt::format(
          "RewardBox: completion time \"{}\" cannot be read as a date-time; a new cycle opens", text));
      OpenNewCycle();
      return;
    }
    if (completed > now) {
      // The clock went back (or the text came from another zone): the cool-down counts from now, so it
      // lasts no longer than configured.
      eng::Debug::LogWarning(
          fmt::format("RewardBox: completion time \"{}\" lies in the future; the wait counts from now", text));
      completed = now;
      // Stored as well, so that later starts measure from this moment; otherwise each start would
      // find the future time again and restart the wait.
      Keys::RewardsCompletionDateTime.Set(menu::RewardDateTimeText(now));
    }
    double minutes = static_cast<double>(now - completed) / 60.0;
    eng::Debug::Log(fmt::format("Time Passed Since Last Reward: {}", minutes));
    // With a wait of 90 minutes, 5400 elapsed seconds give 90.0 and open a new cycle, while 5340
    // give 89.0 and log one minute left.
    if (minutes >= waitTimeToActivateRewards) {
      OpenNewCycle();
      return;
    }
    eng::Debug::Log(fmt::format("wait for {} Minutes", waitTimeToActivateRewards - minutes));
  }

  // Replays the marks of rewards already taken. On a complete cycle k reaches 5, which also closes
  // the box for watching.
  for (int k = 0; k < currentRewardIndex; ++k) MarkRewardAsCheked(k);
}

void RewardBox::DrawRewardsUI() {
  if (currentRewardIndex > TOTAL_REWARDS - 1) return;
  // Starts at the current index, since the cards before it have already been hidden by
  // MarkRewardAsCheked.
  for (int k = currentRewardIndex; k < TOTAL_REWARDS; ++k) {
    // The scene fills userRewards and may leave fewer than six entries, so each position is
    // checked before it is read.
    if (static_cast<size_t>(k) >= userRewards.size()) {
      menu::LogOutOfRange("DrawRewardsUI", "reward", k);
      continue;
    }
    const UserReward& reward = userRewards[static_cast<size_t>(k)];
    eng::Transform* card = rewardsParent ? rewardsParent->GetChild(k) : nullptr;
    if (!card) {
      menu::LogOutOfRange("DrawRewardsUI", "reward card", k);
      continue;
    }
    if (auto* icon = ComponentOfChild<eng::Image>(card, 1)) icon->sprite = reward.Icon;
    if (auto* amount = ComponentOfChild<eng::Text>(card, 2)) amount->text = std::to_string(reward.Amount);
  }
}

void RewardBox::MarkRewardAsCheked(int rewardIndex) {
  if (rewardIndex < 0 || rewardIndex >= TOTAL_REWARDS) {
    menu::LogOutOfRange("MarkRewardAsCheked", "reward", rewardIndex);
    return;
  }
  if (eng::GameObject* card = ChildObject(rewardsParent, rewardIndex)) card->SetActive(false);
  if (eng::GameObject* mark = ChildObject(rewardsCheckMarksParent, rewardIndex)) mark->SetActive(true);
  // The fill follows the shared index and not rewardIndex: with three rewards taken, every pass of
  // the replay sets 3/6 = 0.5.
  if (progressBarFill)
    progressBarFill->SetFillAmount(static_cast<float>(currentRewardIndex) / static_cast<float>(TOTAL_REWARDS));
  // Marking the last card ends the cycle: no more watching, no badge, and the closing panel
  // appears.
  if (rewardIndex == TOTAL_REWARDS - 1) {
    menu::SetInteractable(watchAdButton, false);
    Show(remainingAdsBadge, false);
    Show(noMoreRewardsPanel, true);
    currentRewardIndex = TOTAL_REWARDS;
  }
}

void RewardBox::WatchAdButtonClick() {
  if (currentRewardIndex >= TOTAL_REWARDS) {
    eng::Debug::LogWarning("WatchAdButtonClick: every reward of this cycle is taken");
    return;
  }
  isAdWatched = false;
  // Off during the wait, because a second press would start another coroutine and lead to a second
  // reward. RewardUser turns it on again.
  menu::SetInteractable(watchAdButton, false);
  menu::SetText(watchAdButtonText, kLoadingLabel);
  StartCoroutine(SimulatedWatch());
}

eng::Routine RewardBox::SimulatedWatch() {
  float u = eng::Engine::Current().Service<eng::RandomSource>().Value();
  // A random value of 0.5, for example, waits 0.3 + 1.0 * 0.5 = 0.8 seconds.
  co_await eng::WaitSeconds(kWatchMinSeconds + (kWatchMaxSeconds - kWatchMinSeconds) * u);
  isAdWatched = true;
  AdClose();
}

void RewardBox::OnRewardGiven() {
  // A completed advert is a watched one.
  isAdWatched = true;
  AdClose();
}

void RewardBox::AdClose() {
  menu::SetText(watchAdButtonText, watchAdButtonDefaultText);
  // AdClose is also a registered operation and can run without a finished watch; then it only
  // restores the label and the button.
  if (!isAdWatched) {
    menu::SetInteractable(watchAdButton, true);
    return;
  }
  // OnRewardGiven gets here without a button press, so the button is switched off here too, for as
  // long as the bar is moving.
  menu::SetInteractable(watchAdButton, false);
  if (currentRewardIndex < 0 || currentRewardIndex >= TOTAL_REWARDS ||
      static_cast<size_t>(currentRewardIndex) >= userRewards.size()) {
    menu::LogOutOfRange("AdClose", "reward", currentRewardIndex);
    return;
  }
  // The reward is picked before the index moves on. With two taken, entry 2 is granted and the
  // index becomes 3, which is why RewardUser marks card index - 1.
  currentReward = userRewards[static_cast<size_t>(currentRewardIndex)];
  ++currentRewardIndex;
  float to = static_cast<float>(currentRewardIndex) / static_cast<float>(TOTAL_REWARDS);
  // With no bar there is no animation to wait for, so the payout follows at once.
  if (!progressBarFill) {
    RewardUser();
    return;
  }
  eng::DOFillAmount(*progressBarFill, to, kBarSeconds).OnComplete([self = eng::Ref<RewardBox>(this)] {
    if (self) self->RewardUser();
  });
}

void RewardBox::RewardUser() {
  // Enabled before MarkRewardAsCheked runs, because that call must be able to switch the button
  // off again after the sixth reward.
  menu::SetInteractable(watchAdButton, true);
  int amount = currentReward->Amount;
  if (currentReward->RewardType == UserRewardType::Gems) {
    eng::Debug::Log(fmt::format("<color=green>Gems Reward : +{}</color>", amount));
    GameData::SetGems(Keys::SaturatingAdd(GameData::Gems(), amount));
    if (gemssRewardFx) gemssRewardFx->Play();
  } else {
    eng::Debug::Log(fmt::format("<color=orange>Coins Reward : +{}</color>", amount));
    GameData::SetCoins(Keys::SaturatingAdd(GameData::Coins(), amount));
    UpdateCoinsTextUI();
    if (coinsRewardFx) coinsRewardFx->Play();
  }
  UpdateRemainingRewardsTextUI();
  UpdateWatchedADsTextUI();
  MarkRewardAsCheked(currentRewardIndex - 1);
  Keys::CurrentRewardIndex.Set(currentRewardIndex);
  // The sixth reward starts the cool-down that CheckForAvailableRewards measures.
  if (currentRewardIndex == TOTAL_REWARDS)
    Keys::RewardsCompletionDateTime.Set(menu::RewardDateTimeText(menu::NowUnixSeconds()));
}

void RewardBox::UpdateCoinsTextUI() { menu::SetText(coinsText, std::to_string(GameData::Coins())); }

void RewardBox::UpdateRemainingRewardsTextUI() {
  // After two rewards the badge shows 4 and the watched counter shows 2/6.
  menu::SetText(remainingAdsBadgeText, std::to_string(TOTAL_REWARDS - currentRewardIndex));
}

void RewardBox::UpdateWatchedADsTextUI() {
  menu::SetText(watchedAdsText, fmt::format("{}/{}", currentRewardIndex.value(), TOTAL_REWARDS));
}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(RewardBox::UserRewardType) {
  using RB = RewardBox;
  r.Enum<RB::UserRewardType>("UserRewardType", {IO_ENUM_VALUES(RB::UserRewardType, Coins, Gems)});
}

IO_REGISTER(RewardBox::UserReward) {
  using RB = RewardBox;
  r.Struct<RB::UserReward>("UserReward")
      IO_FIELDS(RB::UserReward, RewardType, Icon, Amount);
}

// The two static members are not among the registered fields; the index is restored from Keys
// instead.
IO_REGISTER(RewardBox) {
  using RB = RewardBox;
  r.Component<RB>("RewardBox")
      IO_FIELDS(RB, rewardBoxUICanvas, mainMenuUIPanel, rewardsParent, rewardsCheckMarksParent,
                    noMoreRewardsPanel, progressBarFill, remainingAdsBadge, remainingAdsBadgeText,
                    watchAdButton, watchAdButtonText, watchAdButtonDefaultText, watchedAdsText, coinsText,
                    coinsRewardFx, gemssRewardFx, waitTimeToActivateRewards, userRewards, isAdWatched)
      IO_OPS(RB, OpenUI, CloseUI, WatchAdButtonClick, OnRewardGiven, AdClose, RewardUser, MarkRewardAsCheked,
                 CheckForAvailableRewards, DrawRewardsUI, UpdateCoinsTextUI, UpdateRemainingRewardsTextUI,
                 UpdateWatchedADsTextUI);
}
