/*
 * Ends a level run and moves the player on. Entering the volume pays the coins, unlocks the next
 * level and starts a timed sequence of confetti, panel and advert. Separately, a countdown ticks
 * on a panel and, on running out, acts for whichever panel is showing: next level or next task.
 * Both parts reach the scene through LevelHandeler::InstanceLevelH, and both run as coroutines on
 * scaled time, so a pause holds them.
 */
#include "level/LevelComplete.h"

#include <fmt/format.h>

#include "level/LevelCommon.h"
#include "level/LevelHandeler.h"
#include "level/SetPieces.h"
#include "platform/engine/Physics.h"
#include "platform/io/Registry.h"
#include "platform/ui/Ui.h"
#include "services/LabAnalytics.h"
#include "state/Keys.h"

namespace {
constexpr int kCoinsPerLevel = 200;
// The countdown's first display and its ticks, in seconds of scaled game time.
constexpr double kCountdownFirstShow = 0.01;
constexpr double kCountdownTick = 1.5;
}  // namespace

// ---- completion volume ------------------------------------------------------------------------------------

void LevelComplete::OnTriggerEnter(eng::Collider& other) {
  if (!other.gameObject()->CompareTag("Player")) return;
  LevelHandeler* controller = LevelHandeler::InstanceLevelH.get();
  if (!controller) {
    eng::Debug::LogError("LevelComplete: no level controller in the scene; the level is not completed");
    return;
  }
  // Restarts the total of video rewards, so the amounts that BtnDualCoin shows count from this
  // completion.
  controller->rewardOnVideo = 0;
  if (controller->Player)
    if (auto* body = controller->Player->GetComponent<eng::Rigidbody>()) body->isKinematic = true;
  if (Keys::CurrentLevel.Get() == Keys::LastLevel) {
    level::SetActive(playButtonOnLastLevel, true);
    level::SetActive(nextBtnForLastLevel, true);
  }
  if (HasEndingTimeline) level::SetActive(EndingTimeLine, true);
  level::SetActive(LastTaskPathAssets, false);
  currentLevel = Keys::CurrentLevel.Get();
  // Unlocks only when the level just finished is the newest open one: with 5 open, finishing 5
  // opens 6, while replaying 3 leaves 5.
  if (Keys::OpneLevels.Get() == currentLevel) Keys::OpneLevels.Add(1);
  Keys::Score.Add(kCoinsPerLevel);
  // The label reads the saved score, so this has to follow the addition.
  controller->scoreUpdate();
  StartCoroutine(PanelSequence());
}

eng::Routine LevelComplete::PanelSequence() {
  eng::Ref<LevelHandeler> controller = LevelHandeler::InstanceLevelH;
  if (controller && currentLevel >= 0 && static_cast<size_t>(currentLevel) == controller->AllLevels.size())
    level::SetActive(controller->nextBtnForLastLevel, false);
  // With a delay of 3, the confetti starts at 3 seconds, the panel opens at 5 and the advert is
  // requested at 6.
  co_await eng::WaitSeconds(delay);
  (void)Keys::RateUs.Get();  // read, as the panel step always did; no rate-us prompt follows from it
  if (trumptplay* trumpet = trumptplay::instanceTrump.get()) {
    level::SetActive(trumpet->mobileui, false);
    level::SetActive(trumpet->screenui, false);
  }
  if (controller) level::SetActive(controller->ConfettiParticles, true);
  co_await eng::WaitSeconds(level::kConfettiSeconds);
  if (controller) level::SetActive(controller->ConfettiParticles, false);
  level::SetActive(CompleteLevelPanel, true);
  co_await eng::WaitSeconds(level::kPanelToAdvertSeconds);
  level::ShowInterstitial();
  level::LogAnalyticsEvent(AnalyticsEvent::LevelComplete(Keys::CurrentLevel.Get()));
}

// ---- countdown --------------------------------------------------------------------------------------------

void CountDouwn::Start() { StartCoroutine(Countdown()); }

void CountDouwn::ShowTimer() {
  if (countdownText) countdownText->text = fmt::format("{:.2f}", static_cast<double>(timer));
}

// With a duration of 5 the label shows 5.00 almost at once, then drops by one every 1.5 seconds.
// It reaches 0.00 after about 7.5 seconds, and the run-out action follows one tick later, at about
// 9.
eng::Routine CountDouwn::Countdown() {
  timer = countdownDuration;
  co_await eng::WaitSeconds(kCountdownFirstShow);
  ShowTimer();
  for (;;) {
    co_await eng::WaitSeconds(kCountdownTick);
    // Tested after the wait, so a run-out triggered from elsewhere ends the loop before it can act
    // a second time.
    if (LoadNextLevel) co_return;
    timer -= 1;
    if (timer < 0) {
      timer = 0;
      LoadNextLVL();
    }
    ShowTimer();
  }
}

void CountDouwn::LoadNextLVL() {
  LoadNextLevel = true;
  level::SetActive(Timer, false);
  // LevelComplete here is this component's panel field, not the class of that name. The hierarchy
  // test means a panel under an inactive parent does not count as showing.
  if (level::IsActiveInHierarchy(LevelComplete)) {
    if (LevelHandeler::InstanceLevelH) LevelHandeler::InstanceLevelH->BtnNextLevel();
  }
  if (level::IsActiveInHierarchy(TaskComplete)) OnNextTask();
  eng::Debug::Log("Countdown ran out");
}

void CountDouwn::OnNextTask() {
  if (LevelHandeler* controller = LevelHandeler::InstanceLevelH.get()) {
    level::ScaleNow(controller->GamePlayUI, 1);
    level::ScaleNow(controller->ScreenUI, 1);
    level::SetActive(controller->TaskEnable, false);
  }
  level::SetActive(TaskComplete, false);
}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(LevelComplete) {
  using C = LevelComplete;
  r.Component<C>("LevelComplete")
      IO_FIELDS(C, LastTaskDescription, playButtonOnLastLevel, nextBtnForLastLevel, CompleteLevelPanel,
                   delay, HasEndingTimeline, EndingTimeLine, LastTaskPathAssets, RateUsPanel, currentLevel);
}

IO_REGISTER(CountDouwn) {
  r.Component<CountDouwn>("CountDouwn")
      IO_FIELDS(CountDouwn, countdownDuration, timer, countdownText, Timer, LoadNextLevel, LevelComplete,
                            TaskComplete)
      IO_OPS(CountDouwn, LoadNextLVL, OnNextTask);
}
