/*
 * Runs the gameplay scene from start to reload. Start switches on the root of the saved level and
 * the matching controls; the button handlers then pause, pay coins or change the saved level
 * number. Changing level does not swap roots in place: the handlers write Keys::CurrentLevel, and
 * LoadScene fills a bar and reloads the scene, whose Start reads the number again. Waits and the
 * bar use scaled time, so the time scale must be above 0 for any of these sequences to advance.
 */
#include "level/LevelHandeler.h"

#include <algorithm>

#include <fmt/format.h>

#include "ads/AdsManager.h"
#include "level/LevelCommon.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Time.h"
#include "platform/io/Registry.h"
#include "platform/media/Audio.h"
#include "platform/media/Renderer.h"
#include "platform/ui/Ui.h"
#include "services/LabAnalytics.h"
#include "services/StorePage.h"
#include "state/GameData.h"
#include "state/Keys.h"
#include "state/SceneLoader.h"
#include "state/Scenes.h"

namespace {

constexpr int kCoinsPerSkip = 200;
constexpr int kCoinsPerRewardedVideo = 200;
// The loading bar fills by this much per second of scaled game time, then stays full for this many
// seconds of scaled game time before the gameplay scene reloads.
constexpr float kLoadingFillRate = 0.3f;
constexpr double kLoadingHoldSeconds = 3.0;
// Slots 0 to 3 of _Player are the bodies that get frozen and released.
constexpr int kFrozenBodies = 4;

// Both ends are included, so the draw can return the level that was just played.
int RandomStoryLevel() { return level::RandomInt(0, Keys::LastStoryLevel); }

void ShowNumber(const eng::Ref<eng::Text>& label, int value) {
  if (label) label->text = std::to_string(value);
}

}  // namespace

// ---- creation and start ---------------------------------------------------------------------------------

void LevelHandeler::Awake() {
  // Claims the instance only when it is empty, which lets other components find a controller
  // early; Start later claims it without a test.
  if (!InstanceLevelH) InstanceLevelH = this;
  int balance = GameData::Coins();
  ShowNumber(coinstext, balance);
  coins = balance;
  level::SetActive(environemnt, true);
  if (priceImage) priceImage->gameObject()->SetActive(false);
  if (buyButton) buyButton->gameObject()->SetActive(false);
  RestoreWardrobe();
}

void LevelHandeler::Start() {
  // The previous run may have been left from the pause menu with the scale at 0, which would hold
  // every wait and the loading bar.
  eng::Time::SetTimeScale(1);
  if (housetrigger) {
    if (auto* loader = housetrigger->GetComponent<SceneLoader>()) loader->LoadScene();
    else eng::Debug::LogWarning("housetrigger has no SceneLoader");
  }
  InstanceLevelH = this;
  scoreUpdate();
  float volume = Keys::Volume.Get();
  // A volume of 0 switches this object off as well as setting both audio sources to 0 further
  // down.
  level::SetActive(AudioListnerr, volume != 0);
  // Without a saved level no root is switched on here, yet the choice of controls below still uses
  // the value that Get returns.
  if (Keys::CurrentLevel.Has()) {
    if (eng::GameObject* root = LevelRoot(Keys::CurrentLevel.Get(), "level start")) root->SetActive(true);
  }
  int current = Keys::CurrentLevel.Get();
  if (std::ranges::find(drivingLevels, current) != drivingLevels.end()) {
    level::SetActive(carCam, true);
    level::SetActive(carUI, true);
  } else {
    level::SetActive(playerUi, true);
    level::SetActive(playerCam, true);
  }
  if (audioBG) audioBG->volume = volume;
  if (audioData) audioData->volume = volume;
  eng::Debug::Log(fmt::format("Coins: {}", Keys::Score.Get()));
  eng::Debug::Log(fmt::format("OpneLevels: {}", Keys::OpneLevels.Get()));
  eng::Debug::Log(fmt::format("CurrentLevel: {}", current));
}

