/*
 * Tests a host that answers web requests from a local folder. The fixture builds a small tree
 * under the temp folder, starts the host on it inside an engine, and sends requests through that
 * engine's HTTP client, stepping frames until an answer comes. Its cases run once per wire and
 * compare status, body and error text, with a file holding "outside" as bait for leaks. Two plain
 * tests stand apart: one for a start that must fail, one that queries the cache of kept files
 * directly.
 */
#include "platform/web/WebHost.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/net/Http.h"
#include "platform/net/testserver/TestServer.h"
#include "platform/web/ServedFiles.h"

namespace {

namespace fs = std::filesystem;
using eng::HttpResult;

// Opening truncates an existing file rather than replacing it, so other hard links to it see the
// new text. The temporary stream closes at the end of the statement, so the text is on its way to
// no buffer of ours once this returns.
void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Every case runs on both wires: what the game sees must not depend on it.
class WebHostTest : public ::testing::TestWithParam<eng::WebHost::Wire> {
 protected:
  WebHostTest() {
    engine.log().SetEchoLevel(eng::LogLevel::Off);
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');  // "Case/1": one folder, not two
    // Process id, wire and case name together keep parallel runs out of each other's folders.
    base = fs::temp_directory_path() / ("webhost-" + std::to_string(::getpid()) + "-" + std::to_string(static_cast<int>(GetParam())) +
                                        "-" + name);
    fs::remove_all(base);
    Write(base / "web" / "ads" / "ids.json", R"({"Android":[]})");
    Write(base / "secret.txt", "outside");
    // The link sits inside the served folder but its target does not, so only a check on where the
    // path really ends can refuse it.
    fs::create_symlink(base / "secret.txt", base / "web" / "link.txt");
    std::string error;
    // EXPECT, because ASSERT returns from the function and a constructor does not allow that. The
    // case body therefore still runs after a failed start.
    EXPECT_TRUE(host.Start(engine, (base / "web").string(), &error, GetParam())) << error;
  }
  ~WebHostTest() override { fs::remove_all(base); }

  // Drives the engine by hand, since nothing else steps it. Other pending requests advance in the
  // same frames, which some cases rely on. After ten seconds it returns the request unfinished, so
  // callers check the result instead of assuming one.
  std::shared_ptr<eng::HttpRequest> Fetch(const std::string& url) {
    auto req = engine.EnsureService<eng::HttpClient>().Get(url);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!req->isDone() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      engine.Step(0.001);
    }
    return req;
  }

  eng::TestServer realServer;  // outlives the engine, whose client may hold a connection to it
  // Members are destroyed in reverse order: the host goes first, then the scope, then the engine
  // both were using.
  eng::Engine engine;
  eng::Engine::Scope scope{engine};
  eng::WebHost host;
  fs::path base;
};

TEST_P(WebHostTest, ServesTheFilesOfItsFolderAtTheMakersAddress) {
  auto req = Fetch(eng::WebHost::Url("/ads/ids.json"));
  ASSERT_EQ(req->result(), HttpResult::Success) << req->error();
  EXPECT_EQ(req->text(), R"({"Android":[]})");
}

TEST_P(WebHostTest, NothingOutsideItsFolderIsServed) {
  // "%2e%2e" is an encoded "..", so the first path would reach secret.txt if it were decoded and
  // simply joined to the folder. The others try a link out, folders, missing names and an empty
  // path segment.
  for (const char* path : {"/%2e%2e/secret.txt", "/ads/%2e%2e/%2e%2e/secret.txt", "/link.txt", "/ads", "/",
                           "/missing.json", "/.hidden", "/ads//ids.json"}) {
    auto req = Fetch(eng::WebHost::Url(path));
    EXPECT_EQ(req->result(), HttpResult::ProtocolError) << path;
    EXPECT_EQ(req->responseCode(), 404) << path;
    EXPECT_EQ(req->text().find("outside"), std::string::npos) << path;
  }
}

TEST_P(WebHostTest, ALinkThatStaysInsideItsFolderIsFollowed) {
  // A relative target is resolved from the link's own folder: this one means web/ads/ids.json, the
  // next one web/ads.
  fs::create_symlink("ids.json", base / "web" / "ads" / "alias.json");
  fs::create_symlink("ads", base / "web" / "folder-alias");
  for (const char* path : {"/ads/alias.json", "/folder-alias/ids.json", "/ads/ids.json/"}) {
    auto req = Fetch(eng::WebHost::Url(path));
    ASSERT_EQ(req->result(), HttpResult::Success) << path << ": " << req->error();
    EXPECT_EQ(req->text(), R"({"Android":[]})") << path;
  }
}

TEST_P(WebHostTest, AnOverrideAnswersInPlaceOfTheFile) {
  host.Override("/ads/ids.json", R"({"Android":[{}]})");
  EXPECT_EQ(Fetch(eng::WebHost::Url("/ads/ids.json"))->text(), R"({"Android":[{}]})");
}

