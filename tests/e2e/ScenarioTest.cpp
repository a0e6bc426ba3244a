// The scenario runner on a tiny asset folder of its own: a scene with one button wired to a test
// component, so actions, timing and every kind of probe are checked without the game's content.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "app/autoplay/Player.h"
#include "app/autoplay/Scenario.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/sdk/controllers/Controllers.h"
#include "platform/sdk/firebase/Analytics.h"
#include "platform/store/Store.h"
#include "platform/ui/Ui.h"

namespace {

// What the test scene's button does: flips a panel, counts in the store and on a label, logs, sends an event.
class ScenarioTarget : public eng::Component {
 public:
  eng::Ref<eng::GameObject> panel;
  eng::Ref<eng::Text> label;
  int flips = 0;
  // The count goes up first, so the label, the store entry and the log line all carry the new
  // number: the second press writes 2 to each of them. Both references must be bound by the scene,
  // since they are used without a check.
  void Flip() {
    ++flips;
    panel->SetActive(!panel->activeSelf());
    label->text = std::to_string(flips);
    eng::Engine::Current().Service<eng::Store>().SetInt("Flips", flips);
    eng::Debug::Log("flipped " + std::to_string(flips));
    sdk::firebase::Analytics::Get().LogEvent("flip");
  }
};

// A doorway that notices the player walking in.
class Doorway : public eng::Component {
 public:
  void OnTriggerEnter(eng::Collider& other) override {
    // Only the tag decides who counts as the player; other colliders that enter leave no trace.
    // The walking scenario looks for this exact log text.
    if (other.gameObject()->CompareTag("Player")) eng::Debug::Log("door entered");
  }
};

// Owns one directory under the system's temporary folder for as long as the object lives: made
// empty by the constructor, removed with its contents by the destructor.
class Folder {
 public:
  Folder() {
    static std::atomic<int> counter{0};
    // The process id keeps test programs that run side by side apart, and the counter keeps the
    // folders of one process apart. The fixture holds two at a time, so the id alone would give
    // both the same path.
    path_ = std::filesystem::temp_directory_path() /
            ("lifesim-scenario-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so a folder left by a run that ended early could still lie here and
    // bring its old files into this test.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~Folder() {
    // The overload with an error code reports a failed removal instead of throwing; an exception
    // that left a destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // The name may contain subfolders, as in "scenes/build.json". Those are created first, because
  // an output stream makes a file but not its directories. The stream is a temporary, so the file
  // is flushed and closed before the full path is returned.
  std::string Write(const std::string& name, const std::string& text) const {
    auto file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
    return file.string();
  }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// Gives each test a fresh pair of folders and the small scene written by SetUp. Run then boots a
// whole game on them, plays one scenario and hands back its report as parsed JSON.
class ScenarioRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs before each test, while the registry is shared by the whole process, so the types
    // are registered by the first test only.
    static std::once_flag once;
    std::call_once(once, [] {
      app::RegisterAllTypes();
      io::Registry::Global()
          .Component<ScenarioTarget>("ScenarioTarget")
          IO_FIELDS(ScenarioTarget, panel, label)
          IO_OPS(ScenarioTarget, Flip);
      io::Registry::Global().Component<Doorway>("Doorway");
    });
    // Ties the scene name "Start" to its file; the scene probe later reports the name, not the
    // path.
    assets_.Write("scenes/build.json",
                  R"({"scenes": ["Start"], "files": {"Start": "scenes/start.json"}})");
    // The target component sits on the canvas and finds its panel and label by path, with the
    // component type after a colon where one is meant. The button reaches Flip by its registered
    // name. "Hidden" is inactive, so that a press on it must fail. The door's box is 2 m wide
    // around x = 12, so it spans x from 11 to 13 on the line from the origin.
    std::string scene = R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"},
         {"type": "ScenarioTarget", "panel": "Canvas/Panel", "label": "Canvas/Label:Text"}], "children": [
        {"name": "Button", "components": [{"type": "Image"},
          {"type": "Button", "onClick": [{"target": "Canvas", "component": "ScenarioTarget", "method": "Flip"}]}]},
        {"name": "Hidden", "active": false, "components": [{"type": "Button"}]},
        {"name": "Panel"},
        {"name": "Label", "components": [{"type": "Text", "text": "0", "raycastTarget": false}]}]},
      {"name": "Player", "tag": "Player", "components": [{"type": "ThirdPersonController", "moveSpeed": 4},
         {"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody"}]},
      {"name": "Door", "position": [12, 0, 0], "components": [
         {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}, {"type": "Doorway"}]},
      {"name": "Bench", "position": [12, 0, 8]}
    ]})";
    assets_.Write("scenes/start.json", scene);
  }

  // Runs the scenario text; returns the failure count and fills `lines` with the parsed output lines.
  int Run(const std::string& text, std::vector<nlohmann::json>& lines) {
    autoplay::Scenario scenario;
    std::string error;
    // An ASSERT macro returns without a value and so cannot be used in a function that returns
    // int. A failed parse is therefore recorded as a test failure and the run goes on.
    EXPECT_TRUE(autoplay::Scenario::Parse(text, scenario, error)) << error;
    app::Options options;
    // The data folder is as new as the test itself, so nothing from an earlier test is there when
    // the game boots.
    options.dataDir = data_.path();
    options.assetsDir = assets_.path();
    app::GameApp game(options);
    EXPECT_TRUE(game.Boot(error)) << error;
    // This turns off the echo, not the log itself: the log probes still find the messages.
    game.engine().log().SetEchoLevel(eng::LogLevel::Off);
    std::ostringstream out;
    int failures = autoplay::RunScenario(game, scenario, out);
    std::istringstream in(out.str());
    // The report is one JSON document per line, so each line is parsed by itself. Text that is not
    // JSON makes the parser throw, which fails the test.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return failures;
  }

  // As members of the fixture, both folders outlive the game, which is local to Run, and are
  // deleted only after it has shut down.
  Folder assets_, data_;
};

