/*
 * Runs the preferences command-line tool in process against store files in a temporary directory,
 * and checks its exit code, both output streams and what the store holds afterwards. The fixture
 * fills a store with three entries, Tool() runs one command on it, and Listing() uses the tool's
 * own `list` to show the result. Further tests cover JSON output, missing, corrupt and wrongly
 * typed stores, a failed write, and the default data directory.
 */
#include "platform/store/PrefsTool.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/store/Store.h"
#include "tests/store/TempDir.h"

namespace {

struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

class PrefsToolTest : public ::testing::Test {
 protected:
  // Writes the three entries that kInitial describes. The local store handle is gone before the
  // tool opens the same file. Commands also calls this between cases.
  void SetUp() override {
    std::string error;
    auto store = eng::Store::Open(file, error);
    ASSERT_TRUE(store) << error;
    store->SetInt("Score", 120);
    store->SetFloat("Volume", 0.1f);
    store->SetString("Name", "Ann Lee");
  }

  // An empty `store` means the fixture's own file.
  ToolRun Tool(const std::vector<std::string>& args, bool json = false, const std::string& store = "") {
    std::ostringstream out, err;
    int code = eng::RunPrefsTool(store.empty() ? file : store, args, json, out, err);
    return {code, out.str(), err.str()};
  }

  std::string Listing() { return Tool({"list"}).out; }

  storetest::TempDir dir;
  std::string file = dir.File("prefs.sqlite");
};

// Entries are listed in key order. The volume was stored as the float 0.1f and must print as 0.1,
// not as the longer digits of its exact value.
const char* kInitial = "Name string Ann Lee\nScore int 120\nVolume float 0.1\n";

}  // namespace

TEST_F(PrefsToolTest, Commands) {
  // The exit codes are 0 for success, 1 when the entry does not exist, and 2 for wrong usage,
  // which must leave the store untouched.
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* out;     // exact standard output
    const char* err;     // fragment of the error output, "" for none
    const char* after;   // the listing afterwards
  };
  // Numbers must use up the whole argument, so "12abc" and " 7" are refused. 4294967296 is 2^32,
  // which would turn into 0 if it were cut to 32 bits, and 1e60 is beyond the largest float, about
  // 3.4e38.
  const Case cases[] = {
      {{"list"}, 0, kInitial, "", kInitial},
      {{"get", "Score"}, 0, "120\n", "", kInitial},
      {{"get", "Name"}, 0, "Ann Lee\n", "", kInitial},
      {{"get", "score"}, 1, "", "no entry 'score'", kInitial},
      {{"set", "Score", "int", "-5"}, 0, "Score int -5\n", "", "Name string Ann Lee\nScore int -5\nVolume float 0.1\n"},
      {{"set", "Score", "float", "2.5"}, 0, "Score float 2.5\n", "",
       "Name string Ann Lee\nScore float 2.5\nVolume float 0.1\n"},
      {{"set", "New Key", "string", "a b"}, 0, "New Key string a b\n", "",
       "Name string Ann Lee\nNew Key string a b\nScore int 120\nVolume float 0.1\n"},
      {{"set", "Empty", "string", ""}, 0, "Empty string \n", "",
       "Empty string \nName string Ann Lee\nScore int 120\nVolume float 0.1\n"},
      {{"delete", "Name"}, 0, "", "", "Score int 120\nVolume float 0.1\n"},
      {{"delete", "Nope"}, 1, "", "no entry 'Nope'", kInitial},
      // Usage errors write nothing.
      {{"set", "Score", "int", "12abc"}, 2, "", "not a 32-bit integer", kInitial},
      {{"set", "Score", "int", "4294967296"}, 2, "", "not a 32-bit integer", kInitial},
      {{"set", "Score", "int", ""}, 2, "", "not a 32-bit integer", kInitial},
      {{"set", "Score", "int", " 7"}, 2, "", "not a 32-bit integer", kInitial},
      {{"set", "Volume", "float", "1e60"}, 2, "", "not a 32-bit float", kInitial},
      {{"set", "Volume", "float", "0.5x"}, 2, "", "not a 32-bit float", kInitial},
      {{"set", "Score", "double", "1"}, 2, "", "unknown type 'double'", kInitial},
      {{"set", "Score", "int"}, 2, "", "takes 3 arguments", kInitial},
      {{"get"}, 2, "", "takes 1 argument", kInitial},
      {{"list", "Score"}, 2, "", "takes 0 arguments", kInitial},
      {{"frobnicate"}, 2, "", "unknown command 'frobnicate'", kInitial},
      {{}, 2, "", "usage:", kInitial},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    SetUp();  // back to the initial entries
    // SetUp() rewrites the three initial entries, including their types, but does not remove
    // others, so keys added by earlier cases are deleted here. Exit code 1 for an absent key does
    // not matter.
    Tool({"delete", "New Key"});
    Tool({"delete", "Empty"});
    ToolRun r = Tool(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out, c.out);
    // An empty fragment has to mean no error output at all; find("") would succeed on any text.
    if (*c.err) EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    else EXPECT_EQ(r.err, "");
    EXPECT_EQ(Listing(), c.after);
  }
}

