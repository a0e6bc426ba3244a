#pragma once
// The controller of the main menu scene: first-start values, the loading screens, mode and level choice,
// sound, links, panels and balance texts, the purchase follow-ups, and the character and pet shops.
//
// Character numbers 0 to 4 (0-2 female, 3-4 male); kinds 0 hair, 1 eye, 2 cloth; shop items from 1
// (item 0 is the free default); pets 0 to 2. Every number that comes from a button, the store or the
// scene's arrays is checked: one out of range changes nothing and logs.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace eng {
class AudioSource;
class Button;
class Canvas;
class Material;
class Renderer;
class Slider;
class Text;
class Texture2D;
}  // namespace eng

class MainMenuUI : public eng::Component {
 public:
  static inline eng::EngineLocal<eng::Ref<MainMenuUI>> instance;

  static constexpr int kCharacters = 5;
  static constexpr int kFemaleCharacters = 3;  // 0, 1, 2
  static constexpr int kKinds = 3;             // 0 hair, 1 eye, 2 cloth
  static constexpr int kPets = 3;
  // The bulk unlocks cover items 1 to this, whatever the arrays hold.
  static constexpr int kBulkUnlockItems = 4;
  // Pet prices in coins and the labels their buy button shows.
  static constexpr int kPetPrices[kPets] = {5000, 10000, 7000};
  static constexpr const char* kPetPriceLabels[kPets] = {"5000", "10000", "7000"};

  // ---- navigation and settings ---------------------------------------------------------------------
  eng::Ref<eng::AudioSource> audioData;
  eng::Ref<eng::AudioSource> audioBG;
  eng::Ref<eng::Text> ScoreText1, ScoreText2, ScoreText3, ScoreText4, ScoreText5, ScoreText6, ScoreText7,
      ScoreText8, ScoreText9;
  eng::Ref<eng::GameObject> MainMenu;
  eng::Ref<eng::GameObject> loadingPanel;
  eng::Ref<eng::Slider> loadingSlider;
  bool StartingLoadingPanelFlag = true;
  float sliderValue = 0;
  eng::Ref<eng::GameObject> DemoLoading;
  eng::Ref<eng::GameObject> ModeSettingPabel;
  eng::Ref<eng::Button> Mode2, Mode3;
  eng::Ref<eng::GameObject> levelPanel1, levelPanel2, levelPanel3;
  // Level buttons and their lock overlays by level number.
  std::vector<eng::Ref<eng::GameObject>> Levels;
  std::vector<eng::Ref<eng::GameObject>> locks;
  eng::Ref<eng::GameObject> levelPurchansPopPanel, settingPurchansPopPanel;
  eng::Ref<eng::Button> UnlockAllLevel1;
  eng::Ref<eng::GameObject> UnlockAllLevel2;
  eng::Ref<eng::Button> UnlockAllCus1;
  eng::Ref<eng::GameObject> UnlockAllCus2;
  eng::Ref<eng::Button> unlockmale, unlockfemale, unlockPet;
  eng::Ref<eng::Button> Adds;
  eng::Ref<eng::GameObject> UnlockEverythingPanel;
  eng::Ref<eng::GameObject> settingPanel, ExitGamePanel, CoinPanel, WinWatchPanel;
  eng::Ref<eng::Canvas> dailyRewardPanel;
  // Link addresses: the store's host for the game's and the developer's pages, the developer's store
  // name, and the privacy-policy page.
  std::string storeHost = "https://play.google.com";
  std::string developerStoreName;
  std::string privacyPolicyURL;

  // ---- character shop ------------------------------------------------------------------------------
  eng::Ref<eng::GameObject> customPlayer, customPlayerMale, customPlayerFemale;
  int currentPlayer = 0;
  int selectedHair = 0, selectedEye = 0, selectedCloth = 0;
  std::vector<eng::Ref<eng::GameObject>> PlayerAry;
  std::vector<eng::Ref<eng::GameObject>> PlayerSelectionsubPanel;
  // Lock markers per character and kind: item n at entry n - 1.
  std::vector<eng::Ref<eng::GameObject>> phair0, phair1, phair2, phair3, phair4;
  std::vector<eng::Ref<eng::GameObject>> peye0, peye1, peye2, peye3, peye4;
  std::vector<eng::Ref<eng::GameObject>> pcloth0, pcloth1, pcloth2, pcloth3, pcloth4;
  // Prices per character and kind: item n at entry n - 1.
  std::vector<int> phairP0, phairP1, phairP2, phairP3, phairP4;
  std::vector<int> peyeP0, peyeP1, peyeP2, peyeP3, peyeP4;
  std::vector<int> pclothP0, pclothP1, pclothP2, pclothP3, pclothP4;
  // Buy and watch-advert buttons: 0 hair, 1 eye, 2 cloth.
  std::vector<eng::Ref<eng::Button>> pbutton;
  std::vector<eng::Ref<eng::Button>> buyAdsBtn;
  // The characters' shared materials as levels use them: 0 hair (colour), 1 eyes, 2 outfit (textures).
  std::vector<std::shared_ptr<eng::Material>> PlayerM0, PlayerM1, PlayerM2, PlayerM3, PlayerM4;
  // Looks by item number (item 0 included).
  std::vector<eng::Color> femaleColor, maleColor;
  std::vector<std::shared_ptr<eng::Texture2D>> player0Eyes, player3Eyes;
  std::vector<std::shared_ptr<eng::Texture2D>> palyer0Cloth, palyer1Cloth, palyer2Cloth, palyer3Cloth,
      palyer4Cloth;

