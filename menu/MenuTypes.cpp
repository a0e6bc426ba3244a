#include "menu/MenuTypes.h"

#include "menu/MainMenuUI.h"
#include "menu/PurchaseHandlers.h"
#include "menu/RewardBox.h"
#include "platform/engine/Transform.h"
#include "platform/io/Registry.h"
#include "platform/media/Audio.h"
#include "platform/media/Particles.h"
#include "platform/media/Renderer.h"
#include "platform/media/Texture.h"
#include "platform/ui/Ui.h"

namespace {

void RegisterMainMenuUI(io::Registry& r) {
  auto m = r.Component<MainMenuUI>("MainMenuUI");
  m IO_FIELDS(MainMenuUI, audioData);
  m IO_FIELDS(MainMenuUI, audioBG);
  m IO_FIELDS(MainMenuUI, ScoreText1);
  m IO_FIELDS(MainMenuUI, ScoreText2);
  m IO_FIELDS(MainMenuUI, ScoreText3);
  m IO_FIELDS(MainMenuUI, ScoreText4);
  m IO_FIELDS(MainMenuUI, ScoreText5);
  m IO_FIELDS(MainMenuUI, ScoreText6);
  m IO_FIELDS(MainMenuUI, ScoreText7);
  m IO_FIELDS(MainMenuUI, ScoreText8);
  m IO_FIELDS(MainMenuUI, ScoreText9);
  m IO_FIELDS(MainMenuUI, MainMenu);
  m IO_FIELDS(MainMenuUI, loadingPanel);
  m IO_FIELDS(MainMenuUI, loadingSlider);
  m IO_FIELDS(MainMenuUI, StartingLoadingPanelFlag);
  m IO_FIELDS(MainMenuUI, sliderValue);
  m IO_FIELDS(MainMenuUI, DemoLoading);
  m IO_FIELDS(MainMenuUI, ModeSettingPabel);
  m IO_FIELDS(MainMenuUI, Mode2);
  m IO_FIELDS(MainMenuUI, Mode3);
  m IO_FIELDS(MainMenuUI, levelPanel1);
  m IO_FIELDS(MainMenuUI, levelPanel2);
  m IO_FIELDS(MainMenuUI, levelPanel3);
  m IO_FIELDS(MainMenuUI, Levels);
  m IO_FIELDS(MainMenuUI, locks);
  m IO_FIELDS(MainMenuUI, levelPurchansPopPanel);
  m IO_FIELDS(MainMenuUI, settingPurchansPopPanel);
  m IO_FIELDS(MainMenuUI, UnlockAllLevel1);
  m IO_FIELDS(MainMenuUI, UnlockAllLevel2);
  m IO_FIELDS(MainMenuUI, UnlockAllCus1);
  m IO_FIELDS(MainMenuUI, UnlockAllCus2);
  m IO_FIELDS(MainMenuUI, unlockmale);
  m IO_FIELDS(MainMenuUI, unlockfemale);
  m IO_FIELDS(MainMenuUI, unlockPet);
  m IO_FIELDS(MainMenuUI, Adds);
  m IO_FIELDS(MainMenuUI, UnlockEverythingPanel);
  m IO_FIELDS(MainMenuUI, settingPanel);
  m IO_FIELDS(MainMenuUI, ExitGamePanel);
  m IO_FIELDS(MainMenuUI, CoinPanel);
  m IO_FIELDS(MainMenuUI, WinWatchPanel);
  m IO_FIELDS(MainMenuUI, dailyRewardPanel);
  m IO_FIELDS(MainMenuUI, storeHost);
  m IO_FIELDS(MainMenuUI, developerStoreName);
  m IO_FIELDS(MainMenuUI, privacyPolicyURL);
  m IO_FIELDS(MainMenuUI, customPlayer);
  m IO_FIELDS(MainMenuUI, customPlayerMale);
  m IO_FIELDS(MainMenuUI, customPlayerFemale);
  m IO_FIELDS(MainMenuUI, currentPlayer);
  m IO_FIELDS(MainMenuUI, selectedHair);
  m IO_FIELDS(MainMenuUI, selectedEye);
  m IO_FIELDS(MainMenuUI, selectedCloth);
  m IO_FIELDS(MainMenuUI, PlayerAry);
  m IO_FIELDS(MainMenuUI, PlayerSelectionsubPanel);
  m IO_FIELDS(MainMenuUI, phair0);
  m IO_FIELDS(MainMenuUI, phair1);
  m IO_FIELDS(MainMenuUI, phair2);
  m IO_FIELDS(MainMenuUI, phair3);
  m IO_FIELDS(MainMenuUI, phair4);
  m IO_FIELDS(MainMenuUI, peye0);
  m IO_FIELDS(MainMenuUI, peye1);
  m IO_FIELDS(MainMenuUI, peye2);
  m IO_FIELDS(MainMenuUI, peye3);
  m IO_FIELDS(MainMenuUI, peye4);
  m IO_FIELDS(MainMenuUI, pcloth0);
  m IO_FIELDS(MainMenuUI, pcloth1);
  m IO_FIELDS(MainMenuUI, pcloth2);
  m IO_FIELDS(MainMenuUI, pcloth3);
  m IO_FIELDS(MainMenuUI, pcloth4);
  m IO_FIELDS(MainMenuUI, phairP0);
  m IO_FIELDS(MainMenuUI, phairP1);
  m IO_FIELDS(MainMenuUI, phairP2);
  m IO_FIELDS(MainMenuUI, phairP3);
  m IO_FIELDS(MainMenuUI, phairP4);
  m IO_FIELDS(MainMenuUI, peyeP0);
  m IO_FIELDS(MainMenuUI, peyeP1);
  m IO_FIELDS(MainMenuUI, peyeP2);
  m IO_FIELDS(MainMenuUI, peyeP3);
  m IO_FIELDS(MainMenuUI, peyeP4);
  m IO_FIELDS(MainMenuUI, pclothP0);
  m IO_FIELDS(MainMenuUI, pclothP1);
  m IO_FIELDS(MainMenuUI, pclothP2);
  m IO_FIELDS(MainMenuUI, pclothP3);
  m IO_FIELDS(MainMenuUI, pclothP4);
  m IO_FIELDS(MainMenuUI, pbutton);
  m IO_FIELDS(MainMenuUI, buyAdsBtn);
  m IO_FIELDS(MainMenuUI, PlayerM0);
  m IO_FIELDS(MainMenuUI, PlayerM1);
  m IO_FIELDS(MainMenuUI, PlayerM2);
  m IO_FIELDS(MainMenuUI, PlayerM3);
  m IO_FIELDS(MainMenuUI, PlayerM4);
  m IO_FIELDS(MainMenuUI, femaleColor);
  m IO_FIELDS(MainMenuUI, maleColor);
  m IO_FIELDS(MainMenuUI, player0Eyes);
  m IO_FIELDS(MainMenuUI, player3Eyes);
  m IO_FIELDS(MainMenuUI, palyer0Cloth);
  m IO_FIELDS(MainMenuUI, palyer1Cloth);
  m IO_FIELDS(MainMenuUI, palyer2Cloth);
  m IO_FIELDS(MainMenuUI, palyer3Cloth);
  m IO_FIELDS(MainMenuUI, palyer4Cloth);
  m IO_FIELDS(MainMenuUI, currentPet);
  m IO_FIELDS(MainMenuUI, PetAry);
  m IO_FIELDS(MainMenuUI, PetMAry);
  m IO_FIELDS(MainMenuUI, pet0texture);
  m IO_FIELDS(MainMenuUI, pet1texture);
  m IO_FIELDS(MainMenuUI, pet2texture);
  m IO_FIELDS(MainMenuUI, PetBuyButton);
  m IO_FIELDS(MainMenuUI, customPetSelection);
  m IO_FIELDS(MainMenuUI, PetchanegColorpanel);
  m IO_OPS(MainMenuUI, BtnPlay);
  m IO_OPS(MainMenuUI, BtnModeSellection1);
  m IO_OPS(MainMenuUI, BtnModeSellection2);
  m IO_OPS(MainMenuUI, BtnModeSellection3);
  m IO_OPS(MainMenuUI, BtnBackFromLevel);
  m IO_OPS(MainMenuUI, BtnCloseModeSetting);
  m IO_OPS(MainMenuUI, BtnSetting);
  m IO_OPS(MainMenuUI, BtnCloseSettingPanel);
  m IO_OPS(MainMenuUI, VloumeOn);
  m IO_OPS(MainMenuUI, VolumeOff);
  m IO_OPS(MainMenuUI, BtnBackFromManue);
  m IO_OPS(MainMenuUI, BtnDontWanaExit);
  m IO_OPS(MainMenuUI, BtnExitGame);
  m IO_OPS(MainMenuUI, BtnRateUs);
  m IO_OPS(MainMenuUI, BtnMoreGame);
  m IO_OPS(MainMenuUI, BtnPolicy);
  m IO_OPS(MainMenuUI, BtnDailyReward);
  m IO_OPS(MainMenuUI, OpenCoinBuyPack);
  m IO_OPS(MainMenuUI, CloseCoinPackPanel);
  m IO_OPS(MainMenuUI, BtnWatchAndwinPanelOpen);
  m IO_OPS(MainMenuUI, BtnCloseWatchAndWinPanel);
  m IO_OPS(MainMenuUI, BtnCloseSettingPurchansePopUp);
  m IO_OPS(MainMenuUI, BtnCloseLevelPurchansePopUp);
  m IO_OPS(MainMenuUI, unlockAllLevels);
  m IO_OPS(MainMenuUI, unlockAddBtn);
  m IO_OPS(MainMenuUI, showUnlockEverthing);
  m IO_OPS(MainMenuUI, scoreUpdate);
  m IO_OPS(MainMenuUI, BtnCustomPlayerSelection);
  m IO_OPS(MainMenuUI, btnBackfromCustomplayer1);
  m IO_OPS(MainMenuUI, btnPlayerSelecitonPet);
  m IO_OPS(MainMenuUI, BisableBuyButton);
  m IO_OPS(MainMenuUI, UnlockPlayer);
  m IO_OPS(MainMenuUI, BtnOpenAllFemaleCustomSetting);
  m IO_OPS(MainMenuUI, BtnOpenAllMaleCustomSetting);
  m IO_OPS(MainMenuUI, BtnOpenAllCustomSetting);
  m IO_OPS(MainMenuUI, btnBackfromCustomplayerfemale);
  m IO_OPS(MainMenuUI, btnBackfromCustomplayermale);
  m IO_OPS(MainMenuUI, BtnClosePetPanel);
  m IO_OPS(MainMenuUI, btnBackfromPetSelection);
  m IO_OPS(MainMenuUI, OpenPetColorPanel);
  m IO_OPS(MainMenuUI, ClosePetColorPanel);
  m IO_OPS(MainMenuUI, buyPet);
  m IO_OPS(MainMenuUI, buyAllPet);
  m IO_OPS(MainMenuUI, BtnStartLevel);
  m IO_OPS(MainMenuUI, buyCoinPack);
  m IO_OPS(MainMenuUI, btnPlayerSelecitonFemale);
  m IO_OPS(MainMenuUI, btnPlayerSelecitonMale);
  m IO_OPS(MainMenuUI, BtnChosePlayer);
  m IO_OPS(MainMenuUI, btnChangeHairColorTemp);
  m IO_OPS(MainMenuUI, btnChangeEyeColorTemp);
  m IO_OPS(MainMenuUI, btnChangeClothColorTemp);
  m IO_OPS(MainMenuUI, btnChangeHairColor);
  m IO_OPS(MainMenuUI, btnChangeEye);
  m IO_OPS(MainMenuUI, btnChangeCloth);
  m IO_OPS(MainMenuUI, BtnBuy);
  m IO_OPS(MainMenuUI, ByWatch_Ads);
  m IO_OPS(MainMenuUI, BtnWatchAdsUnlock);
  m IO_OPS(MainMenuUI, BtnChosePet);
  m IO_OPS(MainMenuUI, selectPetColor);
  m IO_OPS(MainMenuUI, selectPet);
}

void RegisterRewardBox(io::Registry& r) {
  using RB = RewardBox;
  r.Enum<RB::UserRewardType>("UserRewardType", {IO_ENUM_VALUES(RB::UserRewardType, Coins, Gems)});
  r.Struct<RB::UserReward>("UserReward")
      IO_FIELDS(RB::UserReward, RewardType, Icon, Amount);
  r.Component<RB>("RewardBox")
      IO_FIELDS(RB, rewardBoxUICanvas, mainMenuUIPanel, rewardsParent, rewardsCheckMarksParent,
                    noMoreRewardsPanel, progressBarFill, remainingAdsBadge, remainingAdsBadgeText,
                    watchAdButton, watchAdButtonText, watchAdButtonDefaultText, watchedAdsText, coinsText,
                    coinsRewardFx, gemssRewardFx, waitTimeToActivateRewards, userRewards, isAdWatched)
      IO_OPS(RB, OpenUI, CloseUI, WatchAdButtonClick, OnRewardGiven, AdClose, RewardUser, MarkRewardAsCheked,
                 CheckForAvailableRewards, DrawRewardsUI, UpdateCoinsTextUI, UpdateRemainingRewardsTextUI,
                 UpdateWatchedADsTextUI);
}

}  // namespace

void RegisterMenuTypes(io::Registry& r) {
  RegisterMainMenuUI(r);
  RegisterRewardBox(r);
  r.Component<DailyRewardClaimHandler>("DailyRewardClaimHandler") IO_FIELDS(DailyRewardClaimHandler, MainUI);
  r.Component<TimedRewardClaimHandler>("TimedRewardClaimHandler");
  r.Component<iapbuy>("iapbuy")
      IO_OPS(iapbuy, unlockEverything, unlockalllevels, unlockcustomization, RemoveAds, addCoins, sceneload);
}
