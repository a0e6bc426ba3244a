// Menu start, loading screens, mode and level choice, sound, links, panels, balance texts and the
// purchase follow-ups. The shops are in MainMenuShop.cpp and MainMenuPets.cpp.
#include "menu/MainMenuUI.h"

#include <fmt/format.h>

#include <algorithm>

#include "ads/AdsManager.h"
#include "menu/MenuCommon.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/io/Registry.h"
#include "platform/media/Audio.h"
#include "platform/media/Renderer.h"
#include "platform/net/Http.h"
#include "platform/ui/Ui.h"
#include "services/LabAnalytics.h"
#include "state/Keys.h"
#include "state/Scenes.h"

using menu::SetInteractable;
using menu::Show;
using menu::ShowButton;

namespace {

// The wait of the start-up loading panel and of the short loading panel between menu steps, in seconds
// of scaled game time.
constexpr double kStartLoadingSeconds = 4.0;
constexpr double kDemoLoadingSeconds = 2.0;
// The start-up slider fills at this rate (per scaled second) until it passes its end value.
constexpr float kStartSliderRate = 0.3f;
// Starting from 0, the value passes this end after about 6.7 scaled seconds (2.0 / 0.3). That is
// longer than the 4 second wait, so the loading panel is closed by its coroutine and not by the
// slider.
constexpr float kStartSliderEnd = 2.0f;

// With no analytics instance the event is dropped, so menu handlers can call this without a check
// of their own.
void LogAnalytics(const std::string& name) {
  if (LabAnalytics* analytics = LabAnalytics::Instance()) analytics->LogEvent(name);
}

// Does nothing when no AdsManager exists, so the menu steps that call it go on without an advert.
void ShowInterstitial() {
  if (AdsManager* ads = AdsManager::Instance()) ads->ShowAds();
}

void SetVolume(const eng::Ref<eng::AudioSource>& source, float volume) {
  if (source) source->volume = volume;
}

}  // namespace

void MainMenuUI::Awake() { instance = this; }

void MainMenuUI::Click() {
  if (audioData) audioData->Play();
}

// The order matters: missing keys get their defaults before anything reads them, then the first
// screen is chosen, and last the stored progress and purchases are applied to the buttons.
void MainMenuUI::Start() {
  // The start-up waits count scaled time, so a time scale of 0 carried over from a paused level
  // would keep the loading panel up forever.
  eng::Time::SetTimeScale(1);

  // Defaults are written only for a key that was never stored. A volume the player turned off, or
  // a balance spent down to 0, therefore survives the next menu start.
  if (!Keys::Volume.Has()) Keys::Volume.Set(Keys::VolumeCreated);
  // Modes 2 and 3 start locked, and OpenModes near the end of this method opens those the progress
  // allows. OpenModes only ever enables, so this has to come first.
  SetInteractable(Mode2, false);
  SetInteractable(Mode3, false);
  float volume = Keys::Volume.Get();
  SetVolume(audioData, volume);
  SetVolume(audioBG, volume);

  if (!Keys::Score.Has()) Keys::Score.Set(Keys::ScoreCreated);
  scoreUpdate();

  if (!Keys::OpneLevels.Has()) Keys::OpneLevels.Set(Keys::OpneLevelsCreated);
  if (!Keys::ClothChange.Has()) Keys::ClothChange.Set(Keys::ClothChangeNone);

  int handOff = Keys::ClothChange.Get();
  if (handOff == Keys::ClothChangeNone) {
    Show(loadingPanel, true);
    StartCoroutine(ShowMainMenuAfterLoading());
  } else {
    // A level's wardrobe or a purchase asked for one character's customisation screen.
    bool female = handOff >= 0 && handOff < kFemaleCharacters;
    // Character numbers below kFemaleCharacters open the female screen and any other number the
    // male one. An out-of-range number also lands there, where BtnChosePlayer logs it and hides
    // every model.
    Show(female ? customPlayerFemale : customPlayerMale, true);
    BtnChosePlayer(handOff);
    // The request is used up here; left in place, it would open the customisation screen again at
    // every later menu start instead of the main menu.
    Keys::ClothChange.Set(Keys::ClothChangeNone);
  }

  OpenLevels();

  // Runs at every start while the flag is set. The two calls together cover all characters, and
  // marking an owned item as owned again changes nothing.
  if (Keys::Customizayion.IsSet()) {
    BtnOpenAllMaleCustomSetting();
    BtnOpenAllFemaleCustomSetting();
  }
  // Also needed without the bulk unlock above: it takes the lock markers off items that were
  // bought or unlocked one at a time.
  UnlockPlayer();

  // Purchases already made: their buttons stay visible but stop reacting.
  if (Keys::RemoveAds.IsSet()) SetInteractable(Adds, false);
  if (Keys::LevelsPurchase.IsSet()) SetInteractable(UnlockAllLevel1, false);
  // The full customisation purchase includes both halves, so it disables all three buttons, while
  // each half purchase below disables only its own.
  if (Keys::CustomPurchase.IsSet()) {
    SetInteractable(UnlockAllCus1, false);
    SetInteractable(unlockfemale, false);
    SetInteractable(unlockmale, false);
  }
  if (Keys::CustomFemalePurchase.IsSet()) SetInteractable(unlockfemale, false);
  if (Keys::CustomMalePurchase.IsSet()) SetInteractable(unlockmale, false);
  if (Keys::BuyAllPet.IsSet()) SetInteractable(unlockPet, false);

  OpenModes();

  eng::Debug::Log(fmt::format("{}OpenLevels", Keys::OpneLevels.Get()));
  LogAnalytics(AnalyticsEvent::mainmenu);
}