// The first two probes show the state before any press. The press at 2 s hides the panel and
// brings the count to 1; the second press brings it to 2, which the waitUntil step sees. By then
// two log lines contain "flipped", while "flipped 1" was matched after the first press.
TEST_F(ScenarioRun, ActionsAndEveryProbeKind) {
  std::vector<nlohmann::json> lines;
  int failures = Run(R"({"steps": [
    {"probe": "store", "key": "Flips", "expect": null},
    {"probe": "shown", "path": "Canvas/Panel", "expect": true},
    {"at": 2.0, "do": "press", "path": "Canvas/Button"},
    {"do": "wait", "seconds": 0.5},
    {"probe": "store", "key": "Flips", "expect": 1},
    {"probe": "active", "path": "Canvas/Panel", "expect": false},
    {"probe": "text", "path": "Canvas/Label", "expect": "1"},
    {"probe": "log", "contains": "flipped 1", "expect": true},
    {"probe": "event", "name": "flip", "expect": 1},
    {"do": "press", "path": "Canvas/Button"},
    {"do": "waitUntil", "probe": {"probe": "store", "key": "Flips", "expect": 2}, "timeout": 1},
    {"probe": "log", "contains": "flipped", "expect": 2},
    {"probe": "text", "path": "Canvas/Missing"}
  ]})", lines);
  EXPECT_EQ(failures, 0);
  ASSERT_EQ(lines.size(), 9u);  // one line per probe, none for actions that worked
  for (auto& line : lines) {
    // A probe without an expectation has no "ok" member, and reading it from such a line would be
    // an error.
    if (line.contains("ok")) {
      EXPECT_TRUE(line["ok"].get<bool>()) << line.dump();
    }
  }
  // Lines exist only for the probes here, while "step" counts actions too and starts at 1. The
  // third line comes from the store probe after the press and the wait, which is the fifth step.
  EXPECT_EQ(lines[2]["step"], 5);
  EXPECT_NEAR(lines[2]["time"].get<double>(), 2.5, 0.05);  // "at" ran the clock to 2 s, then 0.5 s more
  EXPECT_EQ(lines[2]["value"], 1);
  // An object that is not in the scene gives a null value and does not count as a failure.
  EXPECT_TRUE(lines[8]["value"].is_null());
  EXPECT_FALSE(lines[8].contains("ok"));  // no expectation: only reported
}

// Five steps fail, each in its own way: an inactive object, a missing path, an unmet expectation,
// a wait that times out and a value that is not accepted. The sixth must still run and pass, so a
// failure does not end the scenario. "Sometimes" gets through Parse, whose success Run checks, and
// is refused only when its step is played.
TEST_F(ScenarioRun, FailuresAreReportedAndCounted) {
  std::vector<nlohmann::json> lines;
  int failures = Run(R"({"steps": [
    {"do": "press", "path": "Canvas/Hidden"},
    {"do": "press", "path": "Canvas/Nowhere"},
    {"probe": "store", "key": "Flips", "expect": 1},
    {"do": "waitUntil", "probe": {"probe": "event", "name": "flip", "expect": true}, "timeout": 0.5},
    {"do": "reachability", "value": "Sometimes"},
    {"probe": "shown", "path": "Canvas/Button", "expect": true}
  ]})", lines);
  EXPECT_EQ(failures, 5);
  // Six steps give six lines, because a failed action writes a line, unlike one that worked.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0]["do"], "press");
  EXPECT_NE(lines[0]["error"].get<std::string>().find("object inactive"), std::string::npos);
  EXPECT_NE(lines[1]["error"].get<std::string>().find("not found"), std::string::npos);
  EXPECT_FALSE(lines[2]["ok"].get<bool>());
  // Neither press reached the working button, so the key was never written: the value is null, not
  // 0.
  EXPECT_TRUE(lines[2]["value"].is_null());
  EXPECT_EQ(lines[3]["do"], "waitUntil");
  EXPECT_EQ(lines[4]["do"], "reachability");
  EXPECT_TRUE(lines[5]["ok"].get<bool>());
}

