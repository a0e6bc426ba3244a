/*
 * Drives eng::Store from outside, mostly against a real SQLite file in a folder made for the one
 * test. The usual path is to write through one store, let it go out of scope, then open the same
 * file again, so the second half sees what reached the disk. Events that would end or restrict the
 * test process run in forked children, which answer through their wait status. Separate SQLite
 * connections and plain byte reads prepare, spoil or inspect the file without going through the
 * store.
 */
#include "platform/store/Store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>

#include "platform/engine/Engine.h"
#include "tests/store/TempDir.h"

using eng::Store;
using storetest::ReadBytes;
using storetest::TempDir;
using storetest::WriteBytes;

namespace {

class StoreFileTest : public ::testing::Test {
 protected:
  std::unique_ptr<Store> OpenStore() {
    std::string error;
    auto store = Store::Open(file, error);
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a failed
    // open the caller therefore gets a null pointer.
    EXPECT_TRUE(store) << error;
    EXPECT_EQ(error, "");
    return store;
  }

  // Runs `body` in a child process and returns its wait status.
  static int InChild(const std::function<void()>& body) {
    // The child works on a copy of the parent's memory: nothing it changes, including a gtest
    // failure it records, reaches the parent. Bodies therefore report by exit code or signal.
    pid_t pid = fork();
    if (pid == 0) {
      body();
      // Ends the child here, so it never runs on into the rest of the test. _exit also skips exit
      // handlers and does not flush stdio buffers copied from the parent.
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  static void Exec(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    // A failed statement is only recorded, so that the message is still freed and the connection
    // closed.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
  }

  // The first column of the first row, through a connection of its own; "" without a row.
  static std::string QueryText(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    std::string text;
    // Each step runs only if the one before succeeded. The text is copied before finalize, which
    // invalidates SQLite's pointer. Finalizing or closing a null handle does nothing, so the
    // failure paths share the cleanup.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      if (const unsigned char* t = sqlite3_column_text(st, 0)) text = reinterpret_cast<const char*>(t);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return text;
  }

  // Must stay declared before `file`, whose initializer uses it. Stores local to a test body are
  // closed before the fixture, and with it this folder, is destroyed.
  TempDir dir;
  std::string file = dir.File("prefs.sqlite");
};

// Compares only the field that the type selects. NaN differs from itself under ==, so two NaNs are
// matched explicitly; otherwise the round trip of "f.nan" could not pass.
bool SameEntry(const Store::Entry& a, const Store::Entry& b) {
  if (a.key != b.key || a.type != b.type) return false;
  switch (a.type) {
    case Store::ValueType::Int: return a.i == b.i;
    case Store::ValueType::Float: return std::isnan(a.f) ? std::isnan(b.f) : a.f == b.f;
    case Store::ValueType::String: return a.s == b.s;
  }
  return false;
}

Store::Entry IntEntry(std::string key, int v) { return {std::move(key), Store::ValueType::Int, v, 0, ""}; }
Store::Entry FloatEntry(std::string key, float v) { return {std::move(key), Store::ValueType::Float, 0, v, ""}; }
Store::Entry TextEntry(std::string key, std::string v) {
  return {std::move(key), Store::ValueType::String, 0, 0, std::move(v)};
}

// Goes through the typed setters, so the store has to record the type itself rather than receive
// it from the entry.
void Put(Store& store, const Store::Entry& e) {
  switch (e.type) {
    case Store::ValueType::Int: store.SetInt(e.key, e.i); break;
    case Store::ValueType::Float: store.SetFloat(e.key, e.f); break;
    case Store::ValueType::String: store.SetString(e.key, e.s); break;
  }
}

// Order counts, so callers list entries sorted by key. The size check returns early, which keeps
// the loop from indexing past the shorter list.
void ExpectEntries(const Store& store, const std::vector<Store::Entry>& expected) {
  std::vector<Store::Entry> got = store.Entries();
  ASSERT_EQ(got.size(), expected.size());
  for (size_t n = 0; n < got.size(); ++n)
    EXPECT_TRUE(SameEntry(got[n], expected[n])) << "entry " << n << ": got '" << got[n].key << "', expected '"
                                                << expected[n].key << "'";
}

}  // namespace

// Takes the edges of each type: infinity, NaN, the smallest denormal, both int limits, an empty
// and a long string. The explicit length 7 for "s.bytes" keeps the zero byte; built from the bare
// literal the string would end after "a".
TEST_F(StoreFileTest, ValuesOfEveryTypeRoundTripThroughTheFile) {
  // Sorted by key, the order Entries() gives.
  const std::vector<Store::Entry> values = {
      FloatEntry("f.inf", -std::numeric_limits<float>::infinity()),
      FloatEntry("f.nan", std::numeric_limits<float>::quiet_NaN()),
      FloatEntry("f.small", 0.1f),
      FloatEntry("f.tiny", std::numeric_limits<float>::denorm_min()),
      IntEntry("i.max", std::numeric_limits<int>::max()),
      IntEntry("i.min", std::numeric_limits<int>::min()),
      IntEntry("i.zero", 0),
      TextEntry("s.bytes", std::string("a\0b\n\xff\"'", 7)),
      TextEntry("s.empty", ""),
      TextEntry("s.long", std::string(100000, 'z')),
      TextEntry("s.utf8", "Größe 日本"),
  };
  {
    auto store = OpenStore();
    for (const auto& e : values) Put(*store, e);
    // Checks the live store first; the check after the block uses a store opened anew, so a
    // failure there alone points to the file.
    ExpectEntries(*store, values);
  }
  auto store = OpenStore();
  ExpectEntries(*store, values);
  EXPECT_EQ(store->GetInt("i.min"), std::numeric_limits<int>::min());
  // Exact equality without a tolerance: the stored float must come back as the same value.
  EXPECT_EQ(store->GetFloat("f.small"), 0.1f);
  EXPECT_EQ(store->GetString("s.bytes"), std::string("a\0b\n\xff\"'", 7));
  ASSERT_TRUE(store->Find("f.nan"));
  EXPECT_TRUE(std::isnan(store->GetFloat("f.nan")));
}

TEST(StoreTest, AbsentAndWrongTypedKeysReadAsTheDefault) {
  auto store = Store::InMemory();
  store->SetInt("I", 7);
  store->SetFloat("F", 2.5f);
  store->SetString("S", "text");

  EXPECT_EQ(store->GetInt("I"), 7);
  EXPECT_EQ(store->GetFloat("F"), 2.5f);
  EXPECT_EQ(store->GetString("S"), "text");

  // A value of another type is not converted: "F" holds 2.5, yet GetInt gives the default 0 and
  // not 2.
  EXPECT_EQ(store->GetInt("F"), 0);
  EXPECT_EQ(store->GetInt("S", -3), -3);
  EXPECT_EQ(store->GetFloat("I"), 0.f);
  EXPECT_EQ(store->GetFloat("S", 1.5f), 1.5f);
  EXPECT_EQ(store->GetString("I"), "");
  EXPECT_EQ(store->GetString("F", "dflt"), "dflt");

  EXPECT_FALSE(store->HasKey("none"));
  EXPECT_EQ(store->GetInt("none", 42), 42);
  EXPECT_EQ(store->GetFloat("none"), 0.f);
  EXPECT_EQ(store->GetString("none", "d"), "d");
  EXPECT_FALSE(store->Find("none"));
  EXPECT_EQ(store->file(), "");
}

TEST_F(StoreFileTest, KeysAreCaseSensitiveAndASetReplacesAnyType) {
  {
    auto store = OpenStore();
    store->SetInt("Score", 1);
    store->SetInt("score", 2);
    store->SetInt("Volume", 1);
    store->SetFloat("Volume", 0.5f);
    // The float has replaced the int 1 stored under the same key, so reading an int falls back to
    // the default -1.
    EXPECT_EQ(store->GetInt("Volume", -1), -1);
    EXPECT_EQ(store->GetFloat("Volume"), 0.5f);
  }
  auto store = OpenStore();
  // The order is by byte value, capitals before small letters: "S" (0x53), "V" (0x56), "s" (0x73).
  ExpectEntries(*store, {IntEntry("Score", 1), FloatEntry("Volume", 0.5f), IntEntry("score", 2)});
}

TEST_F(StoreFileTest, DeletesPersist) {
  {
    auto store = OpenStore();
    for (const char* k : {"A", "B", "C"}) store->SetInt(k, 1);
    store->DeleteKey("B");
    // Deleting an absent key must not count as a write error.
    store->DeleteKey("never there");
    EXPECT_EQ(store->lastWriteError(), "");
    EXPECT_FALSE(store->HasKey("B"));
  }
  {
    auto store = OpenStore();
    ExpectEntries(*store, {IntEntry("A", 1), IntEntry("C", 1)});
    store->DeleteAll();
    EXPECT_TRUE(store->Entries().empty());
    // The store must remain usable after DeleteAll, and the later write must be the sole entry
    // found on reopening.
    store->SetString("After", "x");
  }
  ExpectEntries(*OpenStore(), {TextEntry("After", "x")});
}

TEST_F(StoreFileTest, KeysWithSqlMetacharactersAreStoredVerbatim) {
  const std::vector<std::string> keys = {
      "", "'", "\"", "'; DROP TABLE prefs; --", "Robert'); DELETE FROM prefs; --", "%", "_", "?1", "a b",
      "\\", std::string("nul\0inside", 10), "p3hair2",
  };
  {
    auto store = OpenStore();
    for (const auto& k : keys) store->SetString(k, "v" + k);
    store->DeleteKey("%");  // must not act as a pattern
    EXPECT_EQ(store->lastWriteError(), "");
  }
  auto store = OpenStore();
  // Twelve keys went in and one was deleted, so eleven remain. Had "%" matched as a pattern, the
  // others would have gone with it.
  EXPECT_EQ(store->Entries().size(), keys.size() - 1);
  for (const auto& k : keys) {
    if (k == "%") continue;
    // Each value contains its own key, so rows that were mixed up or cut at the zero byte show.
    // The empty key holds just "v".
    EXPECT_EQ(store->GetString(k, "missing"), "v" + k) << k;
  }
}

TEST_F(StoreFileTest, OpenCreatesMissingFolders) {
  // The fixture makes only the top folder, so Open has to create both "a" and "a/b".
  std::string nested = dir.File("a/b/prefs.sqlite");
  std::string error;
  auto store = Store::Open(nested, error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->file(), nested);
  EXPECT_TRUE(std::filesystem::exists(nested));
}

TEST_F(StoreFileTest, SaveFoldsTheLogIntoTheMainFile) {
  auto store = OpenStore();
  store->SetInt("Score", 77);
  store->Save();
  // The main file alone, without its log, must hold the entry.
  std::string copy = dir.File("copy.sqlite");
  // The first store is still open, so the entry can be in the main file only through Save; closing
  // the last connection would also fold the log in. The new name matters too, as SQLite looks for
  // a log named after the file it opens.
  std::filesystem::copy_file(file, copy);
  std::string error;
  auto reopened = Store::Open(copy, error);
  ASSERT_TRUE(reopened) << error;
  EXPECT_EQ(reopened->GetInt("Score"), 77);
}

TEST_F(StoreFileTest, WritesSurviveAKilledProcess) {
  // The temporary store closes at the end of this statement, before the fork. An SQLite connection
  // must not be carried into a child process.
  OpenStore()->SetInt("Old", 1);
  int status = InChild([&] {
    std::string error;
    auto store = Store::Open(file, error);
    // A normal exit makes the WIFSIGNALED check below fail, so a failed open cannot pass for the
    // intended kill.
    if (!store) _exit(3);
    store->SetInt("Score", 4200);
    store->SetFloat("Volume", 1.0f);
    store->SetString("Name", "Ann");
    store->DeleteKey("Old");
    // SIGKILL cannot be caught and runs no destructors, so the store gets no chance to close or
    // fold its log.
    kill(getpid(), SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  // The child never closed the store, so its writes are only in the log.
  EXPECT_TRUE(std::filesystem::exists(file + "-wal"));
  auto store = OpenStore();
  ExpectEntries(*store, {TextEntry("Name", "Ann"), IntEntry("Score", 4200), FloatEntry("Volume", 1.0f)});
}

TEST_F(StoreFileTest, AFreshFileIsASoundEmptyStoreEvenBesideTheLogOfARemovedOne) {
  for (bool leftoverLog : {false, true}) {
    SCOPED_TRACE(leftoverLog ? "beside the log of a removed file" : "in an empty folder");
    // Clears what the previous round left; removing an absent file is not an error.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
    if (leftoverLog) {
      // A killed run leaves its writes in the log; then only the main file goes.
      InChild([&] {
        std::string error;
        auto store = Store::Open(file, error);
        if (store) store->SetInt("Old", 1);
        kill(getpid(), SIGKILL);
      });
      // Leaves a log holding "Old" with no main file. The store opened next must be empty, so that
      // log may not be replayed into the new file.
      std::filesystem::remove(file);
      ASSERT_TRUE(std::filesystem::exists(file + "-wal"));
    }
    auto store = OpenStore();
    EXPECT_TRUE(store->Entries().empty());
    EXPECT_EQ(QueryText(file, "PRAGMA integrity_check"), "ok");
    store->SetInt("Score", 3);
    // Closes the store before the reopening below, so that the entry is read back from disk.
    store.reset();
    ExpectEntries(*OpenStore(), {IntEntry("Score", 3)});
  }
}

// The file size limit applies to a whole process, so the scenario runs in a child. Each check
// there exits with its own code, and the number in a failure tells which step went wrong.
TEST_F(StoreFileTest, AFailedWriteIsLoggedKeptInMemoryCountedAndRetriedWithTheNextWrite) {
  OpenStore()->SetInt("Score", 10);
  int status = InChild([&] {
    eng::Engine e;
    eng::Engine::Scope scope(e);
    // The error is expected; keep it out of the test output.
    if (!std::freopen("/dev/null", "w", stderr)) _exit(7);
    std::string error;
    auto store = Store::Open(file, error);
    if (!store) _exit(3);
    // A full disk, as the kernel reports it to any user.
    signal(SIGXFSZ, SIG_IGN);
    rlimit original{};
    getrlimit(RLIMIT_FSIZE, &original);
    rlimit limit{64 * 1024, original.rlim_max};  // soft only, so that it can be raised again
    // With a limit of 65536 bytes the 1048576 byte string cannot fit. Since SIGXFSZ is ignored,
    // the write returns an error instead of killing the child.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string big(1 << 20, 'x');
    store->SetString("Big", big);
    if (store->lastWriteError().find(file) == std::string::npos) _exit(4);
    if (!e.log().Contains("could not write 'Big'")) _exit(5);
    // Memory keeps the new value although the file did not take it, and the earlier entry is
    // unaffected.
    if (store->GetString("Big") != big || store->GetInt("Score") != 10) _exit(6);
    if (store->failedWrites() != 1) _exit(8);
    store->SetInt("Score", 11);  // still full: fails too, and Big is still owed
    if (store->failedWrites() != 2 || store->lastWriteError().empty()) _exit(9);
    // Space again: the next write brings the file up to what the game shows.
    setrlimit(RLIMIT_FSIZE, &original);
    store->SetInt("Lives", 3);
    // The write succeeds and clears the error, but the count stays at 2: it totals failures and is
    // not reset by a success.
    if (!store->lastWriteError().empty() || store->failedWrites() != 2) {
      // Goes to stdout because stderr now leads to /dev/null, and is flushed by hand because _exit
      // would drop the buffer.
      std::printf("after the retry: %d failed, %s\n", store->failedWrites(), store->lastWriteError().c_str());
      std::fflush(stdout);
      _exit(10);
    }
    _exit(0);
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectEntries(*OpenStore(), {TextEntry("Big", std::string(1 << 20, 'x')), IntEntry("Lives", 3), IntEntry("Score", 11)});
}

namespace {
// `make` puts the bad file in place, and `reason` is text that the error from Open must contain.
struct BadFileCase {
  const char* name;
  std::function<void(const std::string& file)> make;
  const char* reason;
};
}  // namespace

TEST_F(StoreFileTest, RowsWithoutAValidValueReadAsTheDefaultAndStayUntilWritten) {
  OpenStore()->SetInt("Good", 1);
  // Four kinds of bad row: text in an int, an unknown type name, an int of 2^32, which would
  // become 0 if cut to 32 bits, and a number in a string.
  Exec(file, "INSERT INTO prefs VALUES('Score', 'int', 'lots'), ('Volume', 'double', 1.5), "
             "('Level', 'int', 4294967296), ('Name', 'string', 7)");
  eng::Engine e;
  eng::Engine::Scope scope(e);
  e.log().SetEchoLevel(eng::LogLevel::Off);
  {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    ExpectEntries(*store, {IntEntry("Good", 1)});
    EXPECT_EQ(store->GetInt("Score", 5), 5);
    EXPECT_FALSE(store->HasKey("Score"));
    for (const char* key : {"Score", "Volume", "Level", "Name"})
      EXPECT_TRUE(e.log().Contains("entry '" + std::string(key) + "'")) << key;
    EXPECT_TRUE(e.log().Contains("entry 'Volume' has an unknown type 'double'; it reads as the default"));
    auto bad = store->Unreadable();
    ASSERT_EQ(bad.size(), 4u);
    // The list is sorted by key: Level, Name, Score, Volume, so index 2 is "Score".
    EXPECT_EQ(bad[2].first, "Score");
    EXPECT_NE(bad[2].second.find("does not hold a valid int value"), std::string::npos) << bad[2].second;
    store->SetInt("Good", 2);  // other writes leave the bad rows alone
  }
  // Read past the store, to show that the row still holds its original text after "Good" was
  // written.
  EXPECT_EQ(QueryText(file, "SELECT value FROM prefs WHERE key = 'Score'"), "lots");
  {
    auto store = OpenStore();
    store->SetInt("Score", 40);
    store->DeleteKey("Volume");
    // Of the four, "Score" was replaced by a valid value and "Volume" deleted, which leaves
    // "Level" and "Name".
    EXPECT_EQ(store->Unreadable().size(), 2u);
  }
  auto store = OpenStore();
  ExpectEntries(*store, {IntEntry("Good", 2), IntEntry("Score", 40)});
  EXPECT_EQ(store->Unreadable().size(), 2u);
}

TEST_F(StoreFileTest, TwoProcessesOpeningAFreshFolderAtOnceBothSucceed) {
  // Each round: no file, or an empty one that SQLite fills in place; eight processes released at once.
  // Each finds the file in the log's mode, whichever of them switched it.
  for (int round = 0; round < 10; ++round) {
    std::filesystem::remove(file);
    std::filesystem::remove(file + "-wal");
    std::filesystem::remove(file + "-shm");
    // Odd rounds start from an empty file, even rounds from none.
    if (round % 2) WriteBytes(file, "");
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int n = 0; n < 8; ++n) {
      pid_t pid = fork();
      if (pid == 0) {
        // The read below sees end of file only when no process holds the write end, so each child
        // has to drop its inherited copy or all would wait forever.
        close(go[1]);
        char c;
        // Nothing is ever written to the pipe; 0 means end of file, which is the release. Any
        // other result is an error.
        if (read(go[0], &c, 1) != 0) _exit(5);  // wait for the release
        eng::Engine engine;
        eng::Engine::Scope scope(engine);
        std::string error;
        auto store = Store::Open(file, error);
        if (!store) {
          std::fprintf(stderr, "%s\n", error.c_str());
          _exit(3);
        }
        // Each child has its own key, P0 to P7, so a lost write shows as fewer than the 8 entries
        // expected below.
        store->SetInt("P" + std::to_string(n), n);
        if (engine.log().Contains("write-ahead log unavailable")) _exit(6);
        _exit(store->lastWriteError().empty() ? 0 : 4);
      }
      children.push_back(pid);
    }
    close(go[0]);
    close(go[1]);  // releases every child at once
    for (pid_t pid : children) {
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << " status " << status;
    }
    EXPECT_EQ(OpenStore()->Entries().size(), 8u);
  }
}

TEST_F(StoreFileTest, AnUnreadableFileIsRefusedAndLeftAsItWas) {
  const std::vector<BadFileCase> cases = {
      {"not a database", [](const std::string& f) { WriteBytes(f, std::string(8192, 'G')); }, "not a settings store (not an SQLite database)"},
      {"damaged page",
       [](const std::string& f) {
         {
           std::string error;
           auto s = Store::Open(f, error);
           // Fifty values of 200 bytes are 10000 bytes, enough to take the file past 8192. The
           // block closes the store before the bytes are read.
           for (int n = 0; n < 50; ++n) s->SetString("k" + std::to_string(n), std::string(200, 'v'));
         }
         std::string bytes = ReadBytes(f);
         ASSERT_GT(bytes.size(), 8192u);
         // Overwrites bytes 4096 to 8191, the second page at SQLite's default page size. The
         // header in the first page stays intact, so the file is still recognized as a database
         // and the damage itself must be detected.
         std::fill(bytes.begin() + 4096, bytes.begin() + 8192, '\xA5');
         WriteBytes(f, bytes);
       },
       "damaged"},
      {"another program's database", [](const std::string& f) { Exec(f, "CREATE TABLE users(name TEXT)"); },
       "other data"},
      {"a settings table of another layout", [](const std::string& f) { Exec(f, "CREATE TABLE prefs(k TEXT, v)"); },
       "its table 'prefs' has the columns (k, v), not the settings layout (key, type, value)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file);
    c.make(file);
    std::string before = ReadBytes(file);
    std::string error;
    EXPECT_FALSE(Store::Open(file, error));
    EXPECT_NE(error.find(file), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // Compares the whole file, so even a refused open may not alter a byte.
    EXPECT_EQ(ReadBytes(file), before);
  }
}
