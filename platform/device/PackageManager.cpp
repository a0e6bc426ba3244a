/*
 * Answers launch lookups from a list of installed names, and records each started intent before
 * passing view intents to the owning device and noting the package of others.
 */
#include "platform/device/PackageManager.h"

#include <algorithm>
#include <stdexcept>

#include "platform/device/Device.h"

namespace eng {

std::optional<Intent> PackageManager::GetLaunchIntentForPackage(std::string_view packageName) const {
  // Tested first, so a forced failure throws even for a package that is not installed.
  if (!lookupFailure_.empty()) throw std::runtime_error(lookupFailure_);
  if (!IsInstalled(packageName)) return std::nullopt;
  return Intent{Intent::kActionMain, {}, std::string(packageName)};
}

void PackageManager::StartActivity(const Intent& intent) {
  started_.push_back(intent);
  // The action decides first: a view intent that also names a package launches nothing. Launches
  // are not checked against the installed list.
  if (intent.action == Intent::kActionView) device_.OpenURL(intent.data);
  else if (!intent.packageName.empty()) launched_.push_back(intent.packageName);
}

void PackageManager::SetInstalled(std::string_view packageName, bool installed) {
  auto it = std::find(installed_.begin(), installed_.end(), packageName);
  if (installed && it == installed_.end()) installed_.emplace_back(packageName);
  if (!installed && it != installed_.end()) installed_.erase(it);
}

bool PackageManager::IsInstalled(std::string_view packageName) const {
  return !packageName.empty() && std::find(installed_.begin(), installed_.end(), packageName) != installed_.end();
}

}  // namespace eng
