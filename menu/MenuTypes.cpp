#include "menu/MenuTypes.h"

#include "menu/MainMenuUI.h"
#include "menu/PurchaseHandlers.h"
#include "menu/RewardBox.h"
#include <string>

#include "platform/engine/Transform.h"
#include "platform/io/Registry.h"
#include "platform/media/Audio.h"
#include "platform/media/Particles.h"
#include "platform/media/Renderer.h"
#include "platform/media/Texture.h"
#include "platform/ui/Ui.h"

namespace {

// A transform is not one of its object's components, so a transform field names the object and binds to
// that object's transform.
template <class T>
void TransformField(io::TypeBuilder<T>& b, std::string name, eng::Ref<eng::Transform> T::*member) {
  b.info().fields.push_back({std::move(name), [member](void* object, const io::Data& d, io::LoadContext& ctx) {
                               T* self = static_cast<T*>(static_cast<eng::Component*>(object));
                               return io::ReadObjectRef(d, ctx, [self, member](eng::GameObject* go, std::string_view,
                                                                               io::LoadContext&) {
                                 self->*member = &go->transform();
                               });
                             }});
}

void RegisterMainMenuUI(io::Registry& r) {
  auto m = r.Component<MainMenuUI>("MainMenuUI");
  m.Field("audioData", &MainMenuUI::audioData);
  m.Field("audioBG", &MainMenuUI::audioBG);
  m.Field("ScoreText1", &MainMenuUI::ScoreText1);
  m.Field("ScoreText2", &MainMenuUI::ScoreText2);
  m.Field("ScoreText3", &MainMenuUI::ScoreText3);
  m.Field("ScoreText4", &MainMenuUI::ScoreText4);
  m.Field("ScoreText5", &MainMenuUI::ScoreText5);
  m.Field("ScoreText6", &MainMenuUI::ScoreText6);
  m.Field("ScoreText7", &MainMenuUI::ScoreText7);
  m.Field("ScoreText8", &MainMenuUI::ScoreText8);
  m.Field("ScoreText9", &MainMenuUI::ScoreText9);
  m.Field("MainMenu", &MainMenuUI::MainMenu);
  m.Field("loadingPanel", &MainMenuUI::loadingPanel);
  m.Field("loadingSlider", &MainMenuUI::loadingSlider);
  m.Field("StartingLoadingPanelFlag", &MainMenuUI::StartingLoadingPanelFlag);
  m.Field("sliderValue", &MainMenuUI::sliderValue);
  m.Field("DemoLoading", &MainMenuUI::DemoLoading);
  m.Field("ModeSettingPabel", &MainMenuUI::ModeSettingPabel);
  m.Field("Mode2", &MainMenuUI::Mode2);
  m.Field("Mode3", &MainMenuUI::Mode3);
  m.Field("levelPanel1", &MainMenuUI::levelPanel1);
  m.Field("levelPanel2", &MainMenuUI::levelPanel2);
  m.Field("levelPanel3", &MainMenuUI::levelPanel3);
  m.Field("Levels", &MainMenuUI::Levels);
  m.Field("locks", &MainMenuUI::locks);
  m.Field("levelPurchansPopPanel", &MainMenuUI::levelPurchansPopPanel);
  m.Field("settingPurchansPopPanel", &MainMenuUI::settingPurchansPopPanel);
  m.Field("UnlockAllLevel1", &MainMenuUI::UnlockAllLevel1);
  m.Field("UnlockAllLevel2", &MainMenuUI::UnlockAllLevel2);
  m.Field("UnlockAllCus1", &MainMenuUI::UnlockAllCus1);
  m.Field("UnlockAllCus2", &MainMenuUI::UnlockAllCus2);
  m.Field("unlockmale", &MainMenuUI::unlockmale);
  m.Field("unlockfemale", &MainMenuUI::unlockfemale);
  m.Field("unlockPet", &MainMenuUI::unlockPet);
  m.Field("Adds", &MainMenuUI::Adds);
  m.Field("UnlockEverythingPanel", &MainMenuUI::UnlockEverythingPanel);
  m.Field("settingPanel", &MainMenuUI::settingPanel);
  m.Field("ExitGamePanel", &MainMenuUI::ExitGamePanel);
  m.Field("CoinPanel", &MainMenuUI::CoinPanel);
  m.Field("WinWatchPanel", &MainMenuUI::WinWatchPanel);
  m.Field("dailyRewardPanel", &MainMenuUI::dailyRewardPanel);
  m.Field("storeHost", &MainMenuUI::storeHost);
  m.Field("developerStoreName", &MainMenuUI::developerStoreName);
  m.Field("privacyPolicyURL", &MainMenuUI::privacyPolicyURL);
  m.Field("customPlayer", &MainMenuUI::customPlayer);
  m.Field("customPlayerMale", &MainMenuUI::customPlayerMale);
  m.Field("customPlayerFemale", &MainMenuUI::customPlayerFemale);
  m.Field("currentPlayer", &MainMenuUI::currentPlayer);
  m.Field("selectedHair", &MainMenuUI::selectedHair);
  m.Field("selectedEye", &MainMenuUI::selectedEye);
  m.Field("selectedCloth", &MainMenuUI::selectedCloth);
  m.Field("PlayerAry", &MainMenuUI::PlayerAry);
  m.Field("PlayerSelectionsubPanel", &MainMenuUI::PlayerSelectionsubPanel);
  m.Field("phair0", &MainMenuUI::phair0);
  m.Field("phair1", &MainMenuUI::phair1);
  m.Field("phair2", &MainMenuUI::phair2);
  m.Field("phair3", &MainMenuUI::phair3);
  m.Field("phair4", &MainMenuUI::phair4);
  m.Field("peye0", &MainMenuUI::peye0);
  m.Field("peye1", &MainMenuUI::peye1);
  m.Field("peye2", &MainMenuUI::peye2);
  m.Field("peye3", &MainMenuUI::peye3);
  m.Field("peye4", &MainMenuUI::peye4);
  m.Field("pcloth0", &MainMenuUI::pcloth0);
  m.Field("pcloth1", &MainMenuUI::pcloth1);
  m.Field("pcloth2", &MainMenuUI::pcloth2);
  m.Field("pcloth3", &MainMenuUI::pcloth3);
  m.Field("pcloth4", &MainMenuUI::pcloth4);
  m.Field("phairP0", &MainMenuUI::phairP0);
  m.Field("phairP1", &MainMenuUI::phairP1);
  m.Field("phairP2", &MainMenuUI::phairP2);
  m.Field("phairP3", &MainMenuUI::phairP3);
  m.Field("phairP4", &MainMenuUI::phairP4);
  m.Field("peyeP0", &MainMenuUI::peyeP0);
  m.Field("peyeP1", &MainMenuUI::peyeP1);
  m.Field("peyeP2", &MainMenuUI::peyeP2);
  m.Field("peyeP3", &MainMenuUI::peyeP3);
  m.Field("peyeP4", &MainMenuUI::peyeP4);
  m.Field("pclothP0", &MainMenuUI::pclothP0);
  m.Field("pclothP1", &MainMenuUI::pclothP1);
  m.Field("pclothP2", &MainMenuUI::pclothP2);
  m.Field("pclothP3", &MainMenuUI::pclothP3);
  m.Field("pclothP4", &MainMenuUI::pclothP4);
  m.Field("pbutton", &MainMenuUI::pbutton);
  m.Field("buyAdsBtn", &MainMenuUI::buyAdsBtn);
  m.Field("PlayerM0", &MainMenuUI::PlayerM0);
  m.Field("PlayerM1", &MainMenuUI::PlayerM1);
  m.Field("PlayerM2", &MainMenuUI::PlayerM2);
  m.Field("PlayerM3", &MainMenuUI::PlayerM3);
  m.Field("PlayerM4", &MainMenuUI::PlayerM4);
  m.Field("femaleColor", &MainMenuUI::femaleColor);
  m.Field("maleColor", &MainMenuUI::maleColor);
  m.Field("player0Eyes", &MainMenuUI::player0Eyes);
  m.Field("player3Eyes", &MainMenuUI::player3Eyes);
  m.Field("palyer0Cloth", &MainMenuUI::palyer0Cloth);
  m.Field("palyer1Cloth", &MainMenuUI::palyer1Cloth);
  m.Field("palyer2Cloth", &MainMenuUI::palyer2Cloth);
  m.Field("palyer3Cloth", &MainMenuUI::palyer3Cloth);
  m.Field("palyer4Cloth", &MainMenuUI::palyer4Cloth);
  m.Field("currentPet", &MainMenuUI::currentPet);
  m.Field("PetAry", &MainMenuUI::PetAry);
  m.Field("PetMAry", &MainMenuUI::PetMAry);
  m.Field("pet0texture", &MainMenuUI::pet0texture);
  m.Field("pet1texture", &MainMenuUI::pet1texture);
  m.Field("pet2texture", &MainMenuUI::pet2texture);
  m.Field("PetBuyButton", &MainMenuUI::PetBuyButton);
  m.Field("customPetSelection", &MainMenuUI::customPetSelection);
  m.Field("PetchanegColorpanel", &MainMenuUI::PetchanegColorpanel);
  m.Op("BtnPlay", &MainMenuUI::BtnPlay);
  m.Op("BtnModeSellection1", &MainMenuUI::BtnModeSellection1);
  m.Op("BtnModeSellection2", &MainMenuUI::BtnModeSellection2);
  m.Op("BtnModeSellection3", &MainMenuUI::BtnModeSellection3);
  m.Op("BtnBackFromLevel", &MainMenuUI::BtnBackFromLevel);
  m.Op("BtnCloseModeSetting", &MainMenuUI::BtnCloseModeSetting);
  m.Op("BtnSetting", &MainMenuUI::BtnSetting);
  m.Op("BtnCloseSettingPanel", &MainMenuUI::BtnCloseSettingPanel);
  m.Op("VloumeOn", &MainMenuUI::VloumeOn);
  m.Op("VolumeOff", &MainMenuUI::VolumeOff);
  m.Op("BtnBackFromManue", &MainMenuUI::BtnBackFromManue);
  m.Op("BtnDontWanaExit", &MainMenuUI::BtnDontWanaExit);
  m.Op("BtnExitGame", &MainMenuUI::BtnExitGame);
  m.Op("BtnRateUs", &MainMenuUI::BtnRateUs);
  m.Op("BtnMoreGame", &MainMenuUI::BtnMoreGame);
  m.Op("BtnPolicy", &MainMenuUI::BtnPolicy);
  m.Op("BtnDailyReward", &MainMenuUI::BtnDailyReward);
  m.Op("OpenCoinBuyPack", &MainMenuUI::OpenCoinBuyPack);
  m.Op("CloseCoinPackPanel", &MainMenuUI::CloseCoinPackPanel);
  m.Op("BtnWatchAndwinPanelOpen", &MainMenuUI::BtnWatchAndwinPanelOpen);
  m.Op("BtnCloseWatchAndWinPanel", &MainMenuUI::BtnCloseWatchAndWinPanel);
  m.Op("BtnCloseSettingPurchansePopUp", &MainMenuUI::BtnCloseSettingPurchansePopUp);
  m.Op("BtnCloseLevelPurchansePopUp", &MainMenuUI::BtnCloseLevelPurchansePopUp);
  m.Op("unlockAllLevels", &MainMenuUI::unlockAllLevels);
  m.Op("unlockAddBtn", &MainMenuUI::unlockAddBtn);
  m.Op("showUnlockEverthing", &MainMenuUI::showUnlockEverthing);
  m.Op("scoreUpdate", &MainMenuUI::scoreUpdate);
  m.Op("BtnCustomPlayerSelection", &MainMenuUI::BtnCustomPlayerSelection);
  m.Op("btnBackfromCustomplayer1", &MainMenuUI::btnBackfromCustomplayer1);
  m.Op("btnPlayerSelecitonPet", &MainMenuUI::btnPlayerSelecitonPet);
  m.Op("BisableBuyButton", &MainMenuUI::BisableBuyButton);
  m.Op("UnlockPlayer", &MainMenuUI::UnlockPlayer);
  m.Op("BtnOpenAllFemaleCustomSetting", &MainMenuUI::BtnOpenAllFemaleCustomSetting);
  m.Op("BtnOpenAllMaleCustomSetting", &MainMenuUI::BtnOpenAllMaleCustomSetting);
  m.Op("BtnOpenAllCustomSetting", &MainMenuUI::BtnOpenAllCustomSetting);
  m.Op("btnBackfromCustomplayerfemale", &MainMenuUI::btnBackfromCustomplayerfemale);
  m.Op("btnBackfromCustomplayermale", &MainMenuUI::btnBackfromCustomplayermale);
  m.Op("BtnClosePetPanel", &MainMenuUI::BtnClosePetPanel);
  m.Op("btnBackfromPetSelection", &MainMenuUI::btnBackfromPetSelection);
  m.Op("OpenPetColorPanel", &MainMenuUI::OpenPetColorPanel);
  m.Op("ClosePetColorPanel", &MainMenuUI::ClosePetColorPanel);
  m.Op("buyPet", &MainMenuUI::buyPet);
  m.Op("buyAllPet", &MainMenuUI::buyAllPet);
  m.Op("BtnStartLevel", &MainMenuUI::BtnStartLevel);
  m.Op("buyCoinPack", &MainMenuUI::buyCoinPack);
  m.Op("btnPlayerSelecitonFemale", &MainMenuUI::btnPlayerSelecitonFemale);
  m.Op("btnPlayerSelecitonMale", &MainMenuUI::btnPlayerSelecitonMale);
  m.Op("BtnChosePlayer", &MainMenuUI::BtnChosePlayer);
  m.Op("btnChangeHairColorTemp", &MainMenuUI::btnChangeHairColorTemp);
  m.Op("btnChangeEyeColorTemp", &MainMenuUI::btnChangeEyeColorTemp);
  m.Op("btnChangeClothColorTemp", &MainMenuUI::btnChangeClothColorTemp);
  m.Op("btnChangeHairColor", &MainMenuUI::btnChangeHairColor);
  m.Op("btnChangeEye", &MainMenuUI::btnChangeEye);
  m.Op("btnChangeCloth", &MainMenuUI::btnChangeCloth);
  m.Op("BtnBuy", &MainMenuUI::BtnBuy);
  m.Op("ByWatch_Ads", &MainMenuUI::ByWatch_Ads);
  m.Op("BtnWatchAdsUnlock", &MainMenuUI::BtnWatchAdsUnlock);
  m.Op("BtnChosePet", &MainMenuUI::BtnChosePet);
  m.Op("selectPetColor", &MainMenuUI::selectPetColor);
  m.Op("selectPet", &MainMenuUI::selectPet);
}

void RegisterRewardBox(io::Registry& r) {
  using RB = RewardBox;
  r.Enum<RB::UserRewardType>("UserRewardType", {{"Coins", 0}, {"Gems", 1}});
  r.Struct<RB::UserReward>("UserReward")
      .Field("RewardType", &RB::UserReward::RewardType)
      .Field("Icon", &RB::UserReward::Icon)
      .Field("Amount", &RB::UserReward::Amount);
  auto b = r.Component<RB>("RewardBox");
  b.Field("rewardBoxUICanvas", &RB::rewardBoxUICanvas).Field("mainMenuUIPanel", &RB::mainMenuUIPanel);
  TransformField(b, "rewardsParent", &RB::rewardsParent);
  TransformField(b, "rewardsCheckMarksParent", &RB::rewardsCheckMarksParent);
  b.Field("noMoreRewardsPanel", &RB::noMoreRewardsPanel)
      .Field("progressBarFill", &RB::progressBarFill)
      .Field("remainingAdsBadge", &RB::remainingAdsBadge)
      .Field("watchAdButton", &RB::watchAdButton)
      .Field("watchedAdsText", &RB::watchedAdsText)
      .Field("coinsText", &RB::coinsText)
      .Field("coinsRewardFx", &RB::coinsRewardFx)
      .Field("gemssRewardFx", &RB::gemssRewardFx)
      .Field("waitTimeToActivateRewards", &RB::waitTimeToActivateRewards)
      .Field("userRewards", &RB::userRewards)
      .Op("OpenUI", &RB::OpenUI)
      .Op("CloseUI", &RB::CloseUI)
      .Op("WatchAdButtonClick", &RB::WatchAdButtonClick)
      .Op("OnRewardGiven", &RB::OnRewardGiven);
}

}  // namespace

void RegisterMenuTypes(io::Registry& r) {
  RegisterMainMenuUI(r);
  RegisterRewardBox(r);
  r.Component<DailyRewardClaimHandler>("DailyRewardClaimHandler").Field("MainUI", &DailyRewardClaimHandler::MainUI);
  r.Component<TimedRewardClaimHandler>("TimedRewardClaimHandler");
  r.Component<iapbuy>("iapbuy")
      .Op("unlockEverything", &iapbuy::unlockEverything)
      .Op("unlockalllevels", &iapbuy::unlockalllevels)
      .Op("unlockcustomization", &iapbuy::unlockcustomization)
      .Op("RemoveAds", &iapbuy::RemoveAds)
      .Op("addCoins", &iapbuy::addCoins)
      .Op("sceneload", &iapbuy::sceneload);
}