// One press leaves the count at 1. That lies within 1 to 27 and is one of 0 and 1, but is below a
// minimum of 2, so the third form fails. A range may give just one of its ends.
TEST_F(ScenarioRun, RangesChoicesAndTheProbesOfPlaceDeviceAndPointer) {
  std::vector<nlohmann::json> lines;
  int failures = Run(R"({"steps": [
    {"probe": "store", "key": "Flips", "expect": null},
    {"do": "press", "path": "Canvas/Button"},
    {"probe": "store", "key": "Flips", "expect": {"min": 1, "max": 27}},
    {"probe": "store", "key": "Flips", "expect": {"oneOf": [0, 1]}},
    {"probe": "store", "key": "Flips", "expect": {"min": 2}},
    {"probe": "scene", "expect": {"oneOf": ["Menu", "Start"]}},
    {"probe": "position", "path": "Door", "expect": [12, 0, 0]},
    {"probe": "device", "key": "resolution", "expect": "1080x2400"},
    {"probe": "device", "key": "targetFrameRate", "expect": {"min": -1, "max": 120}},
    {"probe": "hit", "path": "Canvas/Button", "expect": "Canvas/Button"},
    {"probe": "dialog", "expect": null},
    {"probe": "notification", "expect": null},
    {"do": "drag", "path": "Canvas/Button", "delta": [10, 0]}
  ]})", lines);
  // The "min": 2 range fails, and the button has no drag handler.
  EXPECT_EQ(failures, 2);
  ASSERT_EQ(lines.size(), 12u);
  // Index 3 is the range that fails and index 11 is the refused drag; the other ten lines must
  // pass.
  for (size_t i : {0, 1, 2, 4, 5, 6, 7, 8, 9, 10}) EXPECT_TRUE(lines[i]["ok"].get<bool>()) << lines[i].dump();
  EXPECT_FALSE(lines[3]["ok"].get<bool>());
  // JSON numbers compare by value, so coordinates reported as 12.0 still equal the integer 12.
  EXPECT_EQ(lines[5]["value"], nlohmann::json::array({12, 0, 0}));
  EXPECT_NE(lines[11]["error"].get<std::string>().find("no drag handler"), std::string::npos);
}

// The player starts at the origin. The same log probe is asked before and after the door, so the
// entry must come from the walk. The last walk gets 0.5 s, enough for 2 m at 4 m/s, and so must
// give up on the way.
TEST_F(ScenarioRun, WalkingIntoAVolumeAndToAnObject) {
  std::vector<nlohmann::json> lines;
  int failures = Run(R"({"steps": [
    {"probe": "log", "contains": "door entered", "expect": false},
    {"do": "enter", "path": "Door", "timeout": 10},
    {"probe": "log", "contains": "door entered", "expect": 1},
    {"do": "walkTo", "path": "Bench", "timeout": 10},
    {"do": "walkTo", "path": "Door", "timeout": 0.5}
  ]})", lines);
  EXPECT_EQ(failures, 1);
  ASSERT_EQ(lines.size(), 3u);
  // 11 m to the door's edge at 4 m/s, then 8 m on to the bench.
  EXPECT_NEAR(lines[1]["time"].get<double>(), 11.0 / 4, 0.2);
  EXPECT_EQ(lines[2]["do"], "walkTo");
  EXPECT_NE(lines[2]["error"].get<std::string>().find("m away"), std::string::npos);
  // 2.75 s to the door, 1.75 s to the bench and the full 0.5 s of the timeout make 5.0 s, so the
  // failed walk is reported only once its time is used up.
  EXPECT_NEAR(lines[2]["time"].get<double>(), 11.0 / 4 + 7.0 / 4 + 0.5, 0.3);
}

