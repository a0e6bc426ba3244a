#pragma once
// The game's numbered scenes (build indices) and the named sub-scenes loaded additively into gameplay.
namespace Scenes {

// Splash screen and the long-lived service objects that survive every later load.
inline constexpr int Splash = 0;
// Main menu with its shops and the reward box.
inline constexpr int MainMenu = 1;
// All level roots, their tasks and the level session controller.
inline constexpr int Gameplay = 2;

// Sub-scenes streamed in by SceneLoader volumes.
inline constexpr const char* House = "House";
inline constexpr const char* Hospital = "Hospital";

// How long the splash stays, in seconds of scaled game time.
inline constexpr double SplashSeconds = 8.0;

}  // namespace Scenes