// Only a number out of range is logged. An unset entry inside the range comes back as null without
// a message, so callers test the result in both cases.
eng::GameObject* LevelHandeler::LevelRoot(int levelNumber, const char* operation) const {
  if (levelNumber >= 0 && static_cast<size_t>(levelNumber) < AllLevels.size()) return AllLevels[levelNumber].get();
  eng::Debug::LogError(fmt::format("{}: level {} has no level root ({} roots); no level root is used",
                                   operation, levelNumber, AllLevels.size()));
  return nullptr;
}

// ---- coins and small scene operations ---------------------------------------------------------------------

void LevelHandeler::scoreUpdate() { ShowNumber(ScoreText, Keys::Score.Get()); }

void LevelHandeler::GameplaysCoins() { scoreUpdate(); }

// Shows the same saved score as scoreUpdate, but on the wardrobe-side label that Awake fills from
// GameData::Coins.
void LevelHandeler::UpdateCoins() { ShowNumber(coinstext, Keys::Score.Get()); }

void LevelHandeler::AudtoTarget() {
  if (PlayerCaeraRotation && PlayerRotation) PlayerCaeraRotation->SetRotation(PlayerRotation->rotation());
}

// Goes through all four slots even if some are missing. With three entries, slot 3 logs an error
// and the other three are still changed; an unset entry or one without a rigid body is passed over
// silently.
void LevelHandeler::SetBodiesKinematic(bool kinematic) {
  for (int i = 0; i < kFrozenBodies; ++i) {
    eng::GameObject* body = level::ObjectAt(_Player, i, "_Player");
    if (!body) continue;
    if (auto* rb = body->GetComponent<eng::Rigidbody>()) rb->isKinematic = kinematic;
  }
}

void LevelHandeler::onLevelComple() { SetBodiesKinematic(true); }

void LevelHandeler::onLevelNext() { SetBodiesKinematic(false); }

void LevelHandeler::del() {}

// ---- completion and task-done panels --------------------------------------------------------------------

void LevelHandeler::levelCompleteandAnalytic() { StartCoroutine(LevelCompleteSequence()); }

// Shows the panel after 2 seconds and requests the advert at once, without the extra second that
// the task-done sequence waits. It pays no coins and unlocks nothing.
eng::Routine LevelHandeler::LevelCompleteSequence() {
  level::SetActive(ConfettiParticles, true);
  co_await eng::WaitSeconds(level::kConfettiSeconds);
  level::SetActive(ConfettiParticles, false);
  level::SetActive(LevelCompletePanel, true);
  level::ShowInterstitial();
  level::LogAnalyticsEvent(AnalyticsEvent::LevelComplete(Keys::CurrentLevel.Get()));
}

void LevelHandeler::onDisableTaskcmpl() { StartCoroutine(TaskCompleteSequence()); }

eng::Routine LevelHandeler::TaskCompleteSequence() {
  // The task-done marker has shown the confetti already.
  co_await eng::WaitSeconds(level::kConfettiSeconds);
  level::SetActive(Confetti, false);
  level::SetActive(taskpanel, true);
  // The controls are scaled to 0, not deactivated, so their objects stay active behind the panel.
  // OnNextTask scales them back to 1, and the two methods must keep handling the same pair.
  level::ScaleNow(GamePlayUI, 0);
  level::ScaleNow(ScreenUI, 0);
  co_await eng::WaitSeconds(level::kPanelToAdvertSeconds);
  level::ShowInterstitial();
}

void LevelHandeler::OnNextTask() {
  level::ScaleNow(GamePlayUI, 1);
  level::ScaleNow(ScreenUI, 1);
  level::SetActive(taskpanel, false);
  level::SetActive(TaskEnable, false);
}

// ---- double reward ---------------------------------------------------------------------------------------

void LevelHandeler::BtnDualCoin() {
  AdsManager* ads = AdsManager::Instance();
  if (!ads) {
    eng::Debug::LogWarning("BtnDualCoin: no AdsManager loaded");
    return;
  }
  // The callback can run after this controller is gone. A captured reference can be tested for
  // that, where a raw this would dangle.
  eng::Ref<LevelHandeler> self(this);
  ads->ShowRewardedAds([self] {
    // The coins belong to the player even if the level was left while the advert ran.
    if (self) self->rewardOnVideo = Keys::SaturatingAdd(self->rewardOnVideo, kCoinsPerRewardedVideo);
    Keys::Score.Add(kCoinsPerRewardedVideo);
    if (!self) return;
    self->scoreUpdate();
    // The labels show what videos have earned since the last reset, not the balance: after two
    // adverts they read 400.
    ShowNumber(self->rewardIncrease, self->rewardOnVideo);
    ShowNumber(self->rewardIncrease1, self->rewardOnVideo);
  });
}

