#include "platform/io/DocumentCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "platform/io/Assets.h"

namespace {

class DocumentCacheTest : public ::testing::Test {
 protected:
  // In normal form, as the game's asset folder is: the kernel's notifications can vouch for what is in it.
  std::string dir =
      (std::filesystem::path(::testing::TempDir()) / ("doccache_" + std::to_string(::getpid()))).lexically_normal();
  std::shared_ptr<io::DocumentCache> cache = std::make_shared<io::DocumentCache>();
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name) << text; }
  // A database of its own (as each session has) reading through the shared cache.
  std::unique_ptr<io::AssetDb> Session() {
    auto db = std::make_unique<io::AssetDb>(dir);
    db->ShareDocuments(cache);
    return db;
  }
};

TEST_F(DocumentCacheTest, SessionsOnManyThreadsShareOneParsedDocument) {
  Write("p.json", R"({"root": {"name": "P"}})");
  std::vector<const io::Data*> seen(8);
  std::vector<std::unique_ptr<io::AssetDb>> sessions(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      sessions[i] = Session();
      io::LoadContext ctx;
      seen[i] = sessions[i]->Document("p.json", ctx);
    });
  for (auto& t : threads) t.join();
  ASSERT_TRUE(seen[0]);
  EXPECT_EQ(seen[0]->Get("root")->GetString("name"), "P");
  // Threads that asked at the same moment may each have parsed it; once it is in, everyone gets that one.
  io::LoadContext ctx;
  const io::Data* later = Session()->Document("p.json", ctx);
  EXPECT_EQ(Session()->Document("p.json", ctx), later);
}

TEST_F(DocumentCacheTest, AChangedFileIsReadAgainAndAFailureIsNotKept) {
  Write("p.json", R"({"v": 1})");
  std::string error;
  auto first = cache->Get(dir + "/p.json", error);
  ASSERT_TRUE(first) << error;
  Write("p.json", R"({"v": 22})");  // another size: seen as changed whatever the clock's resolution
  auto second = cache->Get(dir + "/p.json", error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(second->GetInt("v"), 22);
  EXPECT_EQ(first->GetInt("v"), 1) << "a document handed out stays as it was";

  Write("p.json", "{");
  EXPECT_FALSE(cache->Get(dir + "/p.json", error));
  EXPECT_NE(error.find("p.json"), std::string::npos) << error;
  Write("p.json", R"({"v": 333})");
  auto mended = cache->Get(dir + "/p.json", error);
  ASSERT_TRUE(mended) << error;
  EXPECT_EQ(mended->GetInt("v"), 333);
  EXPECT_FALSE(cache->Get(dir + "/absent.json", error));
}

// Each way a kept file can come to hold something else, after the cache has vouched for it twice.
TEST_F(DocumentCacheTest, EveryWayAFileCanChangeIsSeen) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    // Lays out the folder; the document is read at the returned path (relative to `dir`).
    std::function<std::string(const std::string& root)> setUp;
    // Makes the path lead to {"v": 2}; a rewrite changes the size too, so that a machine without file
    // notifications (which falls back to the stamp) sees it whatever its clock's resolution.
    std::function<void(const std::string& root)> change;
    const char* alsoKept = nullptr;  // another file read and kept before the change
  };
  auto put = [](const std::string& file, const std::string& text) { std::ofstream(file) << text; };
  // A link (to a folder or to the file) from `from` to `to`, pointed at `elsewhere`; read at `read`.
  auto relinked = [&](const char* name, std::string from, std::string to, std::string elsewhere, std::string read) {
    return Case{name,
                [=](const std::string& r) {
                  fs::create_directories(r + "/b");
                  put(r + "/a/p.json", R"({"v": 1})");
                  put(r + "/b/p.json", R"({"v": 2})");
                  fs::create_symlink(r + "/" + to, r + "/" + from);
                  return read;
                },
                [=](const std::string& r) {
                  fs::remove(r + "/" + from);
                  fs::create_symlink(r + "/" + elsewhere, r + "/" + from);
                }};
  };
  const std::vector<Case> cases = {
      {"rewritten in place", [&](const std::string& r) { put(r + "/a/p.json", R"({"v": 1})"); return "a/p.json"; },
       [&](const std::string& r) { put(r + "/a/p.json", R"({"v": 2} )"); }},
      {"replaced by a rename", [&](const std::string& r) { put(r + "/a/p.json", R"({"v": 1})"); return "a/p.json"; },
       [&](const std::string& r) {
         put(r + "/a/new.json", R"({"v": 2})");
         fs::rename(r + "/a/new.json", r + "/a/p.json");
       }},
      {"its folder swapped for another",
       [&](const std::string& r) { put(r + "/a/p.json", R"({"v": 1})"); return "a/p.json"; },
       [&](const std::string& r) {
         fs::create_directories(r + "/b");
         put(r + "/b/p.json", R"({"v": 2})");
         fs::rename(r + "/a", r + "/old");
         fs::rename(r + "/b", r + "/a");
       }},
      {"written through another name",
       [&](const std::string& r) {
         put(r + "/a/p.json", R"({"v": 1})");
         fs::create_directories(r + "/other");
         fs::create_hard_link(r + "/a/p.json", r + "/other/same.json");
         return "a/p.json";
       },
       [&](const std::string& r) { put(r + "/other/same.json", R"({"v": 2} )"); }, "other/same.json"},
      relinked("reached through a folder link that is pointed elsewhere", "link", "a", "b", "link/p.json"),
      relinked("a link to a file, pointed elsewhere", "a/l.json", "a/p.json", "b/p.json", "a/l.json"),
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string root = dir + "/case" + std::to_string(n++);
    fs::create_directories(root + "/a");
    const std::string file = root + "/" + c.setUp(root);
    io::DocumentCache fresh;
    std::string error;
    if (c.alsoKept) {
      ASSERT_TRUE(fresh.Get(root + "/" + c.alsoKept, error)) << error;
    }
    auto first = fresh.Get(file, error);
    ASSERT_TRUE(first) << error;
    ASSERT_EQ(fresh.Get(file, error), first) << "unchanged, the kept copy";
    ASSERT_EQ(fresh.Get(file, error), first);
    c.change(root);
    auto after = fresh.Get(file, error);
    ASSERT_TRUE(after) << error;
    EXPECT_EQ(after->GetInt("v"), 2);
    EXPECT_EQ(fresh.Get(file, error), after);
  }
}

