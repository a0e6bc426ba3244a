#include "level/LevelTypes.h"

#include "level/Companions.h"
#include "level/LevelComplete.h"
#include "level/LevelHandeler.h"
#include "level/SceneHelpers.h"
#include "level/SetPieces.h"
#include "level/TaskHandeler.h"
#include "level/Wardrobe.h"
#include "platform/io/Registry.h"
#include "platform/media/Media.h"
#include "platform/ui/Ui.h"

namespace {

void RegisterLevelHandeler(io::Registry& r) {
  using L = LevelHandeler;
  r.Component<L>("LevelHandeler")
      .Field("CompleteLevelPanel", &L::CompleteLevelPanel)
      .Field("nextBtnForLastLevel", &L::nextBtnForLastLevel)
      .Field("score", &L::score)
      .Field("AudioListnerr", &L::AudioListnerr)
      .Field("environemnt", &L::environemnt)
      .Field("audioBG", &L::audioBG)
      .Field("audioData", &L::audioData)
      .Field("ScoreText", &L::ScoreText)
      .Field("ScoreText2", &L::ScoreText2)
      .Field("coinstext", &L::coinstext)
      .Field("GameplayCoins", &L::GameplayCoins)
      .Field("priceText", &L::priceText)
      .Field("priceImage", &L::priceImage)
      .Field("selectButton", &L::selectButton)
      .Field("buyButton", &L::buyButton)
      .Field("palyerCloth", &L::palyerCloth)
      .Field("ClothsPrice", &L::ClothsPrice)
      .Field("playerEyes", &L::playerEyes)
      .Field("EyesPrice", &L::EyesPrice)
      .Field("playerHairs", &L::playerHairs)
      .Field("HairsPrice", &L::HairsPrice)
      .Field("clothButtons", &L::clothButtons)
      .Field("eyeButtons", &L::eyeButtons)
      .Field("hairButtons", &L::hairButtons)
      .Field("PlayerM", &L::PlayerM)
      .Field("PlayerMCopy", &L::PlayerMCopy)
      .Field("coins", &L::coins)
      .Field("AllLevels", &L::AllLevels)
      .Field("drivingLevels", &L::drivingLevels)
      .Field("PausePanel", &L::PausePanel)
      .Field("LoadingPanel", &L::LoadingPanel)
      .Field("loadingSlider", &L::loadingSlider)
      .Field("LevelCompletePanel", &L::LevelCompletePanel)
      .Field("LowCoin", &L::LowCoin)
      .Field("playerUi", &L::playerUi)
      .Field("VUI", &L::VUI)
      .Field("playerCam", &L::playerCam)
      .Field("PlayerCaeraRotation", &L::PlayerCaeraRotation)
      .Field("PlayerRotation", &L::PlayerRotation)
      .Field("carUI", &L::carUI)
      .Field("carCam", &L::carCam)
      .Field("PlayerAry", &L::PlayerAry)
      .Field("rewardIncrease", &L::rewardIncrease)
      .Field("rewardIncrease1", &L::rewardIncrease1)
      .Field("rewardOnVideo", &L::rewardOnVideo)
      .Field("CustomPanel", &L::CustomPanel)
      .Field("DriveUI", &L::DriveUI)
      .Field("DriveCamera", &L::DriveCamera)
      .Field("Shoes", &L::Shoes)
      .Field("CustomShoes", &L::CustomShoes)
      .Field("panelno", &L::panelno)
      .Field("CustomCoins", &L::CustomCoins)
      .Field("housetrigger", &L::housetrigger)
      .Field("RateUsPanel", &L::RateUsPanel)
      .Field("Buttons", &L::Buttons)
      .Field("ConfettiParticles", &L::ConfettiParticles)
      .Field("Player", &L::Player)
      .Field("_Player", &L::_Player)
      .Field("indexCloth", &L::indexCloth)
      .Field("indexEye", &L::indexEye)
      .Field("indexHair", &L::indexHair)
      .Field("PlayerCustomization", &L::PlayerCustomization)
      .Field("taskpanel", &L::taskpanel)
      .Field("Confetti", &L::Confetti)
      .Field("TaskEnable", &L::TaskEnable)
      .Field("GamePlayUI", &L::GamePlayUI)
      .Field("ScreenUI", &L::ScreenUI)
      .Op("scoreUpdate", &L::scoreUpdate)
      .Op("GameplaysCoins", &L::GameplaysCoins)
      .Op("UpdateCoins", &L::UpdateCoins)
      .Op("AudtoTarget", &L::AudtoTarget)
      .Op("levelCompleteandAnalytic", &L::levelCompleteandAnalytic)
      .Op("onLevelComple", &L::onLevelComple)
      .Op("onLevelNext", &L::onLevelNext)
      .Op("onDisableTaskcmpl", &L::onDisableTaskcmpl)
      .Op("OnNextTask", &L::OnNextTask)
      .Op("BtnDualCoin", &L::BtnDualCoin)
      .Op("BtnPause", &L::BtnPause)
      .Op("BtnResume", &L::BtnResume)
      .Op("BtnRestart", &L::BtnRestart)
      .Op("BtnHome", &L::BtnHome)
      .Op("BtnplayLevel", &L::BtnplayLevel)
      .Op("BtnNextLevel", static_cast<void (L::*)()>(&L::BtnNextLevel))
      .Op("BtnNextLevel", static_cast<void (L::*)(int)>(&L::BtnNextLevel))
      .Op("onRewardedSkipLevel", &L::onRewardedSkipLevel)
      .Op("del", &L::del)
      .Op("RateGame", &L::RateGame)
      .Op("RateUs", &L::RateUs)
      .Op("LoadScene", &L::LoadScene)
      .Op("Customization", &L::Customization)
      .Op("CustomizationPanel", &L::CustomizationPanel)
      .Op("ChangePlayerCloth", &L::ChangePlayerCloth)
      .Op("changeEyes", &L::changeEyes)
      .Op("changeHairs", &L::changeHairs)
      .Op("buyCloth", &L::buyCloth)
      .Op("BackCustomization", &L::BackCustomization)
      .Op("Backfromcustomization", &L::Backfromcustomization)
      .Op("changeclothcutscene", &L::changeclothcutscene)
      .Op("LoadShoes", &L::LoadShoes)
      .Op("BtnClothChange", &L::BtnClothChange);
}

void RegisterTasks(io::Registry& r) {
  using T = TaskHandeler;
  r.Component<T>("TaskHandeler")
      .Field("_tpsCamera", &T::_tpsCamera)
      .Field("state1", &T::state1)
      .Field("audioData", &T::audioData)
      .Field("startWithPlayer", &T::startWithPlayer)
      .Field("playerFlag", &T::playerFlag)
      .Field("Player", &T::Player)
      .Field("spawnPoint", &T::spawnPoint)
      .Field("Pets", &T::Pets)
      .Field("selectedPet", &T::selectedPet)
      .Field("selectedPlayer", &T::selectedPlayer)
      .Field("carFlag", &T::carFlag)
      .Field("car", &T::car)
      .Field("carspawnPoint", &T::carspawnPoint)
      .Field("target", &T::target)
      .Field("startingWait", &T::startingWait)
      .Field("LevelDecPanel", &T::LevelDecPanel)
      .Field("LevelDec", &T::LevelDec)
      .Field("LevelDecCloesBtn", &T::LevelDecCloesBtn)
      .Field("GameControllerActive", &T::GameControllerActive)
      .Field("ScreenUI", &T::ScreenUI)
      .Field("Timelines", &T::Timelines)
      .Field("TaskAssets", &T::TaskAssets)
      .Field("TaskButton", &T::TaskButton)
      .Field("Taskdec", &T::Taskdec)
      .Field("taskNo", &T::taskNo)
      .Field("DriveCamera", &T::DriveCamera)
      .Field("DriveCanvas", &T::DriveCanvas)
      .Field("MobileUI", &T::MobileUI)
      .Field("inHouseLevel", &T::inHouseLevel)
      .Field("countVibration", &T::countVibration)
      .Op("StartNewTask", &T::StartNewTask)
      .Op("BtnTaskPress", &T::BtnTaskPress)
      .Op("StartWait", &T::StartWait)
      .Op("PetEnabler", &T::PetEnabler)
      .Op("PetDisabler", &T::PetDisabler)
      .Op("DoVibrate", &T::DoVibrate)
      .Op("DoMultipleVibration", &T::DoMultipleVibration)
      .Op("closeLevelDialoguefor2", &T::closeLevelDialoguefor2)
      .Op("LevelDecComplted", &T::LevelDecComplted);
  r.Component<AutoTaskStart>("AutoTaskStart")
      .Field("CurrentLevelGO", &AutoTaskStart::CurrentLevelGO)
      .Field("timelineDelay", &AutoTaskStart::timelineDelay);
  r.Component<TaskButtonEnabeler>("TaskButtonEnabeler").Field("TaskButton", &TaskButtonEnabeler::TaskButton);
  r.Component<TaskOnEnable>("TaskOnEnable")
      .Field("taskpanel", &TaskOnEnable::taskpanel)
      .Field("Confetti", &TaskOnEnable::Confetti)
      .Field("TaskEnable", &TaskOnEnable::TaskEnable)
      .Field("GamePlayUI", &TaskOnEnable::GamePlayUI)
      .Field("ScreenUI", &TaskOnEnable::ScreenUI)
      .Op("OnNextTask", &TaskOnEnable::OnNextTask);
  r.Component<SpawnOnTask>("SpawnOnTask")
      .Field("player", &SpawnOnTask::player)
      .Field("spawnPoint", &SpawnOnTask::spawnPoint)
      .Field("HasCar", &SpawnOnTask::HasCar)
      .Field("target", &SpawnOnTask::target)
      .Field("Pets", &SpawnOnTask::Pets)
      .Field("selectedPet", &SpawnOnTask::selectedPet)
      .Field("selectedPlayer", &SpawnOnTask::selectedPlayer);
  r.Component<PetEnabler>("PetEnabler")
      .Field("taskHandelerScript", &PetEnabler::taskHandelerScript)
      .Field("petEnable", &PetEnabler::petEnable);
  r.Component<PlayerControllerEnabler>("PlayerControllerEnabler")
      .Field("RotateMobileUI", &PlayerControllerEnabler::RotateMobileUI)
      .Field("state", &PlayerControllerEnabler::state)
      .Op("changeControllerPosition", &PlayerControllerEnabler::changeControllerPosition);
  r.Component<daughterTask>("daughterTask")
      .Field("GameControllerActive", &daughterTask::GameControllerActive)
      .Field("ScreenUI", &daughterTask::ScreenUI)
      .Field("LevelDecPanel", &daughterTask::LevelDecPanel)
      .Field("LevelDec", &daughterTask::LevelDec)
      .Field("LevelDesc", &daughterTask::LevelDesc)
      .Field("Player1", &daughterTask::Player1)
      .Field("Player2", &daughterTask::Player2)
      .Field("Camera1", &daughterTask::Camera1)
      .Field("Camera2", &daughterTask::Camera2)
      .Field("_tpsCamera", &daughterTask::_tpsCamera)
      .Field("state1", &daughterTask::state1);
}

void RegisterCompletion(io::Registry& r) {
  using C = LevelComplete;
  r.Component<C>("LevelComplete")
      .Field("LastTaskDescription", &C::LastTaskDescription)
      .Field("playButtonOnLastLevel", &C::playButtonOnLastLevel)
      .Field("nextBtnForLastLevel", &C::nextBtnForLastLevel)
      .Field("CompleteLevelPanel", &C::CompleteLevelPanel)
      .Field("delay", &C::delay)
      .Field("HasEndingTimeline", &C::HasEndingTimeline)
      .Field("EndingTimeLine", &C::EndingTimeLine)
      .Field("LastTaskPathAssets", &C::LastTaskPathAssets)
      .Field("RateUsPanel", &C::RateUsPanel)
      .Field("currentLevel", &C::currentLevel);
  r.Component<CountDouwn>("CountDouwn")
      .Field("countdownDuration", &CountDouwn::countdownDuration)
      .Field("timer", &CountDouwn::timer)
      .Field("countdownText", &CountDouwn::countdownText)
      .Field("Timer", &CountDouwn::Timer)
      .Field("LoadNextLevel", &CountDouwn::LoadNextLevel)
      .Field("LevelComplete", &CountDouwn::LevelComplete)
      .Field("TaskComplete", &CountDouwn::TaskComplete)
      .Op("LoadNextLVL", &CountDouwn::LoadNextLVL)
      .Op("OnNextTask", &CountDouwn::OnNextTask);
}

void RegisterWardrobe(io::Registry& r) {
  using W = CustomizationInGame;
  r.Component<W>("CustomizationInGame")
      .Field("smallPanels", &W::smallPanels)
      .Field("eyesMaterial", &W::eyesMaterial)
      .Field("hairsMaterial", &W::hairsMaterial)
      .Field("clothsMaterial", &W::clothsMaterial)
      .Field("eyesMaterial1", &W::eyesMaterial1)
      .Field("hairsMaterial1", &W::hairsMaterial1)
      .Field("clothsMaterial1", &W::clothsMaterial1)
      .Op("openPanel", &W::openPanel);
  r.Component<CutsceneShoes>("CutsceneShoes").Field("ShoesCutscenes", &CutsceneShoes::ShoesCutscenes);
  r.Component<changeDressScript>("changeDressScript")
      .Field("delay", &changeDressScript::delay)
      .Field("player", &changeDressScript::player)
      .Field("controllerWithdress", &changeDressScript::controllerWithdress)
      .Field("spawnOnly", &changeDressScript::spawnOnly)
      .Field("dressSpawnpoint", &changeDressScript::dressSpawnpoint)
      .Field("dress", &changeDressScript::dress);
  r.Component<changeAnimationController>("changeAnimationController")
      .Field("delay", &changeAnimationController::delay)
      .Field("newController", &changeAnimationController::newController)
      .Field("anim", &changeAnimationController::anim);
}

void RegisterSetPieces(io::Registry& r) {
  using P = trumptplay;
  r.Component<P>("trumptplay")
      .Field("clip", &P::clip)
      .Field("Player", &P::Player)
      .Field("animator", &P::animator)
      .Field("Trumpet", &P::Trumpet)
      .Field("Trumpet1", &P::Trumpet1)
      .Field("cts", &P::cts)
      .Field("cts1", &P::cts1)
      .Field("CurrentLevelGO", &P::CurrentLevelGO)
      .Field("tasktrigger", &P::tasktrigger)
      .Field("tasktrigger1", &P::tasktrigger1)
      .Field("Dest", &P::Dest)
      .Field("Particles", &P::Particles)
      .Field("Playbutton", &P::Playbutton)
      .Field("Playbutton1", &P::Playbutton1)
      .Field("timelineDelay", &P::timelineDelay)
      .Field("timelineDelay1", &P::timelineDelay1)
      .Field("mobileui", &P::mobileui)
      .Field("screenui", &P::screenui)
      .Op("pick", &P::pick)
      .Op("play", &P::play)
      .Op("play2", &P::play2)
      .Op("CtsActive", &P::CtsActive)
      .Op("CtsinActive", &P::CtsinActive);
  using O = onPickTrampoline;
  r.Component<O>("onPickTrampoline")
      .Field("Camera", &O::Camera)
      .Field("DriveCamera", &O::DriveCamera)
      .Field("Sound", &O::Sound)
      .Field("ScreenUI", &O::ScreenUI)
      .Field("GamePlayUI", &O::GamePlayUI)
      .Field("CameraforDaughter", &O::CameraforDaughter)
      .Field("PickupPos", &O::PickupPos)
      .Field("Player", &O::Player)
      .Field("_player", &O::_player)
      .Op("pickTrampoline", &O::pickTrampoline)
      .Op("AwakeDaughter", &O::AwakeDaughter);
  r.Component<pregnantshape>("pregnantshape")
      .Field("mesh", &pregnantshape::mesh)
      .Op("SetBlendShape", &pregnantshape::SetBlendShapeSetting);
  r.Component<pregnantwalk>("pregnantwalk")
      .Field("animator", &pregnantwalk::animator)
      .Field("controllers", &pregnantwalk::controllers)
      .Op("PregnantWalk", &pregnantwalk::PregnantWalk)
      .Op("Level19Parcel", &pregnantwalk::Level19Parcel)
      .Op("NormalWalk", &pregnantwalk::NormalWalk);
  r.Component<Level10animator>("Level10animator")
      .Field("delay", &Level10animator::delay)
      .Field("player", &Level10animator::player)
      .Field("controllerWithdress", &Level10animator::controllerWithdress)
      .Field("spawnOnly", &Level10animator::spawnOnly)
      .Field("dressSpawnpoint", &Level10animator::dressSpawnpoint)
      .Field("dress", &Level10animator::dress)
      .Op("ChangeController", &Level10animator::ChangeController);
  using Q = playerpositionandrotation;
  r.Component<Q>("playerpositionandrotation")
      .Field("Level1", &Q::Level1)
      .Field("Level1_1", &Q::Level1_1)
      .Field("Level3", &Q::Level3)
      .Field("Level3_1", &Q::Level3_1)
      .Field("Level3_2", &Q::Level3_2)
      .Field("Level4_1", &Q::Level4_1)
      .Field("Level4_2", &Q::Level4_2)
      .Field("_Camera", &Q::_Camera)
      .Field("_Player", &Q::_Player)
      .Op("setPosRot1", &Q::setPosRot1)
      .Op("setplayerposinCts", &Q::setplayerposinCts)
      .Op("level3task2Pos", &Q::level3task2Pos)
      .Op("level3task3Pos", &Q::level3task3Pos)
      .Op("level3task4Pos", &Q::level3task4Pos)
      .Op("level4task1Pos", &Q::level4task1Pos)
      .Op("level4task2Pos", &Q::level4task2Pos);
  r.Component<coin>("coin")
      .Field("score", &coin::score)
      .Field("explode", &coin::explode)
      .Field("scoreText", &coin::scoreText);
  r.Component<RotateChar>("RotateChar").Field("speed", &RotateChar::speed);
}

void RegisterHelpers(io::Registry& r) {
  using E = EnablerDisabler;
  r.Component<E>("EnablerDisabler")
      .Field("mobileUIBasic", &E::mobileUIBasic)
      .Field("show", &E::show)
      .Field("delay", &E::delay)
      .Field("PlayerFlag", &E::PlayerFlag)
      .Field("Player", &E::Player)
      .Field("playercamFlag", &E::playercamFlag)
      .Field("playerCam", &E::playerCam)
      .Field("playerUIFlag", &E::playerUIFlag)
      .Field("PlayerUI", &E::PlayerUI)
      .Field("carFlag", &E::carFlag)
      .Field("car", &E::car)
      .Field("carcamFlag", &E::carcamFlag)
      .Field("carCam", &E::carCam)
      .Field("carUIFlag", &E::carUIFlag)
      .Field("carUI", &E::carUI);
  r.Component<Events>("Events")
      .Field("MoileUIBasic", &Events::MoileUIBasic)
      .Field("PlayerCamera", &Events::PlayerCamera)
      .Field("CarUi", &Events::CarUi)
      .Field("CarCamera", &Events::CarCamera)
      .Field("onEnable", &Events::onEnable);
  r.Component<EventsTrigger>("EventsTrigger")
      .Field("Onenable", &EventsTrigger::Onenable)
      .Field("Ondisable", &EventsTrigger::Ondisable)
      .Field("Ontrigger", &EventsTrigger::Ontrigger);
  r.Component<EnableDisableEventTriggerer>("EnableDisableEventTriggerer")
      .Field("delayTime", &EnableDisableEventTriggerer::delayTime)
      .Field("startEvent", &EnableDisableEventTriggerer::startEvent)
      .Field("enableEvent", &EnableDisableEventTriggerer::enableEvent)
      .Field("disableEvent", &EnableDisableEventTriggerer::disableEvent);
  r.Component<onEnableDisable>("onEnableDisable")
      .Field("onEnableoBject", &onEnableDisable::onEnableoBject)
      .Field("onDisableoBject", &onEnableDisable::onDisableoBject);
  r.Component<triggerevents>("triggerevents")
      .Field("ontriggerenter", &triggerevents::ontriggerenter)
      .Field("ontriggerstay", &triggerevents::ontriggerstay)
      .Field("ontriggerexit", &triggerevents::ontriggerexit);
  r.Component<enableEvents>("enableEvents")
      .Field("onenable", &enableEvents::onenable)
      .Field("ondisable", &enableEvents::ondisable)
      .Field("MobileUI", &enableEvents::MobileUI)
      .Field("ScreenUI", &enableEvents::ScreenUI);
  r.Component<timelieContectActivator>("timelieContectActivator")
      .Field("activateThis", &timelieContectActivator::activateThis)
      .Field("delay", &timelieContectActivator::delay);
  r.Component<CameraOffForTimneline>("CameraOffForTimneline").Field("cam", &CameraOffForTimneline::cam);
  r.Component<thirdtpcamera>("thirdtpcamera").Field("tpcameras", &thirdtpcamera::tpcameras);
  r.Component<tpcamraonoff>("tpcamraonoff").Field("tpcamera", &tpcamraonoff::tpcamera);
  r.Component<openEnv>("openEnv").Field("environment", &openEnv::environment);
  r.Component<actionbutton>("actionbutton").Field("Actionbutton", &actionbutton::Actionbutton);
  r.Component<disableobjects>("disableobjects").Field("parcel", &disableobjects::parcel);
  r.Component<CloseCarAssasoroes>("CloseCarAssasoroes").Field("carAssasories", &CloseCarAssasoroes::carAssasories);
  r.Component<destroyp>("destroyp").Field("time", &destroyp::time);
  using S = SCScaleTween;
  r.Component<S>("SCScaleTween")
      .Field("scalFlag", &S::scalFlag)
      .Field("sloopFlag", &S::sloopFlag)
      .Field("vScale", &S::vScale)
      .Field("sDelay", &S::sDelay)
      .Field("stime", &S::stime)
      .Field("moveX", &S::moveX)
      .Field("vMoveX", &S::vMoveX)
      .Field("mXDelay", &S::mXDelay)
      .Field("mXtime", &S::mXtime)
      .Field("moveY", &S::moveY)
      .Field("vMoveY", &S::vMoveY)
      .Field("mYDelay", &S::mYDelay)
      .Field("mYtime", &S::mYtime)
      .Field("rotateZ", &S::rotateZ)
      .Field("vRotateZ", &S::vRotateZ)
      .Field("rDelay", &S::rDelay)
      .Field("rtime", &S::rtime);
  r.Component<temp>("temp").Field("agent", &temp::agent).Field("paleyr", &temp::paleyr);
  r.Component<testScript>("testScript")
      .Field("dir", &testScript::dir)
      .Field("player", &testScript::player)
      .Field("thirdcamera", &testScript::thirdcamera);
  r.Component<MeshCombinerScript>("MeshCombinerScript").Field("objectMaterial", &MeshCombinerScript::objectMaterial);
  r.Component<cameradrive>("cameradrive").Field("CameraDrive", &cameradrive::CameraDrive);
  r.Component<onawake>("onawake");
  r.Component<onenables>("onenables");
  r.Struct<test2dArray::rowData>("test2dArray.rowData").Field("column", &test2dArray::rowData::column);
  r.Struct<test2dArray>("test2dArray").Field("row", &test2dArray::row);
}

void RegisterCompanions(io::Registry& r) {
  r.Component<level26>("level26")
      .Field("MobileUI", &level26::MobileUI)
      .Field("TpCamera", &level26::TpCamera)
      .Field("DriveUI", &level26::DriveUI)
      .Field("DriveCamera", &level26::DriveCamera)
      .Op("Level26call", &level26::Level26call);
  r.Component<carsUI>("carsUI").Field("Car", &carsUI::Car);
  r.Component<destinationDirection>("destinationDirection").Field("target", &destinationDirection::target);
  r.Component<pet>("pet")
      .Field("Player", &pet::Player)
      .Field("selectedPlayer", &pet::selectedPlayer)
      .Field("MaxIdleAniations", &pet::MaxIdleAniations)
      .Field("idleAnimselection", &pet::idleAnimselection)
      .Field("idleAnimselectionFlag", &pet::idleAnimselectionFlag)
      .Field("anim", &pet::anim)
      .Field("dis", &pet::dis)
      .Field("agent", &pet::agent)
      .Field("selectSpawn", &pet::selectSpawn);
  r.Component<playerPet>("playerPet");
  r.Component<HideMeshes>("HideMeshes")
      .Field("objectToDisable", &HideMeshes::objectToDisable)
      .Field("meshRenderer", &HideMeshes::meshRenderer)
      .Op("UpdateAfter", &HideMeshes::UpdateAfter);
}

}  // namespace

void RegisterLevelTypes(io::Registry& r) {
  RegisterLevelHandeler(r);
  RegisterTasks(r);
  RegisterCompletion(r);
  RegisterWardrobe(r);
  RegisterSetPieces(r);
  RegisterHelpers(r);
  RegisterCompanions(r);
}
