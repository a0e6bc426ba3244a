/*
 * Checks that the static PlayerPrefs functions work on the store of the engine currently in scope.
 * Without an installed store the first access creates one in memory; with a file store installed,
 * values go to its file.
 */
#include "platform/store/PlayerPrefs.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/store/Store.h"
#include "tests/store/TempDir.h"

namespace {

class PlayerPrefsTest : public ::testing::Test {
 protected:
  PlayerPrefsTest() { e.log().SetEchoLevel(eng::LogLevel::Error); }
  // Must stay declared before `scope`, which refers to it: members are built in this order and
  // destroyed in reverse.
  eng::Engine e;
  eng::Engine::Scope scope{e};
};

}  // namespace

TEST_F(PlayerPrefsTest, InstallsAnInMemoryStoreWhenNoneIsThere) {
  ASSERT_EQ(e.TryService<eng::Store>(), nullptr);
  // Even a read installs the store, as the next check shows.
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("Score"));
  ASSERT_NE(e.TryService<eng::Store>(), nullptr);
  eng::PlayerPrefs::SetInt("Score", 5);
  eng::PlayerPrefs::SetFloat("Volume", 1.0f);
  eng::PlayerPrefs::SetString("Name", "Ann");
  EXPECT_EQ(e.TryService<eng::Store>()->GetInt("Score"), 5);
  EXPECT_EQ(eng::PlayerPrefs::GetFloat("Volume"), 1.0f);
  EXPECT_EQ(eng::PlayerPrefs::GetString("Name"), "Ann");
  // "Name" holds a string, so reading it as an int gives the caller's default, 9.
  EXPECT_EQ(eng::PlayerPrefs::GetInt("Name", 9), 9);
  eng::PlayerPrefs::DeleteKey("Score");
  EXPECT_EQ(eng::PlayerPrefs::GetInt("Score", -1), -1);
  eng::PlayerPrefs::DeleteAll();
  EXPECT_TRUE(e.Service<eng::Store>().Entries().empty());
}

TEST_F(PlayerPrefsTest, UsesTheInstalledFileStore) {
  storetest::TempDir dir;
  std::string file = dir.File("prefs.sqlite");
  {
    std::string error;
    std::shared_ptr<eng::Store> store = eng::Store::Open(file, error);
    ASSERT_TRUE(store) << error;
    e.InstallService<eng::Store>(store);
    eng::PlayerPrefs::SetInt("OpneLevels", 3);
    eng::PlayerPrefs::Save();
    EXPECT_EQ(&eng::PlayerPrefs::CurrentStore(), store.get());
  }
  // A second engine on the same thread has its own store.
  {
    eng::Engine other;
    eng::Engine::Scope s(other);
    EXPECT_FALSE(eng::PlayerPrefs::HasKey("OpneLevels"));
  }
  std::string error;
  // Reads through a newly opened store, so the 3 must come from the file and not from the first
  // store's memory.
  auto reopened = eng::Store::Open(file, error);
  ASSERT_TRUE(reopened) << error;
  EXPECT_EQ(reopened->GetInt("OpneLevels"), 3);
}
