#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/files/DataFolder.h"
#include "platform/net/testserver/TestServer.h"
#include "platform/sdk/firebase/Analytics.h"
#include "platform/sdk/firebase/App.h"
#include "platform/sdk/firebase/Crashlytics.h"
#include "platform/sdk/firebase/Messaging.h"
#include "platform/sdk/firebase/RemoteConfig.h"
#include "platform/sdk/firebase/World.h"

namespace fs = std::filesystem;
using namespace sdk::firebase;
using namespace std::chrono_literals;

namespace {

// Member order matters: the scope needs the engine and the world is built on it, so they are
// constructed in that order and destroyed in reverse. The constructor body, which installs the
// data folder, runs after all of them exist.
class FirebaseTest : public ::testing::Test {
 protected:
  FirebaseTest() {
    engine.log().SetEchoLevel(eng::LogLevel::Error);
    // Process id and test name together keep tests that run at the same time out of each other's
    // folders.
    dir = fs::temp_directory_path() / ("firebase_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left, since several tests count
    // lines or expect files to be absent.
    fs::remove_all(dir);
    engine.InstallService<eng::DataFolder>(std::make_shared<eng::DataFolder>((dir / "data").string()));
  }
  ~FirebaseTest() override { fs::remove_all(dir); }

  // Reads through the installed DataFolder, so names are relative to its root. A failed read is
  // not reported here; the text then stays empty and the caller's comparison fails.
  std::string DataFile(const char* name) {
    std::string out;
    engine.Service<eng::DataFolder>().Read(name, out);
    return out;
  }
  // Places the file in dir itself, beside the "data" root and not inside it, so config sources do
  // not mix with files the services write. Returns the full path, ready to be used as a source.
  std::string WriteFile(const std::string& name, const std::string& text) {
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
  // Makes a named pipe that no one writes to. A plain blocking open for reading would wait forever
  // on it, so a fetch from this path has to fail by itself instead of hanging the test.
  std::string Fifo(const std::string& name) {
    fs::create_directories(dir);
    ::mkfifo((dir / name).c_str(), 0600);
    return (dir / name).string();
  }
  // Steps frames in real time (HTTP answers arrive on their own time) until `op` is done.
  bool Finish(const std::shared_ptr<eng::AsyncOperation>& op, double seconds = 10) {
    // The deadline uses the steady clock, so an operation that never ends makes this return false
    // after about 10 seconds instead of hanging. The loop sleeps 1 ms and advances the engine by
    // 0.001 s per turn; an operation already done costs no step.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!op->isDone() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(1ms);
      engine.Step(0.001);
    }
    return op->isDone();
  }

  eng::TestServer server;
  eng::Engine engine;
  eng::Engine::Scope scope{engine};
  World world{engine};
  fs::path dir;
};

FirebaseMessage From(std::string sender) {
  FirebaseMessage m;
  m.From = std::move(sender);
  return m;
}

std::string Template(const std::map<std::string, std::string>& values) {
  // Starts as an explicit object because a default json value is null: with no values the template
  // must still hold "parameters": {}.
  nlohmann::json params = nlohmann::json::object();
  // Nested pairs become objects here: {"rewarded", "MAI"} gives "rewarded": {"defaultValue":
  // {"value": "MAI"}, "valueType": "STRING"}.
  for (const auto& [k, v] : values) params[k] = {{"defaultValue", {{"value", v}}}, {"valueType", "STRING"}};
  return nlohmann::json{{"parameters", params}, {"version", {{"versionNumber", "7"}}}}.dump(2);
}

// ---- Analytics ----------------------------------------------------------------------------------------

TEST_F(FirebaseTest, AnalyticsWritesEveryEventAsAJsonLineInCallOrder) {
  Analytics& analytics = Analytics::Get();
  analytics.LogEvent("Session_1");
  // Moves the engine clock between the events, so the first line carries time 0.0 and the second
  // 0.5. Both are exact in binary, which allows comparing with plain equality below.
  engine.Step(0.5);
  analytics.LogEvent("ad_impression", {{"ad_platform", "AppLovin"}, {"value", 0.0025}, {"count", 3}});
  analytics.LogEvent("Session_1");

  std::istringstream file(DataFile(Analytics::kFileName));
  // The ordered variant keeps keys as they stand in the file. The default json type sorts them and
  // would put "count" before "value", hiding a wrong parameter order.
  std::vector<nlohmann::ordered_json> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(nlohmann::ordered_json::parse(line));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["name"], "Session_1");
  EXPECT_EQ(lines[0]["time"], 0.0);
  EXPECT_TRUE(lines[0]["parameters"].empty());
  EXPECT_EQ(lines[1]["name"], "ad_impression");
  EXPECT_EQ(lines[1]["time"], 0.5);
  EXPECT_EQ(lines[1]["parameters"].dump(), R"({"ad_platform":"AppLovin","value":0.0025,"count":3})");