TEST_F(PrefsToolTest, JsonOutput) {
  using nlohmann::json;
  ToolRun list = Tool({"list"}, true);
  ASSERT_EQ(list.code, 0);
  // Parsed values are compared, so spacing and the order of members do not matter.
  EXPECT_EQ(json::parse(list.out), json::parse(R"([
      {"key": "Name", "type": "string", "value": "Ann Lee"},
      {"key": "Score", "type": "int", "value": 120},
      {"key": "Volume", "type": "float", "value": 0.1}])"));

  ToolRun get = Tool({"get", "Volume"}, true);
  ASSERT_EQ(get.code, 0);
  // The number is parsed as a double, so the tool must write 0.1; the float widened to a double
  // would be about 0.100000001 and would not match.
  EXPECT_EQ(json::parse(get.out), json::parse(R"({"key": "Volume", "type": "float", "value": 0.1})"));

  ToolRun set = Tool({"set", "Score", "int", "7"}, true);
  ASSERT_EQ(set.code, 0);
  EXPECT_EQ(json::parse(set.out), json::parse(R"({"key": "Score", "type": "int", "value": 7})"));

  ToolRun del = Tool({"delete", "Score"}, true);
  ASSERT_EQ(del.code, 0);
  EXPECT_EQ(json::parse(del.out), json::parse(R"({"key": "Score", "deleted": true})"));

  ToolRun missing = Tool({"get", "Score"}, true);
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("no entry 'Score'"), std::string::npos);

  // Bytes that are not UTF-8 must not break the listing.
  Tool({"set", "Raw", "string", "\xff\xfe"});
  ToolRun raw = Tool({"get", "Raw"}, true);
  ASSERT_EQ(raw.code, 0);
  // Parsing would throw if the output were not valid JSON. Only the key is compared, so the test
  // does not fix how the two bytes are represented.
  EXPECT_EQ(json::parse(raw.out)["key"], "Raw");
}

TEST_F(PrefsToolTest, AMissingStoreIsNotCreatedByReading) {
  std::string absent = dir.File("fresh/prefs.sqlite");
  // To the reading commands a missing file is an empty store: `list` succeeds with nothing, while
  // `get` finds no entry and returns 1. `delete` behaves like `get` and must not create the file
  // either.
  EXPECT_EQ(Tool({"list"}, false, absent).code, 0);
  EXPECT_EQ(Tool({"list"}, true, absent).out, "[]\n");
  EXPECT_EQ(Tool({"get", "Score"}, false, absent).code, 1);
  EXPECT_EQ(Tool({"delete", "Score"}, false, absent).code, 1);
  EXPECT_FALSE(std::filesystem::exists(absent));

  // Only `set` has something to store, so it is the command that creates the file.
  ToolRun set = Tool({"set", "Score", "int", "3"}, false, absent);
  EXPECT_EQ(set.code, 0) << set.err;
  EXPECT_EQ(Tool({"get", "Score"}, false, absent).out, "3\n");
}

