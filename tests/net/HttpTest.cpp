/*
 * Runs the HTTP client against a local test server and checks results, errors, timing and
 * shutdown. A worker carries the requests and hands finished answers to a main-thread queue; a
 * request becomes done and calls its callback only when the engine steps a frame. The tests keep
 * these two moments apart: WaitForHandOver waits for the first without stepping, while Finish
 * steps until the second. The client is a service of the engine and ends with it. The last tests
 * cover URL encoding, query building and redirect rules, which need no server.
 */
#include "platform/net/Http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/net/testserver/TestServer.h"

namespace {

using namespace std::chrono_literals;
using eng::HttpResult;

// On Linux /proc/self/task holds one entry for each thread of the process, so counting the entries
// counts the threads.
size_t ThreadCount() {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

class HttpTest : public ::testing::Test {
 protected:
  HttpTest() { engine.log().SetEchoLevel(eng::LogLevel::Error); }
  ~HttpTest() override = default;

  // Waits in real time for the worker to hand every request over, without stepping the engine.
  void WaitForHandOver(double seconds = 10) {
    // Returns silently when the limit passes; the caller's own checks then show the failure. The
    // steady clock keeps changes to the system time out of the wait.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (http().inFlight() > 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  }

  // Steps frames in real time until `req` is done.
  bool Finish(const std::shared_ptr<eng::HttpRequest>& req, double seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!req->isDone() && std::chrono::steady_clock::now() < until) {
      // Gives the worker real time to progress between frames; the step below only tells the
      // engine how much time to count.
      std::this_thread::sleep_for(1ms);
      engine.Step(0.001);
    }
    return req->isDone();
  }

  eng::HttpClient& http() { return engine.EnsureService<eng::HttpClient>(); }

  // Members are destroyed in reverse order, so the scope and the engine with its client go before
  // the server they talk to.
  eng::TestServer server;
  eng::Engine engine;
  eng::Engine::Scope scope{engine};
};

TEST_F(HttpTest, SuccessIsDeliveredOnTheMainThreadOnlyWhenAFrameStarts) {
  server.Serve("/ids.json", R"({"Android":[]})", "application/json");
  auto req = http().Get(server.Url("/ids.json"));
  std::thread::id completedOn;
  int calls = 0;
  // The counters need no lock, because the callback is expected on this same thread, inside Step.
  req->OnCompleted([&](eng::AsyncOperation&) {
    ++calls;
    completedOn = std::this_thread::get_id();
  });

  WaitForHandOver();
  // The answer has already been handed over at this point, yet the request must still look
  // unfinished, because no frame has started.
  EXPECT_FALSE(req->isDone());
  EXPECT_EQ(req->result(), HttpResult::InProgress);
  EXPECT_EQ(calls, 0);

  engine.Step(0.01);
  ASSERT_TRUE(req->isDone());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(completedOn, std::this_thread::get_id());
  EXPECT_EQ(req->result(), HttpResult::Success);
  EXPECT_EQ(req->responseCode(), 200);
  EXPECT_EQ(req->text(), R"({"Android":[]})");
  EXPECT_EQ(req->error(), "");
  EXPECT_EQ(server.Hits("/ids.json"), 1);
}

TEST_F(HttpTest, BinaryBodiesArriveUnchanged) {
  // The length is given because the literal contains zero bytes, at which a plain conversion would
  // stop: 8 signature bytes, 4 length bytes and 4 letters make 16.
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  // 7 is odd, so i * 7 passes through all 256 byte values. The 70,016 bytes in total also exceed
  // 65,536.
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7);
  // The process id keeps test runs at the same time from sharing a file.
  auto file = std::filesystem::temp_directory_path() / ("http_test_" + std::to_string(::getpid()) + ".png");
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // it is served.
  std::ofstream(file, std::ios::binary) << bytes;
  server.ServeFile("/IconGamegImage0.png", file.string(), "image/png");

  auto req = http().Get(server.Url("/IconGamegImage0.png"));
  ASSERT_TRUE(Finish(req));
  std::filesystem::remove(file);
  EXPECT_EQ(req->result(), HttpResult::Success);
  EXPECT_EQ(req->data(), bytes);
}

TEST_F(HttpTest, FailuresAreDeliveredAsErrorsOnTheMainThread) {
  server.Status("/missing", 404, "no such thing");
  server.Status("/broken", 500);
  server.Reset("/reset");
  // Promises 1000 bytes and sends 100, hence the "900 bytes remaining" expected below.
  server.Truncated("/truncated", std::string(100, 'a'), 1000);
  server.Slow("/slow", 5, "late");
  server.Serve("/big", std::string(5000, 'b'));
  // A chunked answer announces no length, so the cap can only take effect while the body is
  // arriving.
  eng::TestServer::Route chunked;
  chunked.body = std::string(5000, 'c');
  chunked.chunked = true;
  server.Set("/big-chunked", chunked);

  struct Case {
    const char* name;
    std::string url;
    eng::HttpOptions options;
    HttpResult result;
    // Stays 0 when no status line arrived. The truncated and over-the-cap rows have 200, because
    // their headers came before the failure.
    long code;
    // An empty part matches any text, so those rows only require that some error is given.
    std::string errorPart;
  };
  eng::HttpOptions shortTimeout;
  shortTimeout.timeoutSeconds = 0.2;
  eng::HttpOptions smallCap;
  smallCap.maxBodyBytes = 1000;
  const Case cases[] = {
      {"404", server.Url("/missing"), {}, HttpResult::ProtocolError, 404, "HTTP/1.1 404 Not Found"},
      {"500", server.Url("/broken"), {}, HttpResult::ProtocolError, 500, "HTTP/1.1 500 Internal Server Error"},
      {"unknown path", server.Url("/nothing-here"), {}, HttpResult::ProtocolError, 404, "404"},
      {"reset", server.Url("/reset"), {}, HttpResult::ConnectionError, 0, "reset"},
      {"truncated", server.Url("/truncated"), {}, HttpResult::ConnectionError, 200, "900 bytes remaining"},
      {"slow", server.Url("/slow"), shortTimeout, HttpResult::ConnectionError, 0, "timed out"},
      {"over the cap", server.Url("/big"), smallCap, HttpResult::DataProcessingError, 200, "1000 bytes"},
      {"over the cap, no length", server.Url("/big-chunked"), smallCap, HttpResult::DataProcessingError, 200,
       "1000 bytes"},
      {"refused", "http://127.0.0.1:1/x", {}, HttpResult::ConnectionError, 0, ""},
      {"not http", "file:///etc/passwd", {}, HttpResult::ConnectionError, 0, ""},
      {"malformed", "not a url", {}, HttpResult::ConnectionError, 0, ""},
  };
  std::vector<std::shared_ptr<eng::HttpRequest>> requests;
  // Starts every request before waiting for any, so that failures of all kinds wait in the queue
  // together.
  for (const Case& c : cases) requests.push_back(http().Get(c.url, c.options));

  WaitForHandOver();
  // Holds even for the malformed address, which never reaches a server: its failure also waits for
  // a frame.
  for (auto& r : requests) EXPECT_FALSE(r->isDone()) << r->url();
  // One step must deliver everything that is waiting, not one answer per frame.
  engine.Step(0.01);

  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const auto& r = requests[i];
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(r->isDone());
    EXPECT_EQ(r->result(), c.result) << eng::HttpResultName(r->result()) << ": " << r->error();
    EXPECT_EQ(r->responseCode(), c.code);
    EXPECT_FALSE(r->error().empty());
    EXPECT_NE(r->error().find(c.errorPart), std::string::npos) << r->error();
  }
  // The body of an error status stays readable, while a body over the cap is dropped. The indexes
  // 0 and 6 follow the order of the rows above, so a new row must not be put in between without
  // changing them.
  EXPECT_EQ(requests[0]->text(), "no such thing");
  EXPECT_TRUE(requests[6]->text().empty());
}

