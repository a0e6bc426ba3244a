#pragma once
// The one controller of the gameplay scene. It reads "CurrentLevel", switches on that level root and the
// on-foot or driving controls, and owns what belongs to the level run as a whole: coins, pause, the
// task-done and level-complete panels, next / skip level, the double reward, rating, the loading bar and
// the in-level wardrobe (Wardrobe.cpp). Every change of level reloads the gameplay scene.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace eng {
class AudioSource;
class Text;
class Image;
class Slider;
class Button;
class Texture2D;
class Material;
}  // namespace eng

class LevelHandeler : public eng::Component {
 public:
  static inline eng::EngineLocal<eng::Ref<LevelHandeler>> InstanceLevelH;

  // ---- scene references, in declaration order -------------------------------------------------------
  eng::Ref<eng::GameObject> CompleteLevelPanel;
  eng::Ref<eng::GameObject> nextBtnForLastLevel;
  int score = 0;
  eng::Ref<eng::GameObject> AudioListnerr;
  eng::Ref<eng::GameObject> environemnt;
  eng::Ref<eng::AudioSource> audioBG;
  eng::Ref<eng::AudioSource> audioData;
  eng::Ref<eng::Text> ScoreText;
  eng::Ref<eng::Text> ScoreText2;
  eng::Ref<eng::Text> coinstext;
  eng::Ref<eng::Text> GameplayCoins;
  eng::Ref<eng::Text> priceText;
  eng::Ref<eng::Image> priceImage;
  eng::Ref<eng::Button> selectButton;
  eng::Ref<eng::Button> buyButton;
  std::vector<std::shared_ptr<eng::Texture2D>> palyerCloth;
  std::vector<int> ClothsPrice;
  std::vector<std::shared_ptr<eng::Texture2D>> playerEyes;
  std::vector<int> EyesPrice;
  std::vector<std::shared_ptr<eng::Texture2D>> playerHairs;
  std::vector<int> HairsPrice;
  std::vector<eng::Ref<eng::Button>> clothButtons;
  std::vector<eng::Ref<eng::Button>> eyeButtons;
  std::vector<eng::Ref<eng::Button>> hairButtons;
  std::vector<std::shared_ptr<eng::Material>> PlayerM;
  std::vector<std::shared_ptr<eng::Material>> PlayerMCopy;
  int coins = 0;
  std::vector<eng::Ref<eng::GameObject>> AllLevels;
  // Level numbers that start with the driving camera and controls instead of the on-foot ones.
  std::vector<int> drivingLevels;
  eng::Ref<eng::GameObject> PausePanel;
  eng::Ref<eng::GameObject> LoadingPanel;
  eng::Ref<eng::Slider> loadingSlider;
  eng::Ref<eng::GameObject> LevelCompletePanel;
  eng::Ref<eng::GameObject> LowCoin;
  eng::Ref<eng::GameObject> playerUi;
  eng::Ref<eng::GameObject> VUI;
  eng::Ref<eng::GameObject> playerCam;
  eng::Ref<eng::Transform> PlayerCaeraRotation;
  eng::Ref<eng::Transform> PlayerRotation;
  eng::Ref<eng::GameObject> carUI;
  eng::Ref<eng::GameObject> carCam;
  std::vector<eng::Ref<eng::GameObject>> PlayerAry;
  eng::Ref<eng::Text> rewardIncrease;
  eng::Ref<eng::Text> rewardIncrease1;
  int rewardOnVideo = 0;
  eng::Ref<eng::GameObject> CustomPanel;
  eng::Ref<eng::GameObject> DriveUI;
  eng::Ref<eng::GameObject> DriveCamera;
  std::vector<eng::Ref<eng::GameObject>> Shoes;
  std::vector<eng::Ref<eng::GameObject>> CustomShoes;
  int panelno = 0;
  int CustomCoins = 0;
  eng::Ref<eng::GameObject> housetrigger;
  eng::Ref<eng::GameObject> RateUsPanel;
  std::vector<eng::Ref<eng::GameObject>> Buttons;
  eng::Ref<eng::GameObject> ConfettiParticles;
  eng::Ref<eng::GameObject> Player;
  std::vector<eng::Ref<eng::GameObject>> _Player;
  int indexCloth = 0;
  int indexEye = 0;
  int indexHair = 0;
  eng::Ref<eng::GameObject> PlayerCustomization;
  eng::Ref<eng::GameObject> taskpanel;
  eng::Ref<eng::GameObject> Confetti;
  eng::Ref<eng::GameObject> TaskEnable;
  eng::Ref<eng::GameObject> GamePlayUI;
  eng::Ref<eng::GameObject> ScreenUI;

  // ---- level run -----------------------------------------------------------------------------------
  void Awake() override;
  void Start() override;

  void scoreUpdate();
  void GameplaysCoins();
  void UpdateCoins();
  void AudtoTarget();
  void levelCompleteandAnalytic();
  void onLevelComple();
  void onLevelNext();
  void onDisableTaskcmpl();
  void OnNextTask();
  void BtnDualCoin();
  void BtnPause();
  void BtnResume();
  void BtnRestart();
  void BtnHome();
  void BtnplayLevel();
  void BtnNextLevel();
  // Skip variant; the argument is ignored.
  void BtnNextLevel(int x);
  void onRewardedSkipLevel();
  void del();
  void RateGame(int Star);
  void RateUs();
  // The loading screen, then a reload of the gameplay scene with whatever "CurrentLevel" holds.
  void LoadScene();

  // The level root of "CurrentLevel", or null (and a log line) when the number has no entry.
  eng::GameObject* LevelRoot(int level, const char* operation) const;

  // ---- wardrobe --------------------------------------------------------------------------------------
  void Customization();
  void CustomizationPanel();
  void ChangePlayerCloth(int index);
  void changeEyes(int index);
  void changeHairs(int index);
  void buyCloth();
  void BackCustomization();
  void Backfromcustomization();
  void changeclothcutscene();
  void LoadShoes();
  void BtnClothChange();

  // Progress value of the loading bar (also shown on `loadingSlider`).
  float loadingValue() const { return loadingValue_; }

 private:
  eng::Routine Loading();
  eng::Routine LevelCompleteSequence();
  eng::Routine TaskCompleteSequence();
  void SetBodiesKinematic(bool kinematic);

  // Wardrobe steps shared by the three item kinds.
  struct ItemKind;
  void Browse(const ItemKind& kind, int index);
  void RestoreWardrobe();
  void ShowDrivingControls(bool show);
  void SetCanvasThroughCamera(bool throughCamera);

  float loadingValue_ = 0;
};