TEST_P(WebHostTest, OfflineRequestsFailAsOnAPhoneAndARealAddressIsUsedAsItIs) {
  bool online = false;
  // The callback reads the local variable at each call, so setting it to true below is enough to
  // go back online.
  engine.EnsureService<eng::HttpClient>().SetReachability([&] { return online; });
  auto offline = Fetch(eng::WebHost::Url("/ads/ids.json"));
  EXPECT_EQ(offline->result(), HttpResult::ConnectionError);
  EXPECT_EQ(offline->error(), "Network is unreachable");
  // Zero shows that the offline request failed before it reached the host.
  EXPECT_EQ(host.requests(), 0);

  online = true;
  realServer.Serve("/ids.json", "real");
  auto real = Fetch(realServer.Url("/ids.json"));
  ASSERT_EQ(real->result(), HttpResult::Success) << real->error();
  EXPECT_EQ(real->text(), "real");
  EXPECT_EQ(host.requests(), 0);
}

// An answer from in process arrives as one from the wire does: at the start of the next frame, capped,
// abortable until then.
TEST_P(WebHostTest, AnAnswerArrivesInTheNextFrameCappedAndAbortable) {
  eng::HttpClient& http = engine.EnsureService<eng::HttpClient>();
  auto first = http.Get(eng::WebHost::Url("/ads/ids.json"));
  EXPECT_FALSE(first->isDone()) << "never inside Get";
  // This request is queued after the first one, and the frames stepped for it must finish both.
  EXPECT_EQ(Fetch(eng::WebHost::Url("/ads/ids.json"))->result(), HttpResult::Success);
  EXPECT_TRUE(first->isDone());

  eng::HttpOptions small;
  // The file is 14 bytes long, so a limit of 4 must fail.
  small.maxBodyBytes = 4;
  auto capped = http.Get(eng::WebHost::Url("/ads/ids.json"), small);
  // Fetching a second address steps the frames that also bring the capped answer.
  EXPECT_EQ(Fetch(eng::WebHost::Url("/missing.json"))->error(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(capped->result(), HttpResult::DataProcessingError);
  EXPECT_EQ(capped->error(), "Response is larger than the limit of 4 bytes");

  if (GetParam() == eng::WebHost::Wire::InProcess) {  // on the wire an abort races the answer
    auto aborted = http.Get(eng::WebHost::Url("/ads/ids.json"));
    aborted->Abort();
    // This is the frame in which the answer would have come; the abort must still be the outcome.
    engine.Step(0.001);
    EXPECT_EQ(aborted->error(), "Request aborted");
  }
}

// After a first answer (which may be kept in memory), every change to the file or the way to it is
// answered as a first request would be: a link or a move that leads out of the folder is refused.
TEST_P(WebHostTest, AChangeAfterAnAnswerIsServedAsAFirstRequestWouldBe) {
  const fs::path web = base / "web", ids = web / "ads" / "ids.json";
  const std::string before = R"({"Android":[]})";
  // As root nothing is unreadable: the open then succeeds, and so must the answer.
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* name;
    std::function<void()> change;
    long status;
    std::string body;  // expected when served
  };
  // Each entry changes a freshly rebuilt tree. The body is compared only when the status is 200,
  // so the two permission cases use theirs only as root.
  const std::vector<Case> cases = {
      {"rewritten in place, same size", [&] { Write(ids, R"({"Android":{}})"); }, 200, R"({"Android":{}})"},
      {"replaced by a rename",
       [&] {
         Write(web / "ads" / "new.json", "renamed");
         // The rename puts a different file under the same name with no moment in which the name
         // is missing.
         fs::rename(web / "ads" / "new.json", ids);
       },
       200, "renamed"},
      {"written through a hard link outside the folder", [&] { Write(base / "hard.json", "hard"); }, 200, "hard"},
      {"deleted", [&] { fs::remove(ids); }, 404, {}},
      {"replaced by a link out of the folder",
       [&] {
         fs::remove(ids);
         fs::create_symlink(base / "secret.txt", ids);
       },
       404, {}},
      {"replaced by a link that stays inside",
       [&] {
         Write(web / "other.json", "other");
         fs::remove(ids);
         fs::create_symlink("../other.json", ids);
       },
       200, "other"},
      {"replaced by a folder",
       [&] {
         fs::remove(ids);
         fs::create_directory(ids);
       },
       404, {}},
      {"replaced by a pipe",
       [&] {
         fs::remove(ids);
         // Opening a pipe for reading normally waits for a writer, and none ever comes, so a host
         // that simply opened it would hang. A failed ASSERT leaves only this lambda, not the
         // test.
         ASSERT_EQ(::mkfifo(ids.c_str(), 0644), 0);
       },
       404, {}},
      {"its folder moved away", [&] { fs::rename(web / "ads", web / "ads-old"); }, 404, {}},
      {"its folder replaced by a link out of the folder",
       [&] {
         // The file has the same name as the served one, so following the new link would find it
         // and return the bait text.
         Write(base / "elsewhere" / "ids.json", "outside");
         fs::rename(web / "ads", web / "ads-old");
         fs::create_symlink(base / "elsewhere", web / "ads");
       },
       404, {}},
      {"made unreadable", [&] { fs::permissions(ids, fs::perms::none); }, root ? 200 : 404, before},
      {"its folder made unsearchable", [&] { fs::permissions(web / "ads", fs::perms::owner_read); }, root ? 200 : 404,
       before},
  };
  std::error_code ignored;  // the folder may be gone
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier case may have left the folder unsearchable, and its contents could not be deleted
    // then. If it is now a link, this reaches the target, while the removal below takes only the
    // link.
    fs::permissions(web / "ads", fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(web / "ads");
    fs::remove_all(web / "ads-old");
    fs::remove_all(web / "other.json");
    fs::remove_all(base / "elsewhere");
    fs::remove_all(base / "hard.json");
    Write(ids, before);
    // A second name for the same file, outside the served folder, made anew because the rebuilt
    // ids.json is a new file.
    fs::create_hard_link(ids, base / "hard.json");
    // Asked twice, so that an answer kept from the first request has also been used before the
    // change.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(Fetch(eng::WebHost::Url("/ads/ids.json"))->text(), before);
    c.change();
    // No wait or retry comes before this request: the change must show at once.
    auto req = Fetch(eng::WebHost::Url("/ads/ids.json"));
    EXPECT_EQ(req->responseCode(), c.status);
    if (c.status == 200) EXPECT_EQ(req->text(), c.body);
    else EXPECT_EQ(req->text().find("outside"), std::string::npos);
  }
  // The last case takes away search permission, which the fixture's destructor needs to delete the
  // tree.
  fs::permissions(web / "ads", fs::perms::owner_all, fs::perm_options::add, ignored);
}

// The host serves the folder it opened, wherever it is moved to, and sees changes to it there.
TEST_P(WebHostTest, AMovedFolderIsStillServedAndItsChangesSeen) {
  ASSERT_EQ(Fetch(eng::WebHost::Url("/ads/ids.json"))->text(), R"({"Android":[]})");
  fs::rename(base / "web", base / "moved");
  EXPECT_EQ(Fetch(eng::WebHost::Url("/ads/ids.json"))->text(), R"({"Android":[]})");
  Write(base / "moved" / "ads" / "ids.json", "changed");
  EXPECT_EQ(Fetch(eng::WebHost::Url("/ads/ids.json"))->text(), "changed");
}

INSTANTIATE_TEST_SUITE_P(Wires, WebHostTest,
                         ::testing::Values(eng::WebHost::Wire::Loopback, eng::WebHost::Wire::InProcess),
                         [](const auto& info) {
                           // These become the ending of each test name, where only letters, digits
                           // and underscores are allowed.
                           return info.param == eng::WebHost::Wire::Loopback ? "Loopback" : "InProcess";
                         });

TEST(WebHostStartTest, AMissingFolderIsRefusedWithItsName) {
  eng::Engine engine;
  eng::Engine::Scope scope(engine);
  // Built by hand, because the fixture's constructor expects the start to succeed.
  eng::WebHost host;
  std::string error;
  EXPECT_FALSE(host.Start(engine, "/nonexistent/web", &error));
  EXPECT_NE(error.find("/nonexistent/web"), std::string::npos);
  EXPECT_FALSE(host.running());
}

// Where the kernel can vouch for a file, a second request is answered from the kept copy (so the table
// above tries the kept answers), and a change has it read again.
TEST(ServedFilesTest, AnUnchangedFileIsKeptAndAChangedOneReadAgain) {
  const fs::path folder = fs::temp_directory_path() / ("served-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  Write(folder / "a" / "b.txt", "one");
  // O_PATH gives a handle to the folder's place in the tree without opening it for reading.
  const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const eng::ServedFiles::Root root = eng::ServedFiles::Describe(fd);
  eng::ServedFiles& files = eng::ServedFiles::Process();
  auto first = files.Find(root, "a/b.txt");
  // No result for a plain file that exists is taken to mean the system cannot report changes here.
  // Cleanup comes first because GTEST_SKIP returns at once.
  if (!first) {
    ::close(fd);
    fs::remove_all(folder);
    GTEST_SKIP() << "no notifications for " << folder;
  }
  EXPECT_EQ(*first, "one");
  EXPECT_EQ(files.Find(root, "a/b.txt"), first);
  // Both texts are three bytes long, so the file size alone cannot reveal the change.
  Write(folder / "a" / "b.txt", "two");
  auto second = files.Find(root, "a/b.txt");
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, "two");
  // The target is the file just found under its own name, so only the link can be the reason for
  // the refusal.
  fs::create_symlink("b.txt", folder / "a" / "link.txt");
  EXPECT_FALSE(files.Find(root, "a/link.txt")) << "a way through a link is never kept";
  EXPECT_FALSE(files.Find(root, "a/missing.txt"));
  ::close(fd);
  fs::remove_all(folder);
}

}  // namespace
