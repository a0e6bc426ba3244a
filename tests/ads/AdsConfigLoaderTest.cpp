/*
 * Checks how the advertising identifiers are built up from three layers: the config asset, a
 * packaged text file and a JSON document fetched over HTTP. The fixture serves a temporary folder
 * through the web host, and Load() creates the loader and steps the engine until the download has
 * been answered. The tests then read the config object, the log and the recorded adapter calls.
 * The text parser is also tested alone, line by line, and the country lookup reuses the same host.
 */
#include "ads/AdsConfigLoader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "AdsWorld.h"
#include "platform/net/Http.h"
#include "platform/net/testserver/TestServer.h"
#include "platform/web/WebHost.h"

namespace fs = std::filesystem;

namespace {

// Builds the asset in memory under a fixed path, so a test varies only the contents.
std::shared_ptr<TextAsset> Text(std::string text) {
  auto t = std::make_shared<TextAsset>();
  t->path = "config/ads/android_ids.txt";
  t->text = std::move(text);
  return t;
}

// The advertising world with a configuration loader under the manager and a web host over a folder of
// its own, so a test can serve any identifier document at http://maker.test/ads/ids.json.
class ConfigTest : public ::testing::Test {
 protected:
  ConfigTest() {
    // The process id and test name keep the folders of tests running side by side apart.
    web = fs::temp_directory_path() / ("ads_web_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The subfolder must exist before Serve() is called, since an ofstream does not create
    // directories.
    fs::create_directories(web / "ads");
    std::string error;
    EXPECT_TRUE(w.engine.EnsureService<eng::WebHost>().Start(w.engine, web.string(), &error)) << error;
    android = std::make_shared<AdsConfigAndroid>();
    ios = std::make_shared<AdsConfigIOS>();
  }
  ~ConfigTest() override { fs::remove_all(web); }

  // The stream is a temporary, so the file is flushed and closed before the statement ends. A
  // second call truncates the file and so replaces the document.
  void Serve(const std::string& body) { std::ofstream(web / "ads" / "ids.json", std::ios::binary) << body; }

  // Adds the loader and runs until its download (if any) has been answered.
  AdsConfigLoader& Load(const std::string& textFile, const std::string& jsonLink) {
    android->JsonLink = jsonLink;
    loader = w.Create("AdsConfigLoader", &w.ads->transform())->AddComponent<AdsConfigLoader>();
    loader->adsConfigAndroid = android;
    loader->adsConfigIOS = ios;
    if (!textFile.empty()) loader->androidIdsTextFile = Text(textFile);
    // Each round waits for the HTTP client before stepping, so the result does not hang on how
    // fast the transfer runs. 40 steps of 0.05 give 2 seconds of engine time.
    for (int i = 0; i < 40; ++i) {
      w.engine.EnsureService<eng::HttpClient>().WaitIdle(5);
      w.engine.Step(0.05);
    }
    return *loader;
  }

  AdsWorld w;
  fs::path web;
  std::shared_ptr<AdsConfigAndroid> android;
  std::shared_ptr<AdsConfigIOS> ios;
  // Owned by its game object, not by the fixture. The pointer is stale once that object is
  // destroyed, until the next Load() sets it again.
  AdsConfigLoader* loader = nullptr;
};

}  // namespace

// InterstitialID passes through all three layers: "asset-inter", then "text-inter" from the file,
// then empty, because no element of the document names it. BannerID has no line in the file, so it
// goes from the asset's value straight to the document's.
TEST_F(ConfigTest, TheThreeLayersOverrideEachOtherAndTheAdaptersAreToldOfTheNewIds) {
  android->BannerID = "asset-banner";
  android->InterstitialID = "asset-inter";
  android->RewardedID = "asset-rewarded";
  Serve(R"({"Android": [{"RewardedID": "doc-rewarded-1", "BannerID": "doc-banner-1"},
                       {"RewardedID": "doc-rewarded-2", "BannerID": "doc-banner-2", "LevelPlayKey": "doc-key",
                        "DisableAdsVersion": "1.0"}]})");
  w.Mark();
  Load("InterstitialIDX:Xtext-inter\nRewardedIDX:Xtext-rewarded\n", "http://maker.test/ads/ids.json");
  // The document's last element stands; a member it lacks is emptied, whatever the layers below said.
  EXPECT_EQ(android->RewardedID, "doc-rewarded-2");
  EXPECT_EQ(android->BannerID, "doc-banner-2");
  EXPECT_EQ(android->LevelPlayKey, "doc-key");
  EXPECT_EQ(android->InterstitialID, "");
  EXPECT_EQ(android->PackageName, "default") << "only the 23 identifiers come from the document";
  EXPECT_EQ(w.Count("MAX.GetIds"), 2) << "once per element";
  EXPECT_FALSE(w.ads->Disable) << "DisableAdsVersion is consulted by nothing";
}