// The end value is tested before the step is added, so the slider may receive one value slightly
// above the end. The next frame then clears the flag, and from there on the method returns at
// once.
void MainMenuUI::Update() {
  if (!StartingLoadingPanelFlag) return;
  if (sliderValue <= kStartSliderEnd) {
    sliderValue += kStartSliderRate * eng::Time::deltaTime();
    if (loadingSlider) loadingSlider->SetValue(sliderValue);
  } else {
    StartingLoadingPanelFlag = false;
  }
}

eng::Routine MainMenuUI::ShowMainMenuAfterLoading() {
  co_await eng::WaitSeconds(kStartLoadingSeconds);
  Show(loadingPanel, false);
  if (loadingSlider) loadingSlider->SetValue(0);
  Show(MainMenu, true);
}

// Levels count from 1, so entry 0 of both lists is left alone: a stored value of 3 opens entries
// 1, 2 and 3. Nothing is ever locked again here, which makes repeated calls harmless.
void MainMenuUI::OpenLevels() {
  // The loop ends at the last story level's button: a larger stored value opens no more than that.
  int last = std::min(Keys::OpneLevels.Get(), Keys::LastStoryLevel);
  for (int i = 1; i <= last; ++i) {
    auto at = static_cast<size_t>(i);
    // The two lists are checked separately because their lengths may differ; a missing entry is
    // skipped.
    if (at < locks.size()) Show(locks[at], false);
    if (at < Levels.size()) Show(Levels[at], true);
  }
}

// Compares the stored level count as it is, without the cap that OpenLevels applies. It never
// disables a mode, so it can run again after a purchase.
void MainMenuUI::OpenModes() {
  int open = Keys::OpneLevels.Get();
  if (open >= Keys::Mode2Levels) SetInteractable(Mode2, true);
  if (open >= Keys::Mode3Levels) SetInteractable(Mode3, true);
}

// ---- mode selection ---------------------------------------------------------------------------------

eng::Routine MainMenuUI::ShowAfterDemoLoading(eng::Ref<eng::GameObject> show,
                                              std::vector<eng::Ref<eng::GameObject>> hide) {
  // Both parameters are taken by value because the coroutine outlives the call that started it.
  // References to the caller's locals would dangle once this wait suspends.
  co_await eng::WaitSeconds(kDemoLoadingSeconds);
  // The caller must have shown DemoLoading before starting the routine; here it is only taken
  // down.
  Show(DemoLoading, false);
  Show(show, true);
  for (auto& h : hide) Show(h, false);
}

// The main menu is hidden at once, so the routine gets an empty list and has only the mode panel
// to show.
void MainMenuUI::BtnPlay() {
  Click();
  Show(MainMenu, false);
  Show(DemoLoading, true);
  StartCoroutine(ShowAfterDemoLoading(ModeSettingPabel, {}));
  LogAnalytics(AnalyticsEvent::modeselection);
}

