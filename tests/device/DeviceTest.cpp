/*
 * Checks the simulated device in three ways: by loading JSON profiles, by calling the static
 * services a game would use, and by changing the world around it. Each test gets a fresh engine
 * with a scope around it, acts through either the device or the static calls, and reads the result
 * from the other side or from the log. The profiles come from the repository's assets, which are
 * looked up from the working directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"

using namespace eng;

namespace {
// Climbs from the working directory until a folder holds assets/devices, so the tests can be
// started from a build folder inside the repository. Without a match it returns the working
// directory itself.
std::string RepoRoot() {
  namespace fs = std::filesystem;
  for (fs::path p = fs::current_path(); !p.empty(); p = p.parent_path()) {
    if (fs::exists(p / "assets/devices")) return p.string();
    // The parent of the root is the root again, so the loop would never end without this.
    if (p == p.root_path()) break;
  }
  return ".";
}

// Puts both callbacks into one list, so a test can check their order relative to each other and
// not just that they came.
struct FocusProbe : Component {
  std::vector<std::string> seen;
  void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
  void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
};

class DeviceTest : public ::testing::Test {
 protected:
  // The order of these members matters: the scope and the device both refer to the engine, so it
  // is built first and destroyed last.
  Engine e;
  Engine::Scope scope{e};
  Device& device = Device::Of(e);
  void SetUp() override { e.log().SetEchoLevel(LogLevel::Error); }
  std::string Profile(const std::string& name) { return RepoRoot() + "/assets/devices/" + name; }
};
}  // namespace

TEST_F(DeviceTest, ShippedProfilesLoad) {
  struct Case {
    const char* file;
    int memory, width, height;
    float dpi;
  };
  for (const Case& c : std::vector<Case>{{"phone-2gb.json", 2048, 720, 1600, 320},
                                         {"phone-6gb.json", 6144, 1080, 2400, 400},
                                         {"tablet-10in.json", 4096, 2048, 1536, 264}}) {
    SCOPED_TRACE(c.file);
    std::string error;
    ASSERT_TRUE(device.LoadProfile(Profile(c.file), &error)) << error;
    EXPECT_EQ(SystemInfo::systemMemorySize(), c.memory);
    EXPECT_EQ(Screen::width(), c.width);
    EXPECT_EQ(Screen::height(), c.height);
    EXPECT_FLOAT_EQ(Screen::dpi(), c.dpi);
    EXPECT_EQ(Application::platform(), RuntimePlatform::Android);
    EXPECT_FALSE(Application::identifier().empty());
  }
}

TEST_F(DeviceTest, MalformedProfileIsLoggedAndTheOldOneKept) {
  // A good profile goes in first, so that each refusal below has something to leave untouched.
  ASSERT_TRUE(device.LoadProfile(Profile("phone-2gb.json")));
  const std::string dir = ::testing::TempDir() + "/device_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  struct Case {
    const char* text;
    const char* reason;
  };
  for (const Case& c : std::vector<Case>{
           {"{ \"systemMemorySize\": 4096,", "parse error at line 1, column 28"},
           {"{\n  \"dpi\": 1e400\n}", "parse error at line 2, column 10: number overflow"},
           {R"({"systemMemorySize": 18446744073709551615})", "'systemMemorySize' must be a whole number"},
           {R"({"qualityLevel": 1e300})", "'qualityLevel' must be a whole number"},
           {"[1, 2]", "expected a JSON object"},
           {R"({"systemMemorySize": "lots"})", "'systemMemorySize' must be a whole number"},
           {R"({"screenWidth": 0})", "'screenWidth' must be between"},
           {R"({"internetReachability": "Wifi"})", "'internetReachability' must be"},
           {R"({"platform": "Amiga"})", "'platform' is not a known platform"},
           {R"({"qualityLevels": ["Low"], "qualityLevel": 3})", "'qualityLevel' is beyond"},
           {R"({"systemMemroySize": 4096})", "'systemMemroySize' is not a device profile setting"},
       }) {
    SCOPED_TRACE(c.text);
    const std::string path = dir + "/bad.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // LoadProfile reads it.
    std::ofstream(path) << c.text;
    std::string error;
    EXPECT_FALSE(device.LoadProfile(path, &error));
    // A substring search, since several of the expected reasons are only the start of the message.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(e.log().Contains("Device profile '" + path + "': " + c.reason));
    EXPECT_EQ(device.profile().name, "phone-2gb");
    // The misspelt key in the last case carries 4096, so 2048 here also shows that it was not
    // taken as the memory size.
    EXPECT_EQ(SystemInfo::systemMemorySize(), 2048);
  }
  EXPECT_FALSE(device.LoadProfile(dir + "/absent.json"));
  EXPECT_EQ(device.profile().name, "phone-2gb");
  std::filesystem::remove_all(dir);
}

TEST_F(DeviceTest, ServicesRecordWhatTheGameAsked) {
  std::vector<std::string> browser;
  device.onOpenURL = [&](const std::string& u) { browser.push_back(u); };
  Application::OpenURL("https://play.google.com/store/apps/details?id=x");
  EXPECT_EQ(device.openedUrls().size(), 1u);
  EXPECT_EQ(browser, device.openedUrls());

  Handheld::Vibrate();
  Handheld::Vibrate();
  EXPECT_EQ(device.vibrationCount(), 2);

  Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
  EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::NeverSleep);

  Screen::SetResolution(972, 2160, false);
  // SetResolution was given no refresh rate; 60 is what the device reports with the new size.
  EXPECT_EQ(Screen::currentResolution(), (Resolution{972, 2160, 60}));
  EXPECT_FALSE(Screen::fullScreen());
  Screen::SetResolution(0, 100, true);  // refused
  EXPECT_EQ(Screen::width(), 972);

  QualitySettings::SetQualityLevel(4, true);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 4);
  EXPECT_EQ(QualitySettings::names()[4], "Very High");
  // The six presets have indices 0 to 5, so -1 and 6 lie just outside either end. Each bad call
  // leaves level 4 in place and logs one line, hence the count of three.
  for (int bad : {-1, 6, 99}) QualitySettings::SetQualityLevel(bad);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 4);
  EXPECT_EQ(e.log().Count("is not one of the 6 presets"), 3u);

  QualitySettings::SetVSyncCount(0);
  Application::SetTargetFrameRate(30);
  EXPECT_EQ(QualitySettings::vSyncCount(), 0);
  EXPECT_EQ(Application::targetFrameRate(), 30);

  // Quitting only raises a request on the engine, which stays usable and can be asked about it.
  device.Quit();
  EXPECT_TRUE(e.quitRequested());
}

TEST_F(DeviceTest, WorldSideChangesReachabilityAndFocus) {
  auto* probe = e.CreateGameObject("Probe")->AddComponent<FocusProbe>();
  device.SetInternetReachability(NetworkReachability::NotReachable);
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
  device.SendToBackground(e);
  device.ReturnToForeground(e);
  // Coming back mirrors going away: focus is lost before the pause and regained after the resume.
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
  // A new profile brings its own reachability and screen.
  ASSERT_TRUE(device.LoadProfile(Profile("tablet-10in.json")));
  // The profile replaces the NotReachable set by hand above, so such changes last only until the
  // next profile is loaded.
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_EQ(Screen::width(), 2048);
}