// Blanks around the name and the value are trimmed, as is the carriage return, so the first line
// yields exactly "text-inter". The empty line is skipped, and BundleCode is stored as the number
// 7.
TEST_F(ConfigTest, WithoutADownloadTheTextFileOverridesTheAsset) {
  android->BannerID = "asset-banner";
  android->InterstitialID = "asset-inter";
  Load("  InterstitialID X:X  text-inter \r\n\nBundleCodeX:X7\n", "");
  EXPECT_EQ(android->InterstitialID, "text-inter");
  EXPECT_EQ(android->BannerID, "asset-banner");
  EXPECT_EQ(android->BundleCode, 7);
  EXPECT_EQ(w.engine.EnsureService<eng::WebHost>().requests(), 0) << "an empty JsonLink asks nothing";
  EXPECT_EQ(w.Count("MAX.GetIds"), 0);
}

// A document is applied whole or not at all. In the "wrong type" case the first element is valid,
// yet RewardedID stays "text-rewarded" and never becomes "ok", because the second element is
// refused. The oversized body holds 1100 * 1024 = 1126400 characters in its value alone, above the
// limit of 1048576 bytes.
TEST_F(ConfigTest, AFailedOrRefusedDownloadKeepsTheIdentifiersInForce) {
  struct Case {
    const char* name;
    std::string body;  // empty: no file (404)
    const char* log;
  } cases[] = {
      {"missing", "", "Error downloading JSON file: HTTP/1.1 404 Not Found"},
      {"malformed", R"({"Android": [)", "not applied"},
      {"blank", "   ", "the document is empty"},
      {"not an object", R"([{"RewardedID": "x"}])", "the document is an array, not an object"},
      {"platform not an array", R"({"Android": {"RewardedID": "x"}})", "\"Android\" is an object, not an array"},
      {"element not an object", R"({"Android": ["x"]})", "\"Android\"[0] is not an object"},
      {"wrong type", R"({"Android": [{"RewardedID": "ok"}, {"BannerID": 5}]})", "\"Android\"[1].BannerID is an integer, not a string"},
      {"over the cap", R"({"Android": [{"RewardedID": ")" + std::string(1100 * 1024, 'x') + "\"}]}",
       "larger than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the "missing" case could be answered with a file left by an earlier case
    // instead of a 404.
    fs::remove(web / "ads" / "ids.json");
    if (!c.body.empty()) Serve(c.body);
    // Load() hands this object to the loader, so a fresh one keeps the identifiers of one case out
    // of the next.
    android = std::make_shared<AdsConfigAndroid>();
    w.log().Clear();
    w.Mark();
    Load("RewardedIDX:Xtext-rewarded\n", "http://maker.test/ads/ids.json");
    EXPECT_EQ(android->RewardedID, "text-rewarded");
    EXPECT_EQ(android->BannerID, "default");
    EXPECT_TRUE(w.log().Contains(c.log)) << c.log;
    EXPECT_EQ(w.Count("MAX.GetIds"), 0) << "nothing assigned, loading not restarted";
    // The next case creates its own loader, so this one is switched off and destroyed first.
    loader->gameObject()->SetActive(false);
    w.engine.Destroy(loader->gameObject());
  }
}

TEST_F(ConfigTest, ADownloadThatTimesOutKeepsThePackagedIdentifiers) {
  eng::TestServer server;  // a server that answers too late
  server.Slow("/ids.json", 5, R"({"Android": [{"RewardedID": "late"}]})");
  // The settings are read, changed in one member and written back, so the others keep their
  // values. This has to happen before Load() starts the request.
  eng::HttpSettings settings = w.engine.EnsureService<eng::HttpClient>().settings();
  settings.timeoutSeconds = 0.2;
  w.engine.EnsureService<eng::HttpClient>().SetSettings(settings);
  w.Mark();
  Load("RewardedIDX:Xtext-rewarded\n", server.Url("/ids.json"));
  EXPECT_EQ(android->RewardedID, "text-rewarded");
  EXPECT_TRUE(w.log().Contains("Error downloading JSON file: ")) << "a timeout is a download failure";
  EXPECT_TRUE(w.log().Contains("timed out"));
  EXPECT_EQ(w.Count("MAX.GetIds"), 0);
}

// A missing platform is not an error. With no element to apply, nothing is emptied either, unlike
// an element that lacks a member, and the log has no "not applied" line.
TEST_F(ConfigTest, ADocumentWithoutThePlatformAssignsNothing) {
  Serve(R"({"iOS": [{"RewardedID": "x"}]})");
  w.Mark();
  Load("", "http://maker.test/ads/ids.json");
  EXPECT_EQ(android->RewardedID, "default");
  EXPECT_EQ(w.Count("MAX.GetIds"), 0);
  EXPECT_FALSE(w.log().Contains("not applied"));
}

TEST_F(ConfigTest, OfflineTheDownloadFailsAndThePackagedValuesStay) {
  Serve(R"({"Android": [{"RewardedID": "doc"}]})");
  eng::Device::Current().SetInternetReachability(eng::NetworkReachability::NotReachable);
  // The client asks this function for reachability, and the function reads the device when it is
  // called. The served document is valid, so only the missing network can make the download fail.
  w.engine.EnsureService<eng::HttpClient>().SetReachability([] {
    return eng::Device::Current().internetReachability() != eng::NetworkReachability::NotReachable;
  });
  Load("RewardedIDX:Xtext\n", "http://maker.test/ads/ids.json");
  EXPECT_EQ(android->RewardedID, "text");
  EXPECT_TRUE(w.log().Contains("Error downloading JSON file: Network is unreachable"));
}

