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

void RegisterTasks(io::Registry& r) {
  using T = TaskHandeler;
  r.Component<T>("TaskHandeler")
      IO_FIELDS(T, _tpsCamera, state1, audioData, startWithPlayer, playerFlag, Player, spawnPoint, Pets,
                   selectedPet, selectedPlayer, carFlag, car, carspawnPoint, target, startingWait,
                   LevelDecPanel, LevelDec, LevelDecCloesBtn, GameControllerActive, ScreenUI, Timelines,
                   TaskAssets, TaskButton, Taskdec, taskNo, DriveCamera, DriveCanvas, MobileUI, inHouseLevel,
                   countVibration)
      IO_OPS(T, StartNewTask, BtnTaskPress, StartWait, PetEnabler, PetDisabler, DoVibrate,
                DoMultipleVibration, closeLevelDialoguefor2, LevelDecComplted);
  r.Component<AutoTaskStart>("AutoTaskStart")
      IO_FIELDS(AutoTaskStart, CurrentLevelGO, timelineDelay);
  r.Component<TaskButtonEnabeler>("TaskButtonEnabeler") IO_FIELDS(TaskButtonEnabeler, TaskButton);
  r.Component<TaskOnEnable>("TaskOnEnable")
      IO_FIELDS(TaskOnEnable, taskpanel, Confetti, TaskEnable, GamePlayUI, ScreenUI)
      IO_OPS(TaskOnEnable, OnNextTask);
  r.Component<SpawnOnTask>("SpawnOnTask")
      IO_FIELDS(SpawnOnTask, player, spawnPoint, HasCar, target, Pets, selectedPet, selectedPlayer);
  r.Component<PetEnabler>("PetEnabler")
      IO_FIELDS(PetEnabler, taskHandelerScript, petEnable);
  r.Component<PlayerControllerEnabler>("PlayerControllerEnabler")
      IO_FIELDS(PlayerControllerEnabler, RotateMobileUI, state)
      IO_OPS(PlayerControllerEnabler, changeControllerPosition);
  r.Component<daughterTask>("daughterTask")
      IO_FIELDS(daughterTask, GameControllerActive, ScreenUI, LevelDecPanel, LevelDec, LevelDesc, Player1,
                              Player2, Camera1, Camera2, _tpsCamera, state1);
}

void RegisterCompletion(io::Registry& r) {
  using C = LevelComplete;
  r.Component<C>("LevelComplete")
      IO_FIELDS(C, LastTaskDescription, playButtonOnLastLevel, nextBtnForLastLevel, CompleteLevelPanel,
                   delay, HasEndingTimeline, EndingTimeLine, LastTaskPathAssets, RateUsPanel, currentLevel);
  r.Component<CountDouwn>("CountDouwn")
      IO_FIELDS(CountDouwn, countdownDuration, timer, countdownText, Timer, LoadNextLevel, LevelComplete,
                            TaskComplete)
      IO_OPS(CountDouwn, LoadNextLVL, OnNextTask);
}

void RegisterWardrobe(io::Registry& r) {
  using W = CustomizationInGame;
  r.Component<W>("CustomizationInGame")
      IO_FIELDS(W, smallPanels, eyesMaterial, hairsMaterial, clothsMaterial, eyesMaterial1, hairsMaterial1,
                   clothsMaterial1)
      IO_OPS(W, openPanel);
  r.Component<CutsceneShoes>("CutsceneShoes") IO_FIELDS(CutsceneShoes, ShoesCutscenes);
  r.Component<changeDressScript>("changeDressScript")
      IO_FIELDS(changeDressScript, delay, player, controllerWithdress, spawnOnly, dressSpawnpoint, dress);
  r.Component<changeAnimationController>("changeAnimationController")
      IO_FIELDS(changeAnimationController, delay, newController, anim);
}

void RegisterSetPieces(io::Registry& r) {
  using P = trumptplay;
  r.Component<P>("trumptplay")
      IO_FIELDS(P, clip, Player, animator, Trumpet, Trumpet1, cts, cts1, CurrentLevelGO, tasktrigger,
                   tasktrigger1, Dest, Particles, Playbutton, Playbutton1, timelineDelay, timelineDelay1,
                   mobileui, screenui)
      IO_OPS(P, pick, play, play2, CtsActive, CtsinActive);
  using O = onPickTrampoline;
  r.Component<O>("onPickTrampoline")
      IO_FIELDS(O, Camera, DriveCamera, Sound, ScreenUI, GamePlayUI, CameraforDaughter, PickupPos, Player,
                   _player)
      IO_OPS(O, pickTrampoline, AwakeDaughter);
  r.Component<pregnantshape>("pregnantshape")
      IO_FIELDS(pregnantshape, mesh)
      .Op("SetBlendShape", &pregnantshape::SetBlendShapeSetting);
  r.Component<pregnantwalk>("pregnantwalk")
      IO_FIELDS(pregnantwalk, animator, controllers)
      IO_OPS(pregnantwalk, PregnantWalk, Level19Parcel, NormalWalk);
  r.Component<Level10animator>("Level10animator")
      IO_FIELDS(Level10animator, delay, player, controllerWithdress, spawnOnly, dressSpawnpoint, dress)
      IO_OPS(Level10animator, ChangeController);
  using Q = playerpositionandrotation;
  r.Component<Q>("playerpositionandrotation")
      IO_FIELDS(Q, Level1, Level1_1, Level3, Level3_1, Level3_2, Level4_1, Level4_2, _Camera, _Player)
      IO_OPS(Q, setPosRot1, setplayerposinCts, level3task2Pos, level3task3Pos, level3task4Pos,
                level4task1Pos, level4task2Pos);
  r.Component<coin>("coin")
      IO_FIELDS(coin, score, explode, scoreText);
  r.Component<RotateChar>("RotateChar") IO_FIELDS(RotateChar, speed);
}