// The mode must be 1, 2 or 3, since it indexes the panel array as mode - 1 without a check; the
// three button handlers pass constants. Mode 2, for example, opens levelPanel2 and hides
// levelPanel1 and levelPanel3 after the short loading wait.
void MainMenuUI::SelectMode(int mode) {
  // The level offer comes up at each mode choice until the levels purchase is stored; after that
  // the same call hides it.
  Show(levelPurchansPopPanel, !Keys::LevelsPurchase.IsSet());
  Click();
  eng::Ref<eng::Text> modeText = mode == 1 ? ScoreText1 : mode == 2 ? ScoreText2 : ScoreText3;
  menu::SetText(modeText, std::to_string(Keys::Score.Get()));
  scoreUpdate();
  Show(ModeSettingPabel, false);
  Show(DemoLoading, true);
  eng::Ref<eng::GameObject> panels[] = {levelPanel1, levelPanel2, levelPanel3};
  std::vector<eng::Ref<eng::GameObject>> others;
  for (int m = 1; m <= 3; ++m)
    if (m != mode) others.push_back(panels[m - 1]);
  // The list is moved into the routine, which keeps it until the wait is over; the local one must
  // not be used afterwards.
  StartCoroutine(ShowAfterDemoLoading(panels[mode - 1], std::move(others)));
}

void MainMenuUI::BtnModeSellection1() {
  SelectMode(1);
  ShowInterstitial();
  LogAnalytics(AnalyticsEvent::levelselection);
}

void MainMenuUI::BtnModeSellection2() {
  SelectMode(2);
  ShowInterstitial();
  LogAnalytics(AnalyticsEvent::levelselection);
}

void MainMenuUI::BtnModeSellection3() {
  SelectMode(3);
  LogAnalytics(AnalyticsEvent::levelselection);
  ShowInterstitial();
}

// ---- level start ------------------------------------------------------------------------------------

void MainMenuUI::BtnStartLevel(int level) {
  Click();
  if (!Keys::CurrentLevel.Has()) Keys::CurrentLevel.Set(1);
  // Once this key exists, LeaveCustomScreen returns to the gameplay scene instead of staying in
  // the menu.
  Keys::CurrentLevel.Set(level);
  Show(loadingPanel, true);
  Show(levelPanel1, false);
  Show(levelPanel2, false);
  Show(levelPanel3, false);
  // Loading runs as a coroutine so that the handler returns and the loading panel can be drawn
  // while the scene loads.
  StartCoroutine(LoadLevelScene());
  ShowInterstitial();
}

eng::Routine MainMenuUI::LoadLevelScene() {
  std::shared_ptr<eng::AsyncOperation> load = eng::SceneManager::LoadSceneAsync(Scenes::Gameplay);
  if (!load) co_return;
  while (!load->isDone()) {
    if (loadingSlider) loadingSlider->SetValue(load->progress());
    // Gives control back to the engine on every pass. Without it the loop would hold the main
    // thread and the slider could not be redrawn.
    co_await eng::NextFrame();
  }
  co_await eng::EndOfFrame();
}

// ---- sound, links, panels ---------------------------------------------------------------------------

void MainMenuUI::VloumeOn() {
  // The setting is stored for the next Start and also applied to both sources now. Click comes
  // last so that its sound is heard at the new volume.
  Keys::Volume.Set(Keys::VolumeOn);
  SetVolume(audioData, Keys::VolumeOn);
  SetVolume(audioBG, Keys::VolumeOn);
  Click();
}

void MainMenuUI::VolumeOff() {
  Keys::Volume.Set(Keys::VolumeOff);
  SetVolume(audioData, Keys::VolumeOff);
  SetVolume(audioBG, Keys::VolumeOff);
  // Played after the change as well, so the click follows the new setting and not the old one.
  Click();
}

void MainMenuUI::BtnRateUs() {
  Click();
  // The page is looked up by the running app's own identifier, so a build with another identifier
  // opens its own entry.
  eng::Application::OpenURL(eng::AppendQuery(storeHost + "/store/apps/details", "id", eng::Application::identifier()));
}

void MainMenuUI::BtnMoreGame() {
  Click();
  eng::Application::OpenURL(eng::AppendQuery(storeHost + "/store/apps/developer", "id", developerStoreName));
}