TEST_F(HttpTest, ManyConcurrentRequestsShareTheConnectionsAndAllComplete) {
  for (int i = 0; i < 40; ++i) server.Serve("/doc" + std::to_string(i), "body " + std::to_string(i));
  std::vector<std::shared_ptr<eng::HttpRequest>> requests;
  for (int i = 0; i < 40; ++i) requests.push_back(http().Get(server.Url("/doc" + std::to_string(i))));
  for (auto& r : requests) ASSERT_TRUE(Finish(r));
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(requests[i]->result(), HttpResult::Success);
    // Each body carries its own number, so answers mixed up between shared connections would show.
    EXPECT_EQ(requests[i]->text(), "body " + std::to_string(i));
  }
}

TEST_F(HttpTest, AbortedRequestCompletesWithAnError) {
  server.Slow("/slow", 5, "late");
  auto req = http().Get(server.Url("/slow"));
  engine.Step(0.01);
  req->Abort();
  // The server would answer after 5 seconds, so completing within 3 can only come from the abort.
  ASSERT_TRUE(Finish(req, 3));
  EXPECT_EQ(req->result(), HttpResult::ConnectionError);
  EXPECT_EQ(req->error(), "Request aborted");
}

// The headless runner's wait: it ends as the last answer is handed over, or gives up at its limit.
TEST_F(HttpTest, WaitIdleEndsWithTheLastHandOverOrAtItsLimit) {
  // With nothing in flight even a limit of 0 counts as idle.
  EXPECT_TRUE(http().WaitIdle(0));
  server.Serve("/fast", "quick");
  server.Slow("/slow", 0.5, "late");
  auto slow = http().Get(server.Url("/slow"));
  auto start = std::chrono::steady_clock::now();
  // The answer takes 0.5 seconds, so a limit of 0.05 must give up, and the next check makes sure
  // it did not give up early.
  EXPECT_FALSE(http().WaitIdle(0.05));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
  EXPECT_TRUE(http().WaitIdle(10));
  EXPECT_EQ(http().inFlight(), 0u);
  auto fast = http().Get(server.Url("/fast"));
  EXPECT_TRUE(http().WaitIdle(10));
  // Idle means handed over, not done: the request still needs a step before it completes.
  ASSERT_TRUE(Finish(fast));
  EXPECT_EQ(fast->text(), "quick");
  ASSERT_TRUE(Finish(slow));
  EXPECT_EQ(slow->text(), "late");
}