// Each case pairs a document with a fragment of the message it must produce. Messages that name a
// step count from 1, and a refused document must leave the caller's scenario as it was.
TEST(ScenarioFile, BadDocumentsAreRefusedWithTheReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Several cases sit just outside a limit: a timeout of 3601 where 3600 is the most, or
  // 3000000000, which is above the largest 32-bit integer, 2147483647. 1e400 does not fit a
  // double, so the JSON parser itself refuses it, before the step is looked at.
  const Case cases[] = {
      {"[1, 2]", "JSON object"},
      {R"({"steps": 3})", "\"steps\""},
      {R"({"step": []})", "unknown member \"step\""},
      {R"({"steps": [{"do": "jump"}]})", "step 1: unknown action \"jump\""},
      {R"({"steps": [{"do": "wait"}]})", "\"seconds\" is missing"},
      {R"({"steps": [{"do": "wait", "seconds": -1}]})", "from 0 to 3600"},
      {R"({"steps": [{"do": "wait", "seconds": 1e9}]})", "step 1: \"seconds\" must be a number of seconds from 0 to 3600"},
      {R"({"steps": [{"do": "wait", "seconds": 1, "at": 86400}]})", "step 1: \"at\" must be"},
      {R"({"steps": [{"do": "walkTo", "path": "A", "timeout": 1e400}]})", "number overflow"},
      {R"({"steps": [{"do": "enter", "path": "A", "timeout": 3601}]})", "\"timeout\" must be"},
      {R"({"frame": 1e-300, "steps": []})", "\"frame\" must be a frame step in seconds, from 0.001 to 1"},
      {R"({"steps": [{"do": "press", "pth": "A"}]})", "unknown member \"pth\""},
      {R"({"steps": [{"do": "wait", "seconds": 1}, {"probe": "colour", "path": "A"}]})", "step 2: unknown probe"},
      {R"({"steps": [{"probe": "active", "path": "A", "expect": "yes"}]})", "cannot be \"yes\""},
      {R"({"steps": [{"do": "waitUntil", "probe": {"probe": "store", "key": "A"}}]})", "\"expect\" is missing"},
      {R"({"steps": [{"do": "answerPopup", "button": "third"}]})", "\"button\" must be"},
      {R"({"steps": [{"do": "purchase", "result": "maybe"}]})", "\"complete\" or \"cancel\""},
      {R"({"store": {"A": [1]}, "steps": []})", "store entry \"A\""},
      {R"({"store": {"A": 3000000000}, "steps": []})", "32-bit integer"},
      {R"({"frame": 0, "steps": []})", "\"frame\""},
      {R"({"steps": [ {"do": "wait", "seconds": 1} )", "parse error at line 1"},
      {R"({"steps": [{"probe": "device", "key": "battery"}]})", "unknown device key \"battery\""},
      {R"({"steps": [{"probe": "position", "path": "A", "expect": [1, 2]}]})", "cannot be [1,2]"},
      {R"({"steps": [{"do": "drag", "path": "A", "delta": [1]}]})", "\"delta\" must be [x, y] in screen pixels"},
      {R"({"steps": [{"probe": "hit", "point": [1, "a"]}]})", "\"point\" must be [x, y]"},
      {R"({"steps": [{"probe": "hit", "path": "A", "point": [1, 2]}]})", "cannot both be given"},
      {R"({"steps": [{"probe": "opened", "expect": -1}]})", "cannot be -1"},
      {R"({"steps": [{"probe": "store", "key": "A", "expect": {"min": 1, "oneOf": [1]}}]})", "cannot be"},
  };
  for (const Case& c : cases) {
    autoplay::Scenario s;
    // A mark that must survive the call, which shows that Parse writes to its output only on
    // success.
    s.description = "untouched";
    std::string error;
    EXPECT_FALSE(autoplay::Scenario::Parse(c.text, s, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    EXPECT_EQ(s.description, "untouched");
  }
}

// Numbers and ranges are joined by commas, and the result comes back sorted and without
// duplicates: "9,1,4-5,4" gives 1, 4, 5, 9. 28 is accepted and 29 is not. Reversed or open ranges,
// empty items, a sign and leading zeros are refused.
TEST(LevelList, RangesAndLists) {
  struct Case {
    const char* text;
    std::vector<int> levels;  // empty: refused
  };
  const Case cases[] = {
      {"0-3", {0, 1, 2, 3}},  {"5", {5}},           {"9,1,4-5,4", {1, 4, 5, 9}}, {"27-28", {27, 28}},
      {"29", {}},             {"3-1", {}},          {"a", {}},                   {"1,,2", {}},
      {"", {}},               {"-3", {}},           {"1-", {}},                  {"007", {}},
  };
  for (const Case& c : cases) {
    // The list starts with a value that no case expects, so a parse that appended instead of
    // replacing would show.
    std::vector<int> out = {42};
    std::string error;
    bool ok = autoplay::ParseLevels(c.text, out, error);
    EXPECT_EQ(ok, !c.levels.empty()) << c.text;
    if (ok) {
      EXPECT_EQ(out, c.levels) << c.text;
    } else {
      EXPECT_FALSE(error.empty()) << c.text;
    }
  }
}

}  // namespace