TEST_F(PrefsToolTest, ACorruptStoreIsReportedAndLeftAlone) {
  std::string bad = dir.File("bad.sqlite");
  // These bytes lack the header of an SQLite database, so the file cannot be opened as one.
  storetest::WriteBytes(bad, std::string(4096, 'x'));
  // Tries one reading and one writing command, since neither may replace the file with a fresh
  // store.
  for (const auto& args : std::vector<std::vector<std::string>>{{"list"}, {"set", "Score", "int", "1"}}) {
    ToolRun r = Tool(args, false, bad);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
  }
  EXPECT_EQ(storetest::ReadBytes(bad), std::string(4096, 'x'));
}

TEST_F(PrefsToolTest, AWrongTypedRowIsListedAndCanBeDeletedOrOverwritten) {
  sqlite3* db = nullptr;
  // The rows are inserted through SQLite directly because the tool refuses such values: the type
  // column says int or float while the value is text that is no number.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES('Lives', 'int', 'lots'), ('Coins', 'float', 'x')", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(Listing(),
            "Coins invalid entry 'Coins' does not hold a valid float value\n"
            "Lives invalid entry 'Lives' does not hold a valid int value\n" +
                std::string(kInitial));
  // A bad row is just one line in the listing, but asking for it by name is a failure.
  ToolRun get = Tool({"get", "Lives"});
  EXPECT_EQ(get.code, 1);
  EXPECT_NE(get.err.find("entry 'Lives' does not hold a valid int value"), std::string::npos) << get.err;
  ToolRun json = Tool({"list"}, true);
  // Element 0 is "Coins", as it sorts before "Lives" and "Name".
  EXPECT_EQ(nlohmann::json::parse(json.out)[0],
            nlohmann::json::parse(R"({"key": "Coins", "invalid": "entry 'Coins' does not hold a valid float value"})"));

  EXPECT_EQ(Tool({"delete", "Coins"}).code, 0);
  // Setting the key replaces the bad row, so the entry is listed normally again.
  ToolRun set = Tool({"set", "Lives", "int", "3"});
  EXPECT_EQ(set.code, 0) << set.err;
  EXPECT_EQ(Listing(), "Lives int 3\n" + std::string(kInitial));
}

TEST_F(PrefsToolTest, ASetThatDoesNotReachTheDiskFails) {
  // The file size limit and the ignored signal apply to the whole process, so they are set in a
  // child and the test runner keeps its own settings.
  pid_t pid = fork();
  if (pid == 0) {
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the tool can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 64 * 1024;  // a full disk
    setrlimit(RLIMIT_FSIZE, &limit);
    // The value is 1 MiB, far more than the 64 KiB that a file may now hold.
    ToolRun r = Tool({"set", "Big", "string", std::string(1 << 20, 'x')});
    // _exit() skips destructors and exit handlers, so the child neither removes the shared
    // temporary directory nor reports test results. Status 10 would mean that the tool claimed
    // success, and 11 that it failed with a different message.
    _exit(r.code == 1 && r.err.find("could not write 'Big'") != std::string::npos ? 0 : 10 + r.code);
  }
  int status = 0;
  // Waits for the child to end, so the listing below sees the store's final state.
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Listing(), kInitial);
}

TEST(PrefsToolPaths, DefaultDataDirFollowsXdgThenHome) {
  const char* savedXdg = getenv("XDG_DATA_HOME");
  const char* savedHome = getenv("HOME");
  // Copies the values, because the pointers from getenv() may no longer be valid once setenv() is
  // called. Later the pointers serve only to tell whether a variable was set.
  std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";

  setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(eng::DefaultDataDir(), "/data/xdg/lifesim");
  setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
  setenv("HOME", "/home/ann", 1);
  EXPECT_EQ(eng::DefaultDataDir(), "/home/ann/.local/share/lifesim");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(eng::DefaultDataDir(), "/home/ann/.local/share/lifesim");
  EXPECT_EQ(eng::StoreFileIn("/d"), "/d/prefs.sqlite");

  // No else is needed here, since the variable was already unset above.
  if (savedXdg) setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  if (savedHome) setenv("HOME", home.c_str(), 1);
  else unsetenv("HOME");
}