  EXPECT_EQ(analytics.Names(), (std::vector<std::string>{"Session_1", "ad_impression", "Session_1"}));
  EXPECT_EQ(analytics.Count("Session_1"), 2u);
  auto impressions = analytics.EventsNamed("ad_impression");
  ASSERT_EQ(impressions.size(), 1u);
  ASSERT_NE(impressions[0]->Find("count"), nullptr);
  // The int literal 3 has to be held as int64_t; std::get throws if the variant holds another
  // type.
  EXPECT_EQ(std::get<int64_t>(impressions[0]->Find("count")->value), 3);
  EXPECT_EQ(std::get<std::string>(impressions[0]->Find("ad_platform")->value), "AppLovin");
  // Compares addresses: the world must expose the service's own list, not a copy of it.
  EXPECT_EQ(&world.analyticsEvents(), &analytics.events());
}

// The line is written without building a document; it must match what the library's dump of the whole
// line gives, byte for byte.
TEST(AnalyticsLine, MatchesTheLibrarysDumpOfTheWholeLine) {
  // Builds the expected line with the library. Assigning a repeated name overwrites the value but
  // keeps the first position, so the "twice" case yields k "last", other 2.5, third 3. The replace
  // handler turns invalid UTF-8 into U+FFFD where the default handler would throw.
  auto reference = [](const AnalyticsEvent& e) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const Parameter& p : e.parameters) std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    nlohmann::ordered_json line = {{"time", e.time}, {"name", e.name}, {"parameters", std::move(params)}};
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The cases aim at places where a hand-written writer can drift: the smallest and largest finite
  // doubles, negative zero, NaN and infinities (which the library dumps as null), the integer
  // limits, control characters, broken UTF-8 in names and values, an empty name, and repeated
  // names.
  const std::vector<AnalyticsEvent> cases = {
      {0.0, "Session_1", {}},
      {8.066666666666649, "ad_impression", {{"ad_platform", "AppLovin"}, {"value", 0.0025}, {"count", 3}}},
      {64.0, "numbers", {{"a", 1e20}, {"b", 1e-5}, {"c", 1e15}, {"d", 1e16}, {"e", -0.0}, {"f", 5e-324},
                         {"g", 1.7976931348623157e308}, {"h", 0.1}, {"i", 123456.789}}},
      {-inf, "not finite", {{"nan", std::numeric_limits<double>::quiet_NaN()}, {"inf", inf}}},
      {1.5, "integers", {{"min", std::numeric_limits<long long>::min()}, {"max", std::numeric_limits<long long>::max()},
                         {"zero", 0}}},
      {2.25, "text \"quoted\"\\", {{"ctrl", std::string("a\x01\b\f\n\r\t\x1f")}, {"utf8", "caf\xc3\xa9 \xe2\x82\xac"},
                                   {"bad \xff", "broken \xc3 \xed\xa0\x80 end"}, {"", ""}}},
      {3.0, "twice", {{"k", 1}, {"other", "x"}, {"k", "last"}, {"other", 2.5}, {"third", 3}}},
  };
  for (const AnalyticsEvent& e : cases) EXPECT_EQ(Analytics::JsonLine(e), reference(e)) << e.name;
}