// A build reads the notifications once, at its first lookup (where they vouch for its files, it takes them
// as they were when it began); whatever changed meanwhile is read again after it.
TEST_F(DocumentCacheTest, WhatChangesDuringAPassIsReadAfterIt) {
  Write("p.json", R"({"v": 1})");
  Write("q.json", R"({"v": 1})");
  const std::string p = dir + "/p.json", q = dir + "/q.json";
  std::string error;
  auto keptP = cache->Get(p, error);
  ASSERT_TRUE(keptP && cache->Get(q, error)) << error;
  {
    io::DocumentCache::Pass pass(cache.get());
    EXPECT_EQ(cache->Get(p, error), keptP);
    Write("q.json", R"({"v": 2} )");
    io::DocumentCache::Pass inner(cache.get());
    ASSERT_TRUE(cache->Get(q, error)) << error;
  }
  EXPECT_EQ(cache->Get(q, error)->GetInt("v"), 2);
  io::DocumentCache other;
  io::DocumentCache::Pass elsewhere(&other);
  ASSERT_TRUE(cache->Get(p, error)) << error;
  Write("p.json", R"({"v": 2} )");
  EXPECT_EQ(cache->Get(p, error)->GetInt("v"), 2) << "a pass of another cache is not this one's";
}

TEST_F(DocumentCacheTest, SessionsShareTheBytesOfOtherAssetFilesUntilTheFileChanges) {
  Write("t.png", "one");
  std::string error;
  auto first = Session()->FileBytes(dir + "/t.png", error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(Session()->FileBytes(dir + "/t.png", error), first);
  Write("t.png", "three");
  auto changed = Session()->FileBytes(dir + "/t.png", error);
  ASSERT_TRUE(changed) << error;
  EXPECT_EQ(*changed, "three");
  EXPECT_EQ(*first, "one");
  EXPECT_FALSE(Session()->FileBytes(dir + "/absent.png", error));
  EXPECT_NE(error.find("absent.png"), std::string::npos) << error;
}

}  // namespace
