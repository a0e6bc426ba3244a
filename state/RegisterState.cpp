/*
 * Defines RegisterStateTypes, which registers the listed components and the SceneType enum in one
 * call.
 */
#include "state/RegisterState.h"

#include "platform/io/Registry.h"
#include "state/QualitySettingsAdjuster.h"
#include "state/SceneLoader.h"
#include "state/Splash.h"

IO_REGISTER_TYPES(RegisterStateTypes, Splash, InternetChek, SceneLoader, LoadHospitalLtwenty, SceneType,
                  QualitySettingsAdjuster)