TEST_F(FirebaseTest, AnalyticsKeepsEventsWhenTheFileCannotBeWritten) {
  fs::create_directories(dir / "data" / Analytics::kFileName);  // a folder where the file should be
  // One level above Error silences the console for the expected failure. The log still records it,
  // which the last check relies on.
  engine.log().SetEchoLevel(static_cast<eng::LogLevel>(static_cast<int>(eng::LogLevel::Error) + 1));
  Analytics::Get().LogEvent("mainmenu");
  // The event stays in memory even though its line could not be appended.
  EXPECT_EQ(Analytics::Get().Count("mainmenu"), 1u);
  EXPECT_TRUE(engine.log().Contains("cannot append to 'analytics.jsonl'"));
}

// ---- Crashlytics --------------------------------------------------------------------------------------

TEST_F(FirebaseTest, CrashlyticsKeepsTheLatestBreadcrumbsInMemoryAndOnDisk) {
  Crashlytics& crash = Crashlytics::Get();
  // With room for 4 and 11 entries logged, memory must hold exactly steps 8 to 11.
  crash.SetCapacity(4);
  // The last entry contains a line break: memory keeps it, while the file shows a space in its
  // place, so that one entry stays one line.
  for (int i = 1; i <= 11; ++i) crash.Log("step " + std::to_string(i) + (i == 11 ? "\nsecond line" : ""));

  EXPECT_EQ(world.breadcrumbs(),
            (std::vector<std::string>{"step 8", "step 9", "step 10", "step 11\nsecond line"}));
  std::string file = DataFile(Crashlytics::kFileName);
  EXPECT_NE(file.find("step 11 second line\n"), std::string::npos);
  // The trailing newline in the pattern matters: without it, "step 1" would also match "step 10"
  // and "step 11".
  EXPECT_EQ(file.find("step 1\n"), std::string::npos) << "the file is not bounded";
  // As entries take one line each, this counts entries. The file may grow to twice the capacity,
  // 8, but must hold at least the latest 4.
  size_t lines = std::count(file.begin(), file.end(), '\n');
  EXPECT_LE(lines, 8u);
  EXPECT_GE(lines, 4u);

  // A new session starts a new file.
  {
    // While the inner scope lives, Get() reaches the service of this second engine. Both engines
    // share the same data folder on disk, so the old lines would still be there if the new session
    // merely appended.
    eng::Engine next;
    eng::Engine::Scope s(next);
    next.InstallService<eng::DataFolder>(std::make_shared<eng::DataFolder>((dir / "data").string()));
    Crashlytics::Get().Log("fresh");
  }
  EXPECT_EQ(DataFile(Crashlytics::kFileName), "fresh\n");
}

// ---- Messaging ----------------------------------------------------------------------------------------

TEST_F(FirebaseTest, MessagingHoldsTokenAndMessagesUntilSomeoneListens) {
  Messaging& messaging = Messaging::Get();
  // Both arrive with no subscriber, and the step after them must not drop them.
  world.DeliverToken("secret-token");
  world.DeliverMessage(From("/topics/news"));
  engine.Step(0.1);

  std::vector<std::string> heard;
  // The returned id is the handle needed later to unsubscribe.
  int tokenId = messaging.SubscribeTokenReceived([&](const TokenReceivedEventArgs& e) { heard.push_back("token " + e.Token); });
  messaging.SubscribeMessageReceived([&](const MessageReceivedEventArgs& e) { heard.push_back("from " + e.Message.From); });
  EXPECT_TRUE(heard.empty()) << "events reach subscribers at the start of a frame, not inside Subscribe";
  engine.Step(0.1);
  EXPECT_EQ(heard, (std::vector<std::string>{"token secret-token", "from /topics/news"}));

  heard.clear();
  // Message first and token second, the reverse of the first round, to show that events come out
  // in delivery order across both kinds and not grouped by kind.
  world.DeliverMessage(From("sender-2"));
  world.DeliverToken("rotated");
  EXPECT_TRUE(heard.empty());
  engine.Step(0.1);
  EXPECT_EQ(heard, (std::vector<std::string>{"from sender-2", "token rotated"}));

  heard.clear();
  messaging.UnsubscribeTokenReceived(tokenId);
  world.DeliverToken("again");
  engine.Step(0.1);
  EXPECT_TRUE(heard.empty());
  // The token itself must not end up in the log.
  EXPECT_FALSE(engine.log().Contains("secret-token"));
}

