#pragma once
// The reward box of the main menu: six rewards of coins or gems taken one per watch press, a progress
// bar and counters, and a cool-down after the sixth before the next menu start opens a new cycle. The
// cycle position and the completion time are persistent ("CurrentRewardIndex",
// "RewardsCompletionDateTime", the latter in the text form of menu/RewardTime.h).
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace eng {
class Button;
class Image;
class ParticleSystem;
class Sprite;
class Text;
class Transform;
}  // namespace eng

class RewardBox : public eng::Component {
 public:
  enum class UserRewardType { Coins = 0, Gems = 1 };

  struct UserReward {
    UserRewardType RewardType = UserRewardType::Coins;
    std::shared_ptr<eng::Sprite> Icon;
    int Amount = 0;
  };

  static constexpr int TOTAL_REWARDS = 6;

  RewardBox() : userRewards(TOTAL_REWARDS) {}

  eng::Ref<eng::GameObject> rewardBoxUICanvas;
  eng::Ref<eng::GameObject> mainMenuUIPanel;
  // Child k is the card of reward k: its child 1 the icon image, its child 2 the amount text.
  eng::Ref<eng::Transform> rewardsParent;
  // Child k is the check mark of reward k.
  eng::Ref<eng::Transform> rewardsCheckMarksParent;
  eng::Ref<eng::GameObject> noMoreRewardsPanel;
  eng::Ref<eng::Image> progressBarFill;
  // Child 0 carries the text of the rewards left.
  eng::Ref<eng::GameObject> remainingAdsBadge;
  eng::Ref<eng::Text> remainingAdsBadgeText;
  // Child 0 carries the label.
  eng::Ref<eng::Button> watchAdButton;
  eng::Ref<eng::Text> watchAdButtonText;
  std::string watchAdButtonDefaultText;
  eng::Ref<eng::Text> watchedAdsText;
  eng::Ref<eng::Text> coinsText;
  eng::Ref<eng::ParticleSystem> coinsRewardFx;
  eng::Ref<eng::ParticleSystem> gemssRewardFx;
  // Minutes after the sixth reward before a new cycle opens.
  double waitTimeToActivateRewards = 0;
  // Created with six empty entries; the scene fills them.
  std::vector<UserReward> userRewards;
  bool isAdWatched = false;

  // The reward being granted and the rewards taken in this cycle; they live for the whole run.
  static inline eng::EngineLocal<UserReward> currentReward;
  static inline eng::EngineLocal<int> currentRewardIndex;

  void Awake() override;
  void Start() override;

  void OpenUI();
  void CloseUI();
  void WatchAdButtonClick();
  // Entry for a completed rewarded advert.
  void OnRewardGiven();
  void AdClose();
  void RewardUser();
  void MarkRewardAsCheked(int rewardIndex);
  void CheckForAvailableRewards();
  void DrawRewardsUI();
  void UpdateCoinsTextUI();
  void UpdateRemainingRewardsTextUI();
  void UpdateWatchedADsTextUI();

 private:
  eng::Routine SimulatedWatch();
  // Starts a new cycle: both persistent entries cleared.
  void OpenNewCycle();
};