// ---- pause menu ------------------------------------------------------------------------------------------

void LevelHandeler::BtnPause() {
  level::Vibrate();
  level::PlayClick(audioData);
  level::SetActive(PausePanel, true);
  // Stops scaled time, and with it the confetti, panel and loading waits, until BtnResume or
  // BtnRestart sets the scale back to 1.
  eng::Time::SetTimeScale(0);
  level::ShowInterstitial();
}

void LevelHandeler::BtnResume() {
  level::Vibrate();
  level::PlayClick(audioData);
  eng::Time::SetTimeScale(1);
  level::SetActive(PausePanel, false);
}

void LevelHandeler::BtnRestart() {
  level::Vibrate();
  eng::Time::SetTimeScale(1);
  level::PlayClick(audioData);
  // Reloads directly, without the loading bar. CurrentLevel is untouched, so the same level starts
  // again.
  eng::SceneManager::LoadScene(Scenes::Gameplay);
}

void LevelHandeler::BtnHome() {
  level::Vibrate();
  level::PlayClick(audioData);
  eng::SceneManager::LoadScene(Scenes::MainMenu);
}

// ---- changing level --------------------------------------------------------------------------------------

void LevelHandeler::BtnplayLevel() {
  level::PlayClick(audioData);
  // Replaces whatever level was saved; the reload then starts level 2.
  Keys::CurrentLevel.Set(2);
  LoadScene();
}

void LevelHandeler::BtnNextLevel() {
  level::Vibrate();
  int current = Keys::CurrentLevel.Get();
  if (current <= Keys::LastStoryLevel) {
    level::PlayClick(audioData);
    // A missing root is logged by LevelRoot but does not stop the change of level.
    if (eng::GameObject* root = LevelRoot(current, "next level")) root->SetActive(false);
    Keys::OpneLevels.Add(1);
    Keys::CurrentLevel.Add(1);
  }
  // Past the last story level the next level is any story level.
  if (Keys::CurrentLevel.Get() > Keys::LastStoryLevel) Keys::CurrentLevel.Set(RandomStoryLevel());
  // The loading bar grows by scaled frame time, so at a scale of 0 it would never fill and the
  // reload would not come.
  eng::Time::SetTimeScale(1);
  LoadScene();
}

void LevelHandeler::BtnNextLevel(int /*x*/) {
  level::Vibrate();
  level::PlayClick(audioData);
  int current = Keys::CurrentLevel.Get();
  if (eng::GameObject* root = LevelRoot(current, "skip to next level")) root->SetActive(false);
  Keys::OpneLevels.Add(1);
  Keys::CurrentLevel.Add(1);
  // The skip goes on from the last story level to the last level, and from there to any story level.
  if (Keys::CurrentLevel.Get() > Keys::LastLevel) Keys::CurrentLevel.Set(RandomStoryLevel());
  LoadScene();
  eng::Time::SetTimeScale(1);
}

void LevelHandeler::onRewardedSkipLevel() {
  level::ShowInterstitial();
  level::Vibrate();
  if (Keys::OpneLevels.Get() == Keys::CurrentLevel.Get()) Keys::OpneLevels.Add(1);
  Keys::Score.Add(kCoinsPerSkip);
  if (InstanceLevelH) InstanceLevelH->scoreUpdate();
  // The argument's value is unused, but passing one selects the overload that wraps after
  // LastLevel instead of after LastStoryLevel.
  BtnNextLevel(0);
  level::LogAnalyticsEvent(AnalyticsEvent::SkipLevel(Keys::CurrentLevel.Get()));
}

void LevelHandeler::LoadScene() { StartCoroutine(Loading()); }