void RegisterHelpers(io::Registry& r) {
  using E = EnablerDisabler;
  r.Component<E>("EnablerDisabler")
      IO_FIELDS(E, mobileUIBasic, show, delay, PlayerFlag, Player, playercamFlag, playerCam, playerUIFlag,
                   PlayerUI, carFlag, car, carcamFlag, carCam, carUIFlag, carUI);
  r.Component<Events>("Events")
      IO_FIELDS(Events, MoileUIBasic, PlayerCamera, CarUi, CarCamera, onEnable);
  r.Component<EventsTrigger>("EventsTrigger")
      IO_FIELDS(EventsTrigger, Onenable, Ondisable, Ontrigger);
  r.Component<EnableDisableEventTriggerer>("EnableDisableEventTriggerer")
      IO_FIELDS(EnableDisableEventTriggerer, delayTime, startEvent, enableEvent, disableEvent);
  r.Component<onEnableDisable>("onEnableDisable")
      IO_FIELDS(onEnableDisable, onEnableoBject, onDisableoBject);
  r.Component<triggerevents>("triggerevents")
      IO_FIELDS(triggerevents, ontriggerenter, ontriggerstay, ontriggerexit);
  r.Component<enableEvents>("enableEvents")
      IO_FIELDS(enableEvents, onenable, ondisable, MobileUI, ScreenUI);
  r.Component<timelieContectActivator>("timelieContectActivator")
      IO_FIELDS(timelieContectActivator, activateThis, delay);
  r.Component<CameraOffForTimneline>("CameraOffForTimneline") IO_FIELDS(CameraOffForTimneline, cam);
  r.Component<thirdtpcamera>("thirdtpcamera") IO_FIELDS(thirdtpcamera, tpcameras);
  r.Component<tpcamraonoff>("tpcamraonoff") IO_FIELDS(tpcamraonoff, tpcamera);
  r.Component<openEnv>("openEnv") IO_FIELDS(openEnv, environment);
  r.Component<actionbutton>("actionbutton") IO_FIELDS(actionbutton, Actionbutton);
  r.Component<disableobjects>("disableobjects") IO_FIELDS(disableobjects, parcel);
  r.Component<CloseCarAssasoroes>("CloseCarAssasoroes") IO_FIELDS(CloseCarAssasoroes, carAssasories);
  r.Component<destroyp>("destroyp") IO_FIELDS(destroyp, time);
  using S = SCScaleTween;
  r.Component<S>("SCScaleTween")
      IO_FIELDS(S, scalFlag, sloopFlag, vScale, sDelay, stime, moveX, vMoveX, mXDelay, mXtime, moveY, vMoveY,
                   mYDelay, mYtime, rotateZ, vRotateZ, rDelay, rtime);
  r.Component<temp>("temp") IO_FIELDS(temp, agent, paleyr);
  r.Component<testScript>("testScript")
      IO_FIELDS(testScript, dir, player, thirdcamera);
  r.Component<MeshCombinerScript>("MeshCombinerScript") IO_FIELDS(MeshCombinerScript, objectMaterial);
  r.Component<cameradrive>("cameradrive") IO_FIELDS(cameradrive, CameraDrive);
  r.Component<onawake>("onawake");
  r.Component<onenables>("onenables");
  r.Struct<test2dArray::rowData>("test2dArray.rowData") IO_FIELDS(test2dArray::rowData, column);
  r.Struct<test2dArray>("test2dArray") IO_FIELDS(test2dArray, row);
}

void RegisterCompanions(io::Registry& r) {
  r.Component<level26>("level26")
      IO_FIELDS(level26, MobileUI, TpCamera, DriveUI, DriveCamera)
      IO_OPS(level26, Level26call);
  r.Component<carsUI>("carsUI") IO_FIELDS(carsUI, Car);
  r.Component<destinationDirection>("destinationDirection") IO_FIELDS(destinationDirection, target);
  r.Component<pet>("pet")
      IO_FIELDS(pet, Player, selectedPlayer, MaxIdleAniations, idleAnimselection, idleAnimselectionFlag,
                     anim, dis, agent, selectSpawn);
  r.Component<playerPet>("playerPet");
  r.Component<HideMeshes>("HideMeshes")
      IO_FIELDS(HideMeshes, objectToDisable, meshRenderer)
      IO_OPS(HideMeshes, UpdateAfter);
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