void MainMenuUI::BtnPolicy() {
  Click();
  // With no address set, the button gives its click and a warning instead of opening an empty
  // link.
  if (privacyPolicyURL.empty()) {
    eng::Debug::LogWarning("BtnPolicy: no privacy-policy address is set");
    return;
  }
  eng::Application::OpenURL(privacyPolicyURL);
}

// The handler is not told which mode was open, so it hides all three level panels.
void MainMenuUI::BtnBackFromLevel() {
  Click();
  Show(ModeSettingPabel, true);
  Show(levelPanel1, false);
  Show(levelPanel2, false);
  Show(levelPanel3, false);
}

void MainMenuUI::BtnCloseModeSetting() {
  Click();
  Show(MainMenu, true);
  Show(ModeSettingPabel, false);
}

void MainMenuUI::BtnBackFromManue() {
  Click();
  Show(ExitGamePanel, true);
  Show(MainMenu, false);
}

void MainMenuUI::BtnDontWanaExit() {
  Click();
  Show(MainMenu, true);
  Show(ExitGamePanel, false);
}

void MainMenuUI::BtnExitGame() {
  Click();
  eng::Application::Quit();
}

// The main menu is not hidden here, which is why closing the settings has no menu to bring back.
void MainMenuUI::BtnSetting() {
  Click();
  Show(settingPanel, true);
}

void MainMenuUI::BtnCloseSettingPanel() {
  Click();
  Show(settingPanel, false);
}

void MainMenuUI::BtnDailyReward() {
  Click();
  // The field refers to a component, so the object it sits on is what gets switched on.
  if (dailyRewardPanel) dailyRewardPanel->gameObject()->SetActive(true);
}

// Hides each screen the coin panel could cover, whichever was open, together with the browsed
// item's buy and advert buttons. The screen left behind is not remembered: CloseCoinPackPanel
// leads to the main menu.
void MainMenuUI::OpenCoinBuyPack() {
  Click();
  Show(CoinPanel, true);
  Show(MainMenu, false);
  Show(customPlayerFemale, false);
  Show(customPlayerMale, false);
  Show(PetchanegColorpanel, false);
  for (int k = 0; k < kKinds; ++k) ShowItemButtons(k, false);
}

void MainMenuUI::CloseCoinPackPanel() {
  Click();
  Show(MainMenu, true);
  Show(CoinPanel, false);
}

void MainMenuUI::BtnWatchAndwinPanelOpen() {
  Click();
  Show(WinWatchPanel, true);
  Show(MainMenu, false);
}

void MainMenuUI::BtnCloseWatchAndWinPanel() {
  Click();
  Show(MainMenu, true);
  Show(WinWatchPanel, false);
}

void MainMenuUI::BtnCloseSettingPurchansePopUp() {
  Click();
  Show(settingPurchansPopPanel, false);
}

void MainMenuUI::BtnCloseLevelPurchansePopUp() {
  Click();
  Show(levelPurchansPopPanel, false);
}

// ---- balance and purchase follow-ups ----------------------------------------------------------------

void MainMenuUI::scoreUpdate() {
  std::string balance = std::to_string(Keys::Score.Get());
  for (auto* text : {&ScoreText1, &ScoreText2, &ScoreText3, &ScoreText4, &ScoreText5, &ScoreText6, &ScoreText7,
                     &ScoreText8, &ScoreText9})
    menu::SetText(*text, balance);
}

// Despite its name, the parameter is the number of coins added: a balance of 200 and a value of
// 500 give 700.
void MainMenuUI::buyCoinPack(int price) {
  Click();
  // A negative value would take coins away, so it is refused before the balance is touched.
  if (price < 0) {
    menu::LogOutOfRange("buyCoinPack", "coin pack", price);
    return;
  }
  // A plain signed addition would be undefined on overflow in C++, so the sum goes through
  // SaturatingAdd.
  Keys::Score.Set(Keys::SaturatingAdd(Keys::Score.Get(), price));
  scoreUpdate();
}

// Only reads the stored level count, so the raised count must be in OpneLevels before this is
// called; otherwise no further level opens.
void MainMenuUI::unlockAllLevels() {
  OpenLevels();
  // The levels just bought sit behind modes 2 and 3: they open now, not only at the next menu start.
  OpenModes();
  SetInteractable(UnlockAllLevel1, false);
  Show(UnlockAllLevel2, false);
}

