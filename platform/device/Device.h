#pragma once
// The device the game runs on, described by a profile file (assets/devices/*.json), and its services:
// opening addresses, quitting, vibration, screen sleep, resolution, quality presets and frame pacing.
// The world side changes reachability, the profile, and sends the application to the background.
//
// Profile file:
// { "name": "phone-2gb", "systemMemorySize": 2048, "screenWidth": 720, "screenHeight": 1600, "dpi": 320,
//   "internetReachability": "ReachableViaLocalAreaNetwork", "identifier": "com.example.game",
//   "version": "1.0", "productName": "Game", "companyName": "Studio", "platform": "Android",
//   "isEditor": false, "deviceModel": "Phone", "qualityLevels": ["Very Low", ...], "qualityLevel": 2,
//   "installedPackages": ["com.maker.othergame"] }
// Every member is optional; a missing one keeps the default below.
#include <functional>
#include <string>
#include <vector>

#include "platform/device/PackageManager.h"

namespace io { class Registry; }

namespace eng {

class Engine;

enum class CursorLockMode { None, Locked, Confined };
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };
enum class RuntimePlatform { Android, IPhonePlayer, LinuxEditor, LinuxPlayer, WindowsEditor, WindowsPlayer,
                             OSXEditor, OSXPlayer, WebGLPlayer };
const char* RuntimePlatformName(RuntimePlatform p);
const char* NetworkReachabilityName(NetworkReachability r);

struct Resolution {
  int width = 0;
  int height = 0;
  int refreshRate = 60;
  friend bool operator==(Resolution, Resolution) = default;
};

struct DeviceProfile {
  std::string name = "default";
  int systemMemorySize = 4096;  // MB
  int screenWidth = 1080;
  int screenHeight = 2400;
  float dpi = 420;
  NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  std::string identifier = "com.example.lifesim";
  std::string version = "1.0";
  std::string productName = "LifeSim";
  std::string companyName = "LifeSim";
  RuntimePlatform platform = RuntimePlatform::Android;
  bool isEditor = false;
  std::string deviceModel = "Generic Phone";
  std::vector<std::string> qualityLevels = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
  int qualityLevel = 2;
  // Other applications installed on the device (package names), as its package manager reports them.
  std::vector<std::string> installedPackages;

  // Parses a profile document; false with the reason (and `out` untouched) when it is malformed.
  static bool Parse(const std::string& json, DeviceProfile& out, std::string& error);
};

// Screen sleep settings, as the platform names them.
namespace SleepTimeout {
constexpr int NeverSleep = -1;
constexpr int SystemSetting = -2;
}  // namespace SleepTimeout

class Device {
 public:
  Device() { ApplyProfile(DeviceProfile{}); }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // The device of `engine` (installed with the default profile on first use).
  static Device& Of(Engine& engine);
  // The device of the current engine.
  static Device& Current();

  const DeviceProfile& profile() const { return profile_; }
  // Reads a profile file; a missing or malformed file logs "Device profile '<path>': <reason>", returns
  // false and keeps the previous profile.
  bool LoadProfile(const std::string& path, std::string* error = nullptr);
  // Takes a profile: memory, screen, reachability, identity, quality presets; the resolution goes back
  // to the profile's screen and the quality level to the profile's one.
  void ApplyProfile(const DeviceProfile& p);

  // ---- identity and state ----
  int systemMemorySize() const { return profile_.systemMemorySize; }
  NetworkReachability internetReachability() const { return reachability_; }