// ---- Dependency check ---------------------------------------------------------------------------------

TEST_F(FirebaseTest, DependencyCheckReportsTheWorldsStatusOnTheMainThreadAfterItsLatency) {
  struct Case {
    DependencyStatus status;
    const char* name;
  };
  for (Case c : {Case{DependencyStatus::Available, "Available"},
                 Case{DependencyStatus::UnavilableMissing, "UnavilableMissing"},
                 Case{DependencyStatus::UnavailableUpdaterequired, "UnavailableUpdaterequired"}}) {
    SCOPED_TRACE(c.name);
    // The check is to take 0.5 s of engine time. The runs below look at 0.4 s and 0.6 s, far
    // enough from the limit that rounding in the summed 0.1 s steps cannot matter.
    world.ChooseDependencyStatus(c.status, 0.5);
    auto task = App::Get().CheckAndFixDependenciesAsync();
    // A default thread id belongs to no thread, and the status below starts as one that no case
    // uses. A continuation that never ran therefore fails the later checks instead of passing by
    // luck.
    std::thread::id ranOn;
    DependencyStatus seen = DependencyStatus::UnavailableOther;
    task->ContinueWithOnMainThread([&](DependencyTask& t) {
      ranOn = std::this_thread::get_id();
      seen = t.result();
    });
    engine.RunFor(0.4, 0.1);
    EXPECT_FALSE(task->isCompleted());
    engine.RunFor(0.2, 0.1);
    ASSERT_TRUE(task->isCompletedSuccessfully());
    EXPECT_EQ(seen, c.status);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_STREQ(DependencyStatusName(seen), c.name);
  }
  EXPECT_EQ(App::Get().checksStarted(), 3);
  // Three checks alone leave the app uninitialized; the call through DefaultInstance changes that.
  EXPECT_FALSE(App::Get().initialized());
  App::Get().DefaultInstance().SetLogLevel(LogLevel::Debug);
  EXPECT_TRUE(App::Get().initialized());
}

// ---- Remote Config ------------------------------------------------------------------------------------

class RemoteConfigTest : public FirebaseTest {
 protected:
  // Engine time 0 is pinned to a known wall-clock moment, so fetch times can be compared as text
  // without depending on when the test runs.
  RemoteConfigTest() {
    rc.SetDefaults({{"interstitial", "AIM"}, {"isBannerON", true}, {"appOpen_value", "AM"}, {"level", 3}});
    rc.SetClockOrigin(std::chrono::system_clock::from_time_t(1700000000));  // 2023-11-14 22:13:20 UTC
  }

  // Fetches from wherever the world points and activates; returns the fetch task.
  std::shared_ptr<Task> FetchAndActivate(double cacheExpiration = 0) {
    // An expiration of 0 makes the fetch go to the source instead of the cached template.
    // Activation is skipped after a failed fetch, so callers can inspect the failure with the
    // active values untouched.
    auto fetch = rc.FetchAsync(cacheExpiration);
    EXPECT_TRUE(Finish(fetch));
    if (fetch->isCompletedSuccessfully()) {
      auto activate = rc.ActivateAsync();
      EXPECT_TRUE(Finish(activate));
    }
    return fetch;
  }

  // Initialized after the base fixture is complete, so Get() finds the engine in scope, and before
  // the constructor body above uses it.
  RemoteConfig& rc = RemoteConfig::Get();
};