// Updates the running menu only and stores nothing. At later starts the button is disabled from
// the RemoveAds key.
void MainMenuUI::unlockAddBtn() { SetInteractable(Adds, false); }

// The same call takes the panel down when everything is already unlocked, so it can be used in
// either state.
void MainMenuUI::showUnlockEverthing() { Show(UnlockEverythingPanel, !Keys::AllUnlocked.IsSet()); }

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(MainMenuUI) {
  using M = MainMenuUI;
  // Shared helpers such as SelectMode and BrowseItem are not listed as operations. What is listed
  // are the handlers that call them with a fixed mode or item kind.
  r.Component<M>("MainMenuUI")
      IO_FIELDS(M, audioData, audioBG, ScoreText1, ScoreText2, ScoreText3, ScoreText4, ScoreText5, ScoreText6,
                   ScoreText7, ScoreText8, ScoreText9, MainMenu, loadingPanel, loadingSlider,
                   StartingLoadingPanelFlag, sliderValue, DemoLoading, ModeSettingPabel, Mode2, Mode3,
                   levelPanel1, levelPanel2, levelPanel3, Levels, locks, levelPurchansPopPanel,
                   settingPurchansPopPanel, UnlockAllLevel1, UnlockAllLevel2, UnlockAllCus1, UnlockAllCus2,
                   unlockmale, unlockfemale, unlockPet, Adds, UnlockEverythingPanel, settingPanel, ExitGamePanel,
                   CoinPanel, WinWatchPanel, dailyRewardPanel, storeHost, developerStoreName, privacyPolicyURL,
                   customPlayer, customPlayerMale, customPlayerFemale, currentPlayer, selectedHair, selectedEye,
                   selectedCloth, PlayerAry, PlayerSelectionsubPanel, phair0, phair1, phair2, phair3, phair4,
                   peye0, peye1, peye2, peye3, peye4, pcloth0, pcloth1, pcloth2, pcloth3, pcloth4, phairP0,
                   phairP1, phairP2, phairP3, phairP4, peyeP0, peyeP1, peyeP2, peyeP3, peyeP4, pclothP0, pclothP1,
                   pclothP2, pclothP3, pclothP4, pbutton, buyAdsBtn, PlayerM0, PlayerM1, PlayerM2, PlayerM3,
                   PlayerM4, femaleColor, maleColor, player0Eyes, player3Eyes, palyer0Cloth, palyer1Cloth,
                   palyer2Cloth, palyer3Cloth, palyer4Cloth, currentPet, PetAry, PetMAry, pet0texture,
                   pet1texture, pet2texture, PetBuyButton, customPetSelection, PetchanegColorpanel)
      IO_OPS(M, BtnPlay, BtnModeSellection1, BtnModeSellection2, BtnModeSellection3, BtnBackFromLevel,
                BtnCloseModeSetting, BtnSetting, BtnCloseSettingPanel, VloumeOn, VolumeOff, BtnBackFromManue,
                BtnDontWanaExit, BtnExitGame, BtnRateUs, BtnMoreGame, BtnPolicy, BtnDailyReward, OpenCoinBuyPack,
                CloseCoinPackPanel, BtnWatchAndwinPanelOpen, BtnCloseWatchAndWinPanel,
                BtnCloseSettingPurchansePopUp, BtnCloseLevelPurchansePopUp, unlockAllLevels, unlockAddBtn,
                showUnlockEverthing, scoreUpdate, BtnCustomPlayerSelection, btnBackfromCustomplayer1,
                btnPlayerSelecitonPet, BisableBuyButton, UnlockPlayer, BtnOpenAllFemaleCustomSetting,
                BtnOpenAllMaleCustomSetting, BtnOpenAllCustomSetting, btnBackfromCustomplayerfemale,
                btnBackfromCustomplayermale, BtnClosePetPanel, btnBackfromPetSelection, OpenPetColorPanel,
                ClosePetColorPanel, buyPet, buyAllPet, BtnStartLevel, buyCoinPack, btnPlayerSelecitonFemale,
                btnPlayerSelecitonMale, BtnChosePlayer, btnChangeHairColorTemp, btnChangeEyeColorTemp,
                btnChangeClothColorTemp, btnChangeHairColor, btnChangeEye, btnChangeCloth, BtnBuy, ByWatch_Ads,
                BtnWatchAdsUnlock, BtnChosePet, selectPetColor, selectPet);
}
