/*
 * Checks how the simulated package manager answers launch lookups and records started activities,
 * and how a profile's list of installed packages is parsed. The tests that need a device open an
 * engine scope before asking for Device::Current(); the parsing test needs neither.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"

using namespace eng;

TEST(PackageManagerTest, ProfileSaysWhatIsInstalledAndTheWorldSideChangesIt) {
  Engine e;
  Engine::Scope scope(e);
  Device& device = Device::Current();
  DeviceProfile p;
  std::string error;
  ASSERT_TRUE(DeviceProfile::Parse(R"({"installedPackages": ["com.maker.a", "com.maker.b"]})", p, error)) << error;
  // Parse only fills the profile object; the device knows of the packages once the profile is
  // applied.
  device.ApplyProfile(p);
  PackageManager& pm = device.packageManager();
  auto intent = pm.GetLaunchIntentForPackage("com.maker.b");
  ASSERT_TRUE(intent.has_value());
  EXPECT_EQ(intent->packageName, "com.maker.b");
  EXPECT_FALSE(pm.GetLaunchIntentForPackage("com.maker.c"));
  EXPECT_FALSE(pm.GetLaunchIntentForPackage(""));

  pm.SetInstalled("com.maker.c", true);
  pm.SetInstalled("com.maker.a", false);
  EXPECT_TRUE(pm.GetLaunchIntentForPackage("com.maker.c"));
  EXPECT_FALSE(pm.GetLaunchIntentForPackage("com.maker.a"));

  // While a failure is set, a lookup throws even for an installed package. The installed list
  // survives it, so com.maker.c is found again afterwards.
  pm.FailLookups("bridge down");
  EXPECT_THROW(pm.GetLaunchIntentForPackage("com.maker.c"), std::runtime_error);
  pm.FailLookups("");
  EXPECT_TRUE(pm.GetLaunchIntentForPackage("com.maker.c"));
}

TEST(PackageManagerTest, ViewIntentOpensTheAddressLaunchIntentStartsTheGame) {
  Engine e;
  Engine::Scope scope(e);
  Device& device = Device::Current();
  device.packageManager().StartActivity(Intent::View("https://play.google.com/store/apps/details?id=x"));
  // This intent carries a package name and no address, so it counts as a launch and adds nothing
  // to the opened addresses. Both intents appear among the started activities.
  device.packageManager().StartActivity(Intent{Intent::kActionMain, {}, "com.maker.a"});
  ASSERT_EQ(device.openedUrls().size(), 1u);
  EXPECT_EQ(device.openedUrls()[0], "https://play.google.com/store/apps/details?id=x");
  EXPECT_EQ(device.packageManager().launchedPackages(), std::vector<std::string>{"com.maker.a"});
  EXPECT_EQ(device.packageManager().startedActivities().size(), 2u);
}

TEST(PackageManagerTest, MalformedInstalledListIsRefused) {
  // The list must be an array, and its elements must be text: a bare string and a number are both
  // refused.
  for (const char* doc : {R"({"installedPackages": "com.a"})", R"({"installedPackages": [1]})",
                          R"({"installedPackages": [""]})"}) {
    DeviceProfile p;
    std::string error;
    EXPECT_FALSE(DeviceProfile::Parse(doc, p, error)) << doc;
    // The message has to name the setting at fault.
    EXPECT_NE(error.find("installedPackages"), std::string::npos) << error;
  }
}