TEST_F(RemoteConfigTest, ReadsDefaultsUntilFetchedValuesAreActivated) {
  EXPECT_EQ(rc.GetValue("interstitial").StringValue(), "AIM");
  EXPECT_EQ(rc.GetValue("interstitial").Source(), ValueSource::DefaultValue);
  EXPECT_TRUE(rc.GetValue("isBannerON").BooleanValue());
  EXPECT_EQ(rc.GetValue("level").LongValue(), 3);
  // An unknown key is no error: it reads as empty text, and only its source tells it apart from a
  // default.
  EXPECT_EQ(rc.GetValue("unknown").StringValue(), "");
  EXPECT_EQ(rc.GetValue("unknown").Source(), ValueSource::StaticValue);
  EXPECT_EQ(rc.Info().lastFetchStatus, LastFetchStatus::Pending);

  world.PointRemoteConfigAt(WriteFile("remote.json", Template({{"interstitial", "MIA"}, {"isBannerON", "false"}})));
  // Moves the clock off its origin, so the fetch time checked below is 22:13:20 plus 2 seconds.
  engine.RunFor(2.0, 0.5);
  auto fetch = rc.FetchAsync(0);
  // Even a local file without latency completes on a later step, not inside the call, so the
  // status is still Pending here.
  EXPECT_EQ(rc.Info().lastFetchStatus, LastFetchStatus::Pending);
  EXPECT_FALSE(fetch->isCompleted());
  engine.Step(0.5);
  ASSERT_TRUE(fetch->isCompletedSuccessfully());
  EXPECT_EQ(rc.Info().lastFetchStatus, LastFetchStatus::Success);
  EXPECT_EQ(rc.Info().FetchTimeText(), "2023-11-14 22:13:22");
  EXPECT_EQ(rc.GetValue("interstitial").StringValue(), "AIM") << "fetched values wait for activation";

  auto activate = rc.ActivateAsync();
  engine.Step(0.1);
  ASSERT_TRUE(activate->isCompletedSuccessfully());
  // The result tells whether a new template took effect, not whether the call worked: the second
  // activation below also completes but yields false.
  EXPECT_TRUE(activate->result());
  EXPECT_EQ(rc.GetValue("interstitial").StringValue(), "MIA");
  EXPECT_EQ(rc.GetValue("interstitial").Source(), ValueSource::RemoteValue);
  EXPECT_FALSE(rc.GetValue("isBannerON").BooleanValue());
  // The template lacks this key, so the default still shows through after activation.
  EXPECT_EQ(rc.GetValue("appOpen_value").StringValue(), "AM");

  auto again = rc.ActivateAsync();
  engine.Step(0.1);
  EXPECT_FALSE(again->result()) << "nothing new to activate";
}

TEST_F(RemoteConfigTest, FetchesTheTemplateOverHttpAndHonoursTheCacheExpiration) {
  server.Serve("/remote.json", Template({{"rewarded", "MAI"}}), "application/json");
  world.PointRemoteConfigAt(server.Url("/remote.json"));
  ASSERT_TRUE(FetchAndActivate()->isCompletedSuccessfully());
  EXPECT_EQ(rc.GetValue("rewarded").StringValue(), "MAI");
  EXPECT_EQ(server.Hits("/remote.json"), 1);

  // The served value changes before the next fetch, so reading MAI afterwards proves the cached
  // template was used.
  server.Serve("/remote.json", Template({{"rewarded", "IAM"}}), "application/json");
  // Ages the cached template by 10 s of engine time: still fresh for an expiration of 3600, too
  // old for one of 5.
  engine.RunFor(10, 1);
  auto cached = FetchAndActivate(3600);
  EXPECT_TRUE(cached->isCompletedSuccessfully());
  EXPECT_EQ(server.Hits("/remote.json"), 1) << "a fetch within the expiration uses the cached template";
  EXPECT_EQ(rc.GetValue("rewarded").StringValue(), "MAI");

  EXPECT_TRUE(FetchAndActivate(5)->isCompletedSuccessfully());
  EXPECT_EQ(server.Hits("/remote.json"), 2) << "the cached template is older than 5 s";
  EXPECT_EQ(rc.GetValue("rewarded").StringValue(), "IAM");
  // Fetches answered from the cache are not counted.
  EXPECT_EQ(rc.fetchesFromSource(), 2);

  auto both = rc.FetchAndActivateAsync();
  ASSERT_TRUE(Finish(both));
  EXPECT_TRUE(both->isCompletedSuccessfully());
  EXPECT_FALSE(both->result()) << "within the default 12 hours: the cached template, nothing new";
}

