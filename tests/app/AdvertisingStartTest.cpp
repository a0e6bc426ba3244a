// The advertising object of scene 0 as the game boots it: remote settings and identifiers come over the
// real HTTP path from the maker's web host, and `game --remote FILE` replaces the remote template.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "ads/AdsManager.h"
#include "ads/core/AdsConfig.h"
#include "app/GameApp.h"
#include "platform/device/Device.h"
#include "platform/net/Http.h"
#include "platform/web/WebHost.h"

namespace fs = std::filesystem;

namespace {

class AdvertisingStartTest : public ::testing::Test {
 protected:
  fs::path root;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lifesim-adstart-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // Boots a game and plays `seconds` of scene 0, letting every answer of the web host arrive.
  std::unique_ptr<app::GameApp> Start(const std::string& remoteFile, bool offline, double seconds = 3) {
    app::Options o;
    o.dataDir = (root / "data").string();
    o.remoteFile = remoteFile;
    auto game = std::make_unique<app::GameApp>(o);
    game->engine().log().SetEchoLevel(eng::LogLevel::Off);
    std::string error;
    EXPECT_TRUE(game->Boot(error)) << error;
    eng::Engine::Scope scope(game->engine());
    if (offline) eng::Device::Current().SetInternetReachability(eng::NetworkReachability::NotReachable);
    EXPECT_TRUE(game->StartScene0(&error)) << error;
    for (double t = 0; t < seconds; t += 0.05) {
      game->engine().EnsureService<eng::HttpClient>().WaitIdle(5);
      game->engine().Step(0.05);
    }
    return game;
  }
};

}  // namespace

TEST_F(AdvertisingStartTest, RemoteSettingsAndIdentifiersComeFromTheWebHost) {
  auto game = Start("", false);
  eng::Engine::Scope scope(game->engine());
  ads::AdsConfigSource* source = ads::AdsConfigSource::Instance();
  ASSERT_NE(source, nullptr);
  ASSERT_NE(source->adsConfigAndroid, nullptr);
  EXPECT_EQ(source->adsConfigAndroid->InterstitialID, "admob-interstitialid");
  EXPECT_EQ(source->adsConfigAndroid->PackageName, "com.lifesim.mother");
  EXPECT_TRUE(game->engine().log().Contains("Remote => Remote data loaded and ready for use."));
  EXPECT_FALSE(game->engine().log().Contains("Error downloading JSON file"));
  EXPECT_GE(game->engine().EnsureService<eng::WebHost>().requests(), 2);
  EXPECT_EQ(AdsManager::Instance()->interstitial_value, "AIM");
}

TEST_F(AdvertisingStartTest, ARemoteFileGivenOnTheCommandLineReplacesTheTemplate) {
  fs::path remote = root / "remote.json";
  std::ofstream(remote) << R"({"parameters": {"interstitial": {"defaultValue": {"value": "MIA"}},
                                              "CP_Ads": {"defaultValue": {"value": "false"}}}})";
  auto game = Start(remote.string(), false);
  eng::Engine::Scope scope(game->engine());
  EXPECT_EQ(AdsManager::Instance()->interstitial_value, "MIA");
  EXPECT_FALSE(AdsManager::Instance()->CP_Ads);
  EXPECT_TRUE(AdsManager::Instance()->DisableCPAds) << "computed at start-up step 2";
}

TEST_F(AdvertisingStartTest, OfflineThePackagedIdentifiersAndTheDefaultsStand) {
  auto game = Start("", true);
  eng::Engine::Scope scope(game->engine());
  EXPECT_EQ(ads::AdsConfigSource::Instance()->adsConfigAndroid->InterstitialID, "admob-interstitialid");
  EXPECT_TRUE(game->engine().log().Contains("Error downloading JSON file: Network is unreachable"));
  EXPECT_TRUE(game->engine().log().Contains("Remote => FetchComplete was unsuccessful"));
  EXPECT_EQ(game->engine().EnsureService<eng::WebHost>().requests(), 0);
}