TEST(AdsConfigTextTest, LinesAndFieldsByName) {
  testing_support::GameWorld world;
  AdsConfigAndroid android;
  AdsConfigIOS ios;
  AdsConfigLoader loader;
  // A line needs exactly one separator, a field name in its exact case and, for a number, text
  // that is an integer throughout and fits the type. "12a" fails on its tail and 99999999999 is
  // beyond a 32-bit int, while -4 is accepted.
  struct Case {
    std::string line;
    const char* field;  // the field that must hold `value` afterwards (null: none changes)
    const char* value;
    const char* log;  // expected error or warning fragment (null: silent)
  } cases[] = {
      {"RewardedIDX:Xabc", "RewardedID", "abc", nullptr},
      {"RewardedID:abc", nullptr, nullptr, "line 1 has no \"X:X\" separator"},
      {"RewardedIDX:XabcX:Xdef", nullptr, nullptr, "line 1 has more than one \"X:X\""},
      {"", nullptr, nullptr, nullptr},
      {"NoSuchFieldX:Xv", nullptr, nullptr, "Field NoSuchField not found in AdsConfig"},
      {"rewardedidX:Xv", nullptr, nullptr, "Field rewardedid not found in AdsConfig"},
      {"BundleCodeX:X12a", nullptr, nullptr, "Failed to parse '12a' as an integer for field BundleCode"},
      {"BundleCodeX:X99999999999", nullptr, nullptr, "Failed to parse '99999999999' as an integer"},
      {"BundleCodeX:X-4", "BundleCode", "-4", nullptr},
      {"KeystorePasswordX:Xs3cret", "KeystorePassword", "s3cret", nullptr},
      {"KeystorePassword s3cret", nullptr, nullptr, "line 1 has no \"X:X\" separator"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    AdsConfigAndroid fresh;
    // Puts the defaults back, so a value set by the previous line cannot pass for one set by this
    // line.
    android = fresh;
    world.log().Clear();
    auto text = Text(c.line);
    loader.LoadIdsFromTextFile(text.get(), &android);
    if (c.field) {
      // The field found holds either a text or a number; a number is turned into text so that both
      // kinds compare with `value`.
      AdsConfigField f = android.FindField(c.field);
      EXPECT_EQ(f.text ? *f.text : std::to_string(*f.number), c.value);
    }
    if (!c.field) {
      EXPECT_TRUE(android.BundleCode == 1 && android.RewardedID == "default");
    }
    if (c.log) {
      EXPECT_TRUE(world.log().Contains(c.log)) << c.log;
    } else {
      EXPECT_TRUE(world.log().lines().empty());
    }
    // Checked for the malformed password line too: its warning has to name the line by number and
    // not quote it.
    EXPECT_FALSE(world.log().Contains("s3cret")) << "the password never reaches the log";
  }
  // On iOS the build number is a text, and the low-memory units do not exist.
  auto text = Text("BundleCodeX:X12a\nLowAppOpenIDX:Xv\n");
  loader.LoadIdsFromTextFile(text.get(), &ios);
  EXPECT_EQ(ios.BundleCode, "12a");
  EXPECT_TRUE(world.log().Contains("Field LowAppOpenID not found in AdsConfig"));
  // The last of repeated lines wins; a missing file is skipped.
  text = Text("BannerIDX:Xa\nBannerIDX:Xb\n");
  loader.LoadIdsFromTextFile(text.get(), &android);
  EXPECT_EQ(android.BannerID, "b");
  loader.LoadIdsFromTextFile(nullptr, &android);
}

TEST_F(ConfigTest, TheCountryLookupAsksTheMakersHostAndSaysWhenItFails) {
  // The fixture creates only the "ads" folder, so this one is made here.
  fs::create_directories(web / "geo");
  std::ofstream(web / "geo" / "country.json") << R"({"country": "DE"})";
  w.ads->SetCountry();
  for (int i = 0; i < 40; ++i) {
    w.engine.EnsureService<eng::HttpClient>().WaitIdle(5);
    w.engine.Step(0.05);
  }
  EXPECT_EQ(w.engine.EnsureService<eng::WebHost>().requests(), 1);
  EXPECT_FALSE(w.log().Contains("Failed to get country data"));
  // Overwriting the file changes the next answer. The log is not cleared, but the check above
  // showed it free of the failure message, so a match below comes from the second lookup.
  std::ofstream(web / "geo" / "country.json") << "not json";
  w.ads->SetCountry();
  for (int i = 0; i < 40; ++i) {
    w.engine.EnsureService<eng::HttpClient>().WaitIdle(5);
    w.engine.Step(0.05);
  }
  EXPECT_TRUE(w.log().Contains("Failed to get country data"));
}
