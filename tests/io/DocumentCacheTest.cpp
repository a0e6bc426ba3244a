#include "platform/io/DocumentCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/io/Assets.h"

namespace {

class DocumentCacheTest : public ::testing::Test {
 protected:
  std::string dir = ::testing::TempDir() + "/doccache_" + std::to_string(::getpid());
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