// At normal speed the bar needs about 3.3 seconds to pass 1, and the hold adds 3, so the reload
// comes after roughly 6.3 seconds. With frames of 0.02 seconds each step adds 0.006, and the 167th
// takes the value to 1.002; the value can thus end slightly above 1.
eng::Routine LevelHandeler::Loading() {
  level::SetActive(LevelCompletePanel, false);
  level::SetActive(LoadingPanel, true);
  loadingValue_ = 0;
  // The bar fills first; the value is tested from the second frame on, before each addition.
  do {
    loadingValue_ += kLoadingFillRate * eng::Time::deltaTime();
    if (loadingSlider) loadingSlider->SetValue(loadingValue_);
    co_await eng::NextFrame();
  } while (loadingValue_ <= 1);
  co_await eng::WaitSeconds(kLoadingHoldSeconds);
  eng::SceneManager::LoadScene(Scenes::Gameplay);
}

// ---- rating ----------------------------------------------------------------------------------------------

void LevelHandeler::RateGame(int Star) {
  // Must come before the casts to size_t, which would turn a negative star into a huge index.
  if (Star < 0) return;
  if (static_cast<size_t>(Star) >= Buttons.size())
    eng::Debug::LogError(fmt::format("RateGame: star {} has no entry ({} stars)", Star, Buttons.size()));
  // Star counts from 0 and is included: 2 whitens entries 0, 1 and 2. A star past the end logs the
  // error and still whitens every set entry that has an image. Entries above Star keep their
  // colour, so a lower rating chosen later does not undo a higher one.
  for (size_t i = 0; i <= static_cast<size_t>(Star) && i < Buttons.size(); ++i) {
    if (!Buttons[i]) continue;
    if (auto* image = Buttons[i]->GetComponent<eng::Image>()) image->color = eng::Color::white();
  }
}

void LevelHandeler::RateUs() {
  // Saved before the store page is requested, so the mark does not depend on the page opening.
  Keys::RateUs.Set(1);
  level::PlayClick(audioData);
  eng::Application::OpenURL(StorePageAddress(kStoreHost, eng::Application::identifier()));
}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(LevelHandeler) {
  using L = LevelHandeler;
  // BtnNextLevel has two overloads, so its member pointer is ambiguous on its own; the casts pick
  // one each, and both are registered under the same name.
  r.Component<L>("LevelHandeler")
      IO_FIELDS(L, CompleteLevelPanel, nextBtnForLastLevel, score, AudioListnerr, environemnt, audioBG,
                   audioData, ScoreText, ScoreText2, coinstext, GameplayCoins, priceText, priceImage,
                   selectButton, buyButton, palyerCloth, ClothsPrice, playerEyes, EyesPrice, playerHairs,
                   HairsPrice, clothButtons, eyeButtons, hairButtons, PlayerM, PlayerMCopy, coins, AllLevels,
                   drivingLevels, PausePanel, LoadingPanel, loadingSlider, LevelCompletePanel, LowCoin,
                   playerUi, VUI, playerCam, PlayerCaeraRotation, PlayerRotation, carUI, carCam, PlayerAry,
                   rewardIncrease, rewardIncrease1, rewardOnVideo, CustomPanel, DriveUI, DriveCamera, Shoes,
                   CustomShoes, panelno, CustomCoins, housetrigger, RateUsPanel, Buttons, ConfettiParticles,
                   Player, _Player, indexCloth, indexEye, indexHair, PlayerCustomization, taskpanel,
                   Confetti, TaskEnable, GamePlayUI, ScreenUI)
      IO_OPS(L, scoreUpdate, GameplaysCoins, UpdateCoins, AudtoTarget, levelCompleteandAnalytic,
                onLevelComple, onLevelNext, onDisableTaskcmpl, OnNextTask, BtnDualCoin, BtnPause, BtnResume,
                BtnRestart, BtnHome, BtnplayLevel)
      .Op("BtnNextLevel", static_cast<void (L::*)()>(&L::BtnNextLevel))
      .Op("BtnNextLevel", static_cast<void (L::*)(int)>(&L::BtnNextLevel))
      IO_OPS(L, onRewardedSkipLevel, del, RateGame, RateUs, LoadScene, Customization, CustomizationPanel,
                ChangePlayerCloth, changeEyes, changeHairs, buyCloth, BackCustomization,
                Backfromcustomization, changeclothcutscene, LoadShoes, BtnClothChange);
}
