#pragma once
namespace io { class Registry; }

// Splash, InternetChek, SceneLoader, LoadHospitalLtwenty, QualitySettingsAdjuster and SceneType.
void RegisterStateTypes(io::Registry& r);