  // ---- pet shop ------------------------------------------------------------------------------------
  int currentPet = 0;
  std::vector<eng::Ref<eng::GameObject>> PetAry;
  std::vector<std::shared_ptr<eng::Material>> PetMAry;
  std::vector<std::shared_ptr<eng::Texture2D>> pet0texture, pet1texture, pet2texture;
  eng::Ref<eng::Button> PetBuyButton;
  eng::Ref<eng::GameObject> customPetSelection, PetchanegColorpanel;

  // ---- lifecycle -----------------------------------------------------------------------------------
  void Awake() override;
  void Start() override;
  void Update() override;

  // ---- navigation and settings ---------------------------------------------------------------------
  void BtnPlay();
  void BtnModeSellection1();
  void BtnModeSellection2();
  void BtnModeSellection3();
  void BtnBackFromLevel();
  void BtnCloseModeSetting();
  void BtnStartLevel(int level);
  void BtnSetting();
  void BtnCloseSettingPanel();
  void VloumeOn();
  void VolumeOff();
  void BtnBackFromManue();
  void BtnDontWanaExit();
  void BtnExitGame();
  void BtnRateUs();
  void BtnMoreGame();
  void BtnPolicy();
  void BtnDailyReward();
  void OpenCoinBuyPack();
  void CloseCoinPackPanel();
  void buyCoinPack(int price);
  void BtnWatchAndwinPanelOpen();
  void BtnCloseWatchAndWinPanel();
  void BtnCloseSettingPurchansePopUp();
  void BtnCloseLevelPurchansePopUp();
  void unlockAllLevels();
  void unlockAddBtn();
  void showUnlockEverthing();
  void scoreUpdate();

  // ---- character shop ------------------------------------------------------------------------------
  void BtnCustomPlayerSelection();
  void btnBackfromCustomplayer1();
  void btnPlayerSelecitonFemale(int PN);
  void btnPlayerSelecitonMale(int PN);
  void btnPlayerSelecitonPet();
  void BtnChosePlayer(int playerNo);
  void btnChangeHairColorTemp(int color);
  void btnChangeEyeColorTemp(int eyeNo);
  void btnChangeClothColorTemp(int clothNo);
  void btnChangeHairColor(int color);
  void btnChangeEye(int eyeNo);
  void btnChangeCloth(int clothNo);
  void BtnBuy(int BId);
  void ByWatch_Ads(int BId);
  // The watch-advert buttons: asks for a rewarded advert whose completion runs ByWatch_Ads(BId).
  void BtnWatchAdsUnlock(int BId);
  void BisableBuyButton();
  void UnlockPlayer();
  void BtnOpenAllFemaleCustomSetting();
  void BtnOpenAllMaleCustomSetting();
  void BtnOpenAllCustomSetting();
  void btnBackfromCustomplayerfemale();
  void btnBackfromCustomplayermale();

  // ---- pet shop ------------------------------------------------------------------------------------
  void BtnClosePetPanel();
  void btnBackfromPetSelection();
  void OpenPetColorPanel();
  void ClosePetColorPanel();
  void BtnChosePet(int PetNo);
  void buyPet();
  void selectPetColor(int colorNo);
  void selectPet(int petNo);
  void buyAllPet();

 private:
  void Click();
  // Opens level buttons 1 to "OpneLevels", at most the last menu level button.
  void OpenLevels();
  void OpenModes();  // modes 2 and 3 by "OpneLevels"; never locks one
  void LeaveCustomScreen(const eng::Ref<eng::GameObject>& screen);
  void SelectMode(int mode);
  eng::Routine ShowMainMenuAfterLoading();
  eng::Routine ShowAfterDemoLoading(eng::Ref<eng::GameObject> show, std::vector<eng::Ref<eng::GameObject>> hide);
  eng::Routine LoadLevelScene();

  // Shop helpers; each checks its numbers and logs what it refuses.
  bool CheckCharacter(int c, const char* operation) const;
  bool CheckKind(int kind, const char* operation) const;
  std::vector<eng::Ref<eng::GameObject>>* LockMarkers(int c, int kind);
  std::vector<int>* Prices(int c, int kind);
  std::vector<std::shared_ptr<eng::Material>>* SharedMaterials(int c);
  std::vector<std::shared_ptr<eng::Texture2D>>* ClothTextures(int c);
  std::vector<eng::Color>& HairColors(int c) { return c < kFemaleCharacters ? femaleColor : maleColor; }
  std::vector<std::shared_ptr<eng::Texture2D>>& EyeTextures(int c) {
    return c < kFemaleCharacters ? player0Eyes : player3Eyes;
  }
  // How many looks of `kind` exist for character c (item numbers 0 to count - 1).
  int LookCount(int c, int kind);
  int& Selected(int kind);
  void BrowseItem(int kind, int n);
  void PreviewItem(int c, int kind, int n);
  void ApplyItem(int kind, int n);
  void ShowItemButtons(int kind, bool show);
  // Marks the remembered item of `kind` owned, paying its price first when `payWithCoins`.
  void UnlockSelected(int kind, bool payWithCoins, const char* operation);
  void OpenAllCustom(int firstCharacter, int lastCharacter);
  void ShowPet(int pet);
  bool CheckPet(int pet, const char* operation) const;
};
