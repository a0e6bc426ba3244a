/*
 * Supplies RegisterLevelTypes, which covers the types of level play, from scene helpers to the
 * coin, through one list of names.
 */
#include "level/LevelTypes.h"

#include "level/Companions.h"
#include "level/LevelComplete.h"
#include "level/LevelHandeler.h"
#include "level/SceneHelpers.h"
#include "level/SetPieces.h"
#include "level/TaskHandeler.h"
#include "level/Wardrobe.h"
#include "platform/io/Registry.h"

// The names pair with IO_REGISTER blocks such as those in SceneHelpers.cpp and SetPieces.cpp, so a
// new type is added in both places. test2dArray::rowData stands ahead of test2dArray, whose rows
// are made of it.
IO_REGISTER_TYPES(RegisterLevelTypes, LevelHandeler, TaskHandeler, AutoTaskStart, TaskButtonEnabeler,
                  TaskOnEnable, SpawnOnTask, PetEnabler, PlayerControllerEnabler, daughterTask, LevelComplete,
                  CountDouwn, CustomizationInGame, CutsceneShoes, changeDressScript, changeAnimationController,
                  trumptplay, onPickTrampoline, pregnantshape, pregnantwalk, Level10animator,
                  playerpositionandrotation, coin, RotateChar, EnablerDisabler, Events, EventsTrigger,
                  EnableDisableEventTriggerer, onEnableDisable, triggerevents, enableEvents,
                  timelieContectActivator, CameraOffForTimneline, thirdtpcamera, tpcamraonoff, openEnv,
                  actionbutton, disableobjects, CloseCarAssasoroes, destroyp, SCScaleTween, temp, testScript,
                  MeshCombinerScript, cameradrive, onawake, onenables, test2dArray::rowData, test2dArray,
                  level26, carsUI, destinationDirection, pet, playerPet, HideMeshes)