// A server about to go away has the client close its connections; what is on the wire starts over.
TEST_F(HttpTest, ClosingTheConnectionsLetsRequestsInFlightFinishOverNewOnes) {
  http().CloseConnections();  // nothing started yet: nothing to close
  server.Serve("/fast", "quick");
  server.Slow("/slow", 0.3, "late");
  // Finishes one request first, so the client has already used a connection when it is told to
  // close.
  auto first = http().Get(server.Url("/fast"));
  ASSERT_TRUE(Finish(first));
  auto slow = http().Get(server.Url("/slow"));
  while (server.Hits("/slow") == 0) std::this_thread::sleep_for(1ms);
  http().CloseConnections();
  ASSERT_TRUE(Finish(slow));
  EXPECT_EQ(slow->result(), HttpResult::Success) << slow->error();
  EXPECT_EQ(slow->text(), "late");
  // The server sees the request twice, once on the closed connection and once on the new one,
  // while the caller sees a single success.
  EXPECT_EQ(server.Hits("/slow"), 2);
  auto again = http().Get(server.Url("/fast"));
  ASSERT_TRUE(Finish(again));
  EXPECT_EQ(again->text(), "quick");
}

TEST(HttpShutdown, EngineGoesAwayWithRequestsInFlight) {
  eng::TestServer server;
  server.Slow("/slow", 3, "late");
  server.Serve("/fast", "quick");
  {
    // Brings the server's own threads up before counting.
    eng::Engine warmUp;
    eng::Engine::Scope scope(warmUp);
    auto req = warmUp.EnsureService<eng::HttpClient>().Get(server.Url("/fast"));
    while (!req->isDone()) {
      std::this_thread::sleep_for(1ms);
      warmUp.Step(0.001);
    }
  }
  // Counted after the warm-up engine is gone, so its worker is not included.
  const size_t threadsBefore = ThreadCount();
  // Declared outside the block, so the requests can still be examined after the engine that ran
  // them is destroyed.
  std::shared_ptr<eng::HttpRequest> slow, fast;
  bool called = false;
  {
    eng::Engine engine;
    eng::Engine::Scope scope(engine);
    auto& http = engine.EnsureService<eng::HttpClient>();
    slow = http.Get(server.Url("/slow"));
    fast = http.Get(server.Url("/fast"));
    slow->OnCompleted([&](eng::AsyncOperation&) { called = true; });
    fast->OnCompleted([&](eng::AsyncOperation&) { called = true; });
    // The fast answer is waiting in the main-thread queue, the slow one is still on the wire.
    while (http.inFlight() > 1) std::this_thread::sleep_for(1ms);
  }
  EXPECT_FALSE(called);
  EXPECT_FALSE(slow->isDone());
  EXPECT_FALSE(fast->isDone());
  // Equal counts mean that the worker has ended by the time the engine's destructor returns,
  // although one request was still on the wire.
  EXPECT_EQ(ThreadCount(), threadsBefore);
}

TEST(UrlEncode, EncodesEverythingButUnreservedCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"com.orvel.game", "com.orvel.game"},
      {"a b&c=d?e/f#g", "a%20b%26c%3Dd%3Fe%2Ff%23g"},
      {"~_-.", "~_-."},
      {"100%", "100%25"},
      {"\xc3\xa9", "%C3%A9"},
      {std::string("\0\n", 2), "%00%0A"},
      {"", ""},
  };
  // Encoding works byte by byte, so the two UTF-8 bytes of one accented letter become two escapes,
  // and a zero byte becomes %00 instead of ending the text.
  for (const auto& [in, out] : cases) EXPECT_EQ(eng::UrlEncode(in), out) << in;

  // The separator depends on the address: "?" when there is no query, "&" after an existing one,
  // and nothing after a bare "?". A fragment stays at the end, behind the new parameter.
  EXPECT_EQ(eng::AppendQuery("https://play.google.com/store/apps/details", "id", "a b"),
            "https://play.google.com/store/apps/details?id=a%20b");
  EXPECT_EQ(eng::AppendQuery("http://h/p?x=1", "y", "&"), "http://h/p?x=1&y=%26");
  EXPECT_EQ(eng::AppendQuery("http://h/p?", "y", "2"), "http://h/p?y=2");
  EXPECT_EQ(eng::AppendQuery("http://h/p#top", "y", "2"), "http://h/p?y=2#top");
}

}  // namespace

TEST(Redirects, AnHttpsRequestIsNeverRedirectedToPlainHttp) {
  EXPECT_STREQ(eng::RedirectProtocols("https://maker.test/config.json"), "https");
  // The scheme is matched without regard to case; otherwise this address would be allowed to fall
  // back to plain HTTP.
  EXPECT_STREQ(eng::RedirectProtocols("HTTPS://maker.test/config.json"), "https");
  EXPECT_STREQ(eng::RedirectProtocols("http://maker.test/config.json"), "http,https");
}