  // ---- services ----
  // Recorded in openedUrls(); the hook (a browser view) is told as well.
  void OpenURL(const std::string& address);
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }
  std::function<void(const std::string&)> onOpenURL;
  // Asks the current engine to quit.
  void Quit();
  void Vibrate() { ++vibrations_; }
  int vibrationCount() const { return vibrations_; }
  int sleepTimeout() const { return sleepTimeout_; }
  void SetSleepTimeout(int value) { sleepTimeout_ = value; }

  // Installed applications and starting activities; its world side says what is installed.
  PackageManager& packageManager() { return packages_; }
  const PackageManager& packageManager() const { return packages_; }

  // ---- screen ----
  int screenWidth() const { return resolution_.width; }
  int screenHeight() const { return resolution_.height; }
  float dpi() const { return profile_.dpi; }
  Resolution currentResolution() const { return resolution_; }
  // Non-positive sizes are refused with a logged warning.
  void SetResolution(int width, int height, bool fullscreen);
  bool fullScreen() const { return fullScreen_; }
  void SetFullScreen(bool value) { fullScreen_ = value; }
  int resolutionChanges() const { return resolutionChanges_; }

  // ---- quality and pacing ----
  const std::vector<std::string>& qualityNames() const { return profile_.qualityLevels; }
  int GetQualityLevel() const { return qualityLevel_; }
  // An index outside the preset list logs a warning and keeps the current level.
  void SetQualityLevel(int level, bool applyExpensiveChanges = true);
  bool lastQualityChangeExpensive() const { return lastExpensive_; }
  int vSyncCount() const { return vSyncCount_; }
  void SetVSyncCount(int v) { vSyncCount_ = v < 0 ? 0 : (v > 4 ? 4 : v); }
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; ++targetFrameRateChanges_; }
  int targetFrameRateChanges() const { return targetFrameRateChanges_; }

  // ---- world side ----
  void SetInternetReachability(NetworkReachability r) { reachability_ = r; }
  // Focus and pause notifications go to every component (OnApplicationFocus / OnApplicationPause).
  void SendToBackground(Engine& engine);
  void ReturnToForeground(Engine& engine);

  // The pointer cursor: shown or hidden, free or locked to the window.
  bool cursorVisible() const { return cursorVisible_; }
  void SetCursorVisible(bool v) { cursorVisible_ = v; }
  CursorLockMode cursorLockState() const { return cursorLock_; }
  void SetCursorLockState(CursorLockMode m) { cursorLock_ = m; }

 private:
  bool cursorVisible_ = true;
  CursorLockMode cursorLock_ = CursorLockMode::None;
  DeviceProfile profile_;
  NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
  Resolution resolution_;
  bool fullScreen_ = true;
  int sleepTimeout_ = SleepTimeout::SystemSetting;
  int qualityLevel_ = 2;
  bool lastExpensive_ = false;
  int vSyncCount_ = 1;
  int targetFrameRate_ = -1;
  int targetFrameRateChanges_ = 0;
  int resolutionChanges_ = 0;
  int vibrations_ = 0;
  std::vector<std::string> openedUrls_;
  PackageManager packages_{*this};
};

// Facades on the current engine's device, in the engine's vocabulary. The fixed physics step is
// eng::Time::SetFixedDeltaTime.
namespace Application {
NetworkReachability internetReachability();
std::string identifier();
std::string version();
std::string productName();
std::string companyName();
RuntimePlatform platform();
bool isEditor();
bool isMobilePlatform();
void OpenURL(const std::string& address);
int targetFrameRate();
void SetTargetFrameRate(int fps);
}  // namespace Application

namespace SystemInfo {
int systemMemorySize();
std::string deviceModel();
}  // namespace SystemInfo

namespace Screen {
int width();
int height();
float dpi();
Resolution currentResolution();
void SetResolution(int width, int height, bool fullscreen);
bool fullScreen();
void SetFullScreen(bool value);
int sleepTimeout();
void SetSleepTimeout(int value);
}  // namespace Screen

namespace QualitySettings {
std::vector<std::string> names();
int GetQualityLevel();
void SetQualityLevel(int level, bool applyExpensiveChanges = true);
int vSyncCount();
void SetVSyncCount(int value);
}  // namespace QualitySettings

namespace Handheld {
void Vibrate();
}  // namespace Handheld

namespace Cursor {
bool visible();
void SetVisible(bool value);
CursorLockMode lockState();
void SetLockState(CursorLockMode mode);
}  // namespace Cursor

// The NetworkReachability and RuntimePlatform enums.
void RegisterDeviceTypes(io::Registry& r);

}  // namespace eng
