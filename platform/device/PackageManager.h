#pragma once
// The device's package manager as an application sees it: which games are installed (through their launch
// intents) and starting activities (opening a store page or another game). The world side decides what is
// installed: the device profile's "installedPackages", a scenario action, or tests through SetInstalled.
//
//   auto& pm = eng::Device::Current().packageManager();
//   if (pm.GetLaunchIntentForPackage("com.maker.other")) { /* installed */ }
//   pm.StartActivity(eng::Intent::View(storeAddress));
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct Intent {
  static constexpr const char* kActionMain = "android.intent.action.MAIN";
  static constexpr const char* kActionView = "android.intent.action.VIEW";
  std::string action;
  std::string data;         // the address a view intent opens
  std::string packageName;  // the package a launch intent starts
  static Intent View(std::string address) { return Intent{kActionView, std::move(address), {}}; }
};

class Device;

class PackageManager {
 public:
  explicit PackageManager(Device& device) : device_(device) {}

  // The launch intent of an installed package, none otherwise. Throws std::runtime_error while the world
  // side makes lookups fail (FailLookups), as the platform bridge can.
  std::optional<Intent> GetLaunchIntentForPackage(std::string_view packageName) const;
  // A view intent opens its address through the device (recorded in Device::openedUrls); a launch intent
  // is recorded in launchedPackages(). Every started intent is kept in startedActivities().
  void StartActivity(const Intent& intent);

  // ---- world side ----
  void SetInstalled(std::string_view packageName, bool installed);
  bool IsInstalled(std::string_view packageName) const;
  void SetInstalledPackages(std::vector<std::string> packages) { installed_ = std::move(packages); }
  const std::vector<std::string>& installedPackages() const { return installed_; }
  // Non-empty: every lookup throws with this message; empty: lookups answer again.
  void FailLookups(std::string message) { lookupFailure_ = std::move(message); }
  const std::vector<Intent>& startedActivities() const { return started_; }
  const std::vector<std::string>& launchedPackages() const { return launched_; }

 private:
  Device& device_;
  std::vector<std::string> installed_;
  std::string lookupFailure_;
  std::vector<Intent> started_;
  std::vector<std::string> launched_;
};

}  // namespace eng
