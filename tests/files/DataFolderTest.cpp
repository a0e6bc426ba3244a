#include "platform/files/DataFolder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/Engine.h"

namespace fs = std::filesystem;

namespace {

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The refusals below are expected errors; keep them off the console.
    engine.log().SetEchoLevel(static_cast<eng::LogLevel>(static_cast<int>(eng::LogLevel::Error) + 1));
    base = fs::temp_directory_path() / ("datafolder_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base);
    folder.SetRoot((base / "root").string());
  }
  void TearDown() override { fs::remove_all(base); }

  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  eng::Engine engine;
  eng::Engine::Scope scope{engine};
  fs::path base;
  eng::DataFolder folder;
};

TEST_F(DataFolderTest, WritesReadsAndReplacesFilesInNestedFolders) {
  static const char kRaw[] = "png\0\x01\xff data";
  const std::string bytes(kRaw, sizeof kRaw - 1);
  ASSERT_TRUE(folder.Write("cache/pictures/IconGameaImage0.png", bytes));
  std::string out;
  ASSERT_TRUE(folder.Read("cache/pictures/IconGameaImage0.png", out));
  EXPECT_EQ(out, bytes);
  EXPECT_EQ(Slurp(base / "root/cache/pictures/IconGameaImage0.png"), bytes);

  ASSERT_TRUE(folder.Write("cache/pictures/IconGameaImage0.png", "second"));
  ASSERT_TRUE(folder.Read("cache/pictures/IconGameaImage0.png", out));
  EXPECT_EQ(out, "second");

  ASSERT_TRUE(folder.Write("empty.txt", ""));
  ASSERT_TRUE(folder.Read("empty.txt", out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(engine.log().Contains("DataFolder"));
}

TEST_F(DataFolderTest, MissingFileReadsAsAbsentWithoutError) {
  std::string out = "untouched";
  EXPECT_FALSE(folder.Read("nothing.json", out));
  EXPECT_EQ(out, "untouched");
  EXPECT_FALSE(folder.Exists("nothing.json"));
  EXPECT_TRUE(folder.Delete("nothing.json"));
  EXPECT_TRUE(folder.List().empty());
  EXPECT_FALSE(engine.log().Contains("DataFolder"));
}

TEST_F(DataFolderTest, RefusesNamesThatCouldLeaveTheRoot) {
  fs::create_directories(base / "root");
  std::ofstream(base / "outside.txt") << "keep";
  const std::string withNul("a\0b", 3);
  for (const std::string& name : {std::string(""), std::string("/etc/passwd"), std::string("../outside.txt"),
                                  std::string("a/../../outside.txt"), std::string(".."), std::string("a/./b"),
                                  std::string("a//b"), std::string("a/"), withNul}) {
    SCOPED_TRACE(name);
    engine.log().Clear();
    std::string out = "untouched";
    EXPECT_FALSE(folder.Write(name, "evil"));
    EXPECT_FALSE(folder.Append(name, "evil"));
    EXPECT_FALSE(folder.Read(name, out));
    EXPECT_FALSE(folder.Exists(name));
    EXPECT_FALSE(folder.Delete(name));
    EXPECT_EQ(folder.PathOf(name), "");
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(engine.log().Count("DataFolder: cannot"), 6u);
  }
  EXPECT_EQ(Slurp(base / "outside.txt"), "keep");
  EXPECT_TRUE(fs::is_empty(base / "root"));

  for (const char* name : {"..a", "a..b", ".hidden", "x/y.z/w"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(eng::DataFolder::IsValidName(name));
    EXPECT_TRUE(folder.Write(name, "ok"));
  }
}

// The file-size limit makes write(2) fail part-way, as a full disk would. An unflushed (cache) write is
// just as atomic as a flushed one.
TEST_F(DataFolderTest, FailedWriteKeepsThePreviousFileAndLeavesNoTemporary) {
  using Durability = eng::DataFolder::Durability;
  std::signal(SIGXFSZ, SIG_IGN);
  for (Durability durability : {Durability::Flushed, Durability::Recreatable}) {
    SCOPED_TRACE(durability == Durability::Flushed ? "flushed" : "recreatable");
    engine.log().Clear();
    ASSERT_TRUE(folder.Write("settings.json", "previous", durability));
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool ok = folder.Write("settings.json", std::string(64 * 1024, 'x'), durability);
    ::setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(ok);
    EXPECT_TRUE(engine.log().Contains("DataFolder: cannot write 'settings.json'"));
    std::string out;
    ASSERT_TRUE(folder.Read("settings.json", out));
    EXPECT_EQ(out, "previous");
    size_t entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(base / "root")) ++entries;
    EXPECT_EQ(entries, 1u) << "the temporary file was left behind";

    ASSERT_TRUE(folder.Write("settings.json", "replaced", durability));
    ASSERT_TRUE(folder.Read("settings.json", out));
    EXPECT_EQ(out, "replaced");
  }
}

TEST_F(DataFolderTest, AppendsDeletesAndListsFiles) {
  ASSERT_TRUE(folder.Append("log/analytics.jsonl", "one\n"));
  ASSERT_TRUE(folder.Append("log/analytics.jsonl", "two\n"));
  std::string out;
  ASSERT_TRUE(folder.Read("log/analytics.jsonl", out));
  EXPECT_EQ(out, "one\ntwo\n");

  ASSERT_TRUE(folder.Write("b.json", "1"));
  ASSERT_TRUE(folder.Write("a.png", "2"));
  std::ofstream(base / "root/.~b.json.abc123.tmp") << "half";
  EXPECT_EQ(folder.List(), (std::vector<std::string>{"a.png", "b.json"}));
  EXPECT_EQ(folder.List("log"), (std::vector<std::string>{"analytics.jsonl"}));
  EXPECT_TRUE(folder.List("nothing").empty());

  EXPECT_TRUE(folder.Exists("a.png"));
  EXPECT_FALSE(folder.Exists("log"));
  EXPECT_TRUE(folder.Delete("a.png"));
  EXPECT_FALSE(folder.Exists("a.png"));
  EXPECT_FALSE(folder.Delete("log"));
  EXPECT_TRUE(fs::exists(base / "root/log/analytics.jsonl"));
}

// A cache written again with what it holds is left alone; any other change on disk (new bytes, the file
// gone or replaced by another writer) is noticed and the bytes are written.
TEST_F(DataFolderTest, WriteIfChangedRewritesOnlyWhatDiffersFromTheDisk) {
  const fs::path file = base / "root" / "cache" / "a.png";
  auto inode = [&] {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  ASSERT_TRUE(folder.Write("cache/a.png", "same"));
  const auto first = inode();
  ASSERT_TRUE(folder.WriteIfChanged("cache/a.png", "same"));  // found on disk
  ASSERT_TRUE(folder.WriteIfChanged("cache/a.png", "same"));  // remembered
  EXPECT_EQ(inode(), first);

  eng::DataFolder other((base / "root").string());
  ASSERT_TRUE(other.Write("cache/a.png", "else"));
  ASSERT_TRUE(folder.WriteIfChanged("cache/a.png", "same"));
  EXPECT_EQ(Slurp(file), "same");
  ASSERT_TRUE(folder.WriteIfChanged("cache/a.png", "newer"));
  EXPECT_EQ(Slurp(file), "newer");
  fs::remove(file);
  const mode_t umask = ::umask(077);  // a new file is placed with the mode of every other file of the folder
  const bool placed = folder.WriteIfChanged("cache/a.png", "newer");
  ::umask(umask);
  ASSERT_TRUE(placed);
  EXPECT_EQ(Slurp(file), "newer");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0644));
  EXPECT_TRUE(folder.List("cache") == std::vector<std::string>{"a.png"});
  EXPECT_FALSE(folder.WriteIfChanged("../a.png", "x"));
}

// A file that another writer puts in the folder after this one first wrote there is still compared, and
// left alone when it holds the bytes; one that went is placed again.
TEST_F(DataFolderTest, WriteIfChangedFindsWhatCameAfterItFirstLookedInTheFolder) {
  ASSERT_TRUE(folder.WriteIfChanged("cache/a.png", "a"));
  eng::DataFolder other((base / "root").string());
  ASSERT_TRUE(other.Write("cache/b.png", "same"));
  struct stat before {}, after {};
  ASSERT_EQ(::stat((base / "root/cache/b.png").c_str(), &before), 0);
  ASSERT_TRUE(folder.WriteIfChanged("cache/b.png", "same"));
  ASSERT_EQ(::stat((base / "root/cache/b.png").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  ASSERT_TRUE(other.Write("cache/c.png", "old"));
  ASSERT_TRUE(folder.WriteIfChanged("cache/c.png", "new"));
  EXPECT_EQ(Slurp(base / "root/cache/c.png"), "new");
  fs::remove(base / "root/cache/a.png");
  ASSERT_TRUE(other.Write("cache/d.png", "d"));
  eng::DataFolder third((base / "root").string());
  ASSERT_TRUE(third.WriteIfChanged("cache/e.png", "e"));  // its first look there finds d.png
  fs::remove(base / "root/cache/d.png");
  ASSERT_TRUE(third.WriteIfChanged("cache/d.png", "d2"));
  EXPECT_EQ(Slurp(base / "root/cache/d.png"), "d2");
  EXPECT_EQ(folder.List("cache"), (std::vector<std::string>{"b.png", "c.png", "d.png", "e.png"}));
}

// A log kept open writes where a reopened one would: in order, into the folder's current root, and it tries
// again after a failure instead of staying broken.
TEST_F(DataFolderTest, AKeptOpenLogAppendsFollowsTheRootAndRecovers) {
  eng::AppendFile log("log.jsonl");
  fs::create_directories(base / "root" / "log.jsonl");  // a folder where the file should be
  EXPECT_FALSE(log.Append(folder, "lost\n"));
  EXPECT_TRUE(engine.log().Contains("DataFolder: cannot append to 'log.jsonl'"));
  fs::remove(base / "root" / "log.jsonl");
  ASSERT_TRUE(log.Append(folder, "one\n"));
  ASSERT_TRUE(log.Append(folder, "two\n"));
  EXPECT_EQ(Slurp(base / "root" / "log.jsonl"), "one\ntwo\n");

  folder.SetRoot((base / "other").string());
  ASSERT_TRUE(log.Append(folder, "three\n"));
  EXPECT_EQ(Slurp(base / "root" / "log.jsonl"), "one\ntwo\n");
  EXPECT_EQ(Slurp(base / "other" / "log.jsonl"), "three\n");

  eng::AppendFile refused("../outside.jsonl");
  EXPECT_FALSE(refused.Append(folder, "x"));
  EXPECT_TRUE(engine.log().Contains("DataFolder: cannot append to '../outside.jsonl'"));
  EXPECT_FALSE(fs::exists(base / "outside.jsonl"));
}

// The folder of a new file is made on demand; a file standing where that folder should be is an error
// that names the file, and nothing is left behind.
TEST_F(DataFolderTest, AFileInPlaceOfItsFolderIsRefusedWithItsName) {
  ASSERT_TRUE(folder.Write("pictures", "a file"));
  engine.log().Clear();
  EXPECT_FALSE(folder.Write("pictures/icon.png", "x"));
  EXPECT_TRUE(engine.log().Contains("DataFolder: cannot write 'pictures/icon.png'"));
  EXPECT_FALSE(folder.Append("pictures/log.txt", "x"));
  EXPECT_TRUE(engine.log().Contains("DataFolder: cannot append to 'pictures/log.txt'"));
  EXPECT_EQ(folder.List(), (std::vector<std::string>{"pictures"}));
  ASSERT_TRUE(folder.Write("deep/er/icon.png", "x"));
  EXPECT_TRUE(folder.Exists("deep/er/icon.png"));
}

}  // namespace