TEST_F(RemoteConfigTest, FailedFetchesKeepThePreviousValues) {
  world.PointRemoteConfigAt(WriteFile("good.json", Template({{"interstitial", "IMA"}})));
  ASSERT_TRUE(FetchAndActivate()->isCompletedSuccessfully());
  ASSERT_EQ(rc.GetValue("interstitial").StringValue(), "IMA");

  server.Status("/missing.json", 404);
  server.Serve("/html", "<html>maintenance</html>", "text/html");
  // 1e400 is beyond the double range, about 1.8e308. The parameter before it is well formed, so a
  // parser that kept partial results would let AMI through.
  server.Serve("/overflow.json", R"({"parameters": {"interstitial": {"defaultValue": {"value": "AMI"}}}, "x": 1e400})",
               "application/json");
  // The brackets balance, so this is valid JSON but with an array at the top. Its depth also
  // strains parsers that use the call stack for nesting.
  server.Serve("/deep.json", std::string(30000, '[') + std::string(30000, ']'), "application/json");
  // Covers sources that cannot be read, text that is not JSON, JSON of the wrong shape, and
  // failing or unsuitable HTTP answers. All must end in the same faulted state.
  const std::pair<std::string, std::string> cases[] = {
      {"missing file", (dir / "nothing.json").string()},
      {"not JSON", WriteFile("bad.json", R"({"parameters": {"interstitial": )")},
      {"not an object", WriteFile("array.json", "[1, 2]")},
      {"value not text", WriteFile("number.json", R"({"parameters":{"interstitial":{"defaultValue":{"value":5}}}})")},
      {"parameters not an object", WriteFile("params.json", R"({"parameters":"AIM"})")},
      {"404", server.Url("/missing.json")},
      {"HTML answer", server.Url("/html")},
      {"number past double range over HTTP", server.Url("/overflow.json")},
      {"number past double range in a file", WriteFile("overflow.json", R"({"parameters": {}, "version": 1e400})")},
      {"nested 30000 deep", server.Url("/deep.json")},
      {"a FIFO", Fifo("fifo.json")},
      {"no source", ""},
  };
  engine.log().SetEchoLevel(static_cast<eng::LogLevel>(static_cast<int>(eng::LogLevel::Error) + 1));
  for (const auto& [name, source] : cases) {
    SCOPED_TRACE(name);
    // A fetched template that is not yet activated must survive too.
    world.PointRemoteConfigAt(WriteFile("pending.json", Template({{"interstitial", "MAI"}})));
    // At this point IMA is active and MAI is fetched but waiting; the failing fetch that follows
    // may disturb neither.
    ASSERT_TRUE(Finish(rc.FetchAsync(0)));
    const auto lastGoodFetch = rc.Info().fetchTime;

    world.PointRemoteConfigAt(source);
    auto fetch = rc.FetchAsync(0);
    ASSERT_TRUE(Finish(fetch));
    EXPECT_TRUE(fetch->isFaulted());
    EXPECT_FALSE(fetch->error().empty());
    EXPECT_EQ(rc.Info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_STREQ(LastFetchStatusName(rc.Info().lastFetchStatus), "Failure");
    EXPECT_EQ(rc.Info().lastFetchError, fetch->error());
    EXPECT_EQ(rc.GetValue("interstitial").StringValue(), "IMA");
    // The fetch time belongs to the last successful fetch; a failure changes the status and error
    // text only.
    EXPECT_EQ(rc.Info().fetchTime, lastGoodFetch);

    auto activate = rc.ActivateAsync();
    ASSERT_TRUE(Finish(activate));
    // True shows that the waiting template outlived the failure and was still new.
    EXPECT_TRUE(activate->result());
    EXPECT_EQ(rc.GetValue("interstitial").StringValue(), "MAI");
    // Back to the first values for the next case.
    world.PointRemoteConfigAt((dir / "good.json").string());
    // Makes IMA active again, which the next round needs to tell the active value from the waiting
    // MAI.
    FetchAndActivate();
  }
  EXPECT_TRUE(engine.log().Contains("Firebase Remote Config: fetch failed: "));
}

TEST_F(RemoteConfigTest, FetchCompletesNoEarlierThanTheWorldsLatency) {
  // The second argument is the latency in engine seconds: the fetch must be pending at 2.9 s and
  // done by 3.1 s.
  world.PointRemoteConfigAt(WriteFile("remote.json", Template({{"game_version", "1.2"}})), 3.0);
  auto fetch = rc.FetchAsync(0);
  engine.RunFor(2.9, 0.1);
  EXPECT_FALSE(fetch->isCompleted());
  engine.RunFor(0.2, 0.1);
  EXPECT_TRUE(fetch->isCompletedSuccessfully());
}

TEST(RemoteConfigValues, TemplateFormatAndValueConversions) {
  std::map<std::string, std::string> values;
  std::string error;
  // Only plain default values are collected. CP_Ads ignores its conditional "false", while inApp
  // and onlyConditional are left out because they carry no default text. Parameters inside groups
  // land in the same flat map, and the blanks of interstitial are kept.
  ASSERT_TRUE(RemoteConfig::ParseTemplate(R"({
    "conditions": [{"name": "android", "expression": "device.os == 'android'"}],
    "parameters": {
      "CP_Ads": {"defaultValue": {"value": "true"}, "conditionalValues": {"android": {"value": "false"}}},
      "inApp": {"defaultValue": {"useInAppDefault": true}},
      "onlyConditional": {"conditionalValues": {"android": {"value": "x"}}}
    },
    "parameterGroups": {"ads": {"parameters": {"interstitial": {"defaultValue": {"value": "  "}}}}},
    "version": {"versionNumber": "3"}
  })", values, error)) << error;
  EXPECT_EQ(values, (std::map<std::string, std::string>{{"CP_Ads", "true"}, {"interstitial", "  "}}));
  // An empty object is a valid template, and the call clears the map left by the previous one.
  EXPECT_TRUE(RemoteConfig::ParseTemplate("{}", values, error));
  EXPECT_TRUE(values.empty());

  // Letter case does not matter for "TRUE", and text that is not recognised, such as "maybe",
  // reads as false instead of failing.
  const std::pair<const char*, bool> flags[] = {{"true", true}, {"TRUE", true}, {"1", true}, {"yes", true},
                                                {"on", true},   {"t", true},     {"false", false},
                                                {"0", false},   {"", false},     {"maybe", false}};
  for (const auto& [text, expected] : flags)
    EXPECT_EQ(ConfigValue(text, ValueSource::RemoteValue).BooleanValue(), expected) << text;
  EXPECT_EQ(ConfigValue("42", ValueSource::RemoteValue).LongValue(), 42);
  // The whole text must be a number: "4x" gives 0, not the leading 4.
  EXPECT_EQ(ConfigValue("4x", ValueSource::RemoteValue).LongValue(), 0);
  EXPECT_DOUBLE_EQ(ConfigValue("0.25", ValueSource::RemoteValue).DoubleValue(), 0.25);
  // Defaults are stored as text, the same form that fetched values have.
  EXPECT_EQ(DefaultValue(0.5).text, "0.5");
  EXPECT_EQ(DefaultValue(false).text, "false");
}

}  // namespace
