#pragma once
// Asynchronous HTTP GET. Requests run on one background thread per client; every completion is posted to
// the engine's main-thread queue, so game code sees a request finish only on the main thread, at the start
// of a frame, never inside Get().
//
//   auto req = Engine::Current().EnsureService<eng::HttpClient>().Get(url);
//   co_await eng::Await(req);
//   if (req->result() == eng::HttpResult::Success) Use(req->text()); else LogError(req->error());
//
// Only http and https addresses are followed (also across redirects); https checks the server against the
// system's certificate store. Timeouts and a cap on the answer size always apply. Connections stay open
// between requests (keep-alive) for as long as the client lives.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Async.h"
#include "platform/engine/MainThread.h"

namespace eng {

class HttpWorker;

enum class HttpResult {
  InProgress,
  Success,
  ConnectionError,      // no answer: unreachable, refused, reset, timed out, cut short, bad address
  ProtocolError,        // the server answered with a status of 400 or above
  DataProcessingError,  // the answer could not be taken in (larger than the size cap)
};
const char* HttpResultName(HttpResult r);

// Per-request limits; a zero takes the client's setting.
struct HttpOptions {
  double connectTimeoutSeconds = 0;
  double timeoutSeconds = 0;
  size_t maxBodyBytes = 0;
};

class HttpRequest : public AsyncOperation, public std::enable_shared_from_this<HttpRequest> {
 public:
  explicit HttpRequest(std::string url) : url_(std::move(url)) {}

  const std::string& url() const { return url_; }
  HttpResult result() const { return result_; }
  // HTTP status of the answer (0 when there was none).
  long responseCode() const { return responseCode_; }
  // The body as text and as raw bytes (the same storage). Error answers keep their body too.
  const std::string& text() const { return body_; }
  std::string_view data() const { return body_; }
  // Empty on success; "HTTP/1.1 404 Not Found" for error statuses; the transport's reason otherwise.
  const std::string& error() const { return error_; }

  // Stops a request in flight; it then completes (on the main thread) with ConnectionError "Request aborted".
  void Abort();

  // What the background thread hands to the main thread.
  struct Outcome {
    HttpResult result = HttpResult::InProgress;
    long responseCode = 0;
    std::string body;
    std::string error;
  };

 private:
  friend class HttpClient;
  friend class HttpWorker;
  // Main thread: fills the answer in and completes.
  void Finish(Outcome outcome);
  std::string url_;
  HttpResult result_ = HttpResult::InProgress;
  long responseCode_ = 0;
  std::string body_;
  std::string error_;
  std::weak_ptr<HttpWorker> worker_;
  bool abortAsked_ = false;  // in-process answers: checked when the posted answer is taken in
};

// What an in-process server answers (see HttpClient::ServeInProcess). A status of 0 is no answer at all:
// the request fails with ConnectionError and `body` as the reason.
struct HttpAnswer {
  long status = 200;
  std::string reason;  // "Not Found": the error of a status of 400 or above reads "HTTP/1.1 404 Not Found"
  std::string body;
};
// Called with the request's path, percent-decoded, without query or fragment.
using InProcessServer = std::function<HttpAnswer(const std::string& path)>;

// Client-wide limits, safe by default.
struct HttpSettings {
  double connectTimeoutSeconds = 10;
  double timeoutSeconds = 30;
  size_t maxBodyBytes = 8u * 1024 * 1024;
  // Parallel connections to one host; further requests queue and reuse the open connections.
  long maxConnectionsPerHost = 6;
  std::string userAgent = "lifesim/1.0";
  // Host names connected elsewhere, in curl's "HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT" form; the
  // address (and the Host header) stay as given. The world side's in-process servers use it.
  std::vector<std::string> connectTo;
};

class HttpClient {
 public:
  using Settings = HttpSettings;

  // Posts completions to the current engine's main-thread queue.
  HttpClient();
  explicit HttpClient(MainThreadQueuePtr mainThread, Settings settings = {});
  // Stops the background thread; requests still in flight are dropped without completing.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  std::shared_ptr<HttpRequest> Get(std::string url, HttpOptions options = {});

  // Applies to requests started afterwards.
  void SetSettings(const Settings& settings);
  Settings settings() const;
  // Requests started and not yet handed to the main thread.
  size_t inFlight() const;
  // Headless runs on the virtual clock: waits (wall time, at most `maxSeconds`) until every request has
  // been handed over, so that an answer arrives in the frame after its request however loaded the
  // machine is. Returns whether none is left in flight.
  bool WaitIdle(double maxSeconds) const;
  // Closes the connections kept open for later requests (in-flight requests go on over new ones); returns
  // once they are closed. A server that goes away calls it, so that it never waits for an idle client.
  void CloseConnections();
  // World side: requests to http://`host`/... (port 80) are answered by `server` on the calling thread
  // instead of going out on a socket, and complete at the start of the next frame like every other; the
  // reachability gate, the size cap and the error statuses apply as on the wire. An empty `server` takes
  // the route away. Main thread only, as Get.
  void ServeInProcess(std::string host, InProcessServer server);
  // World side: whether the device has a network, asked at each Get on the calling thread. While it
  // answers false, requests fail with ConnectionError "Network is unreachable" as they would on a phone.
  void SetReachability(std::function<bool()> reachable);

 private:
  // The in-process answer to `request`, when its host has a route.
  bool AnswerInProcess(const std::shared_ptr<HttpRequest>& request, const HttpOptions& options);
  std::shared_ptr<HttpWorker> worker_;
  std::function<bool()> reachable_;
  std::vector<std::pair<std::string, InProcessServer>> inProcess_;
};

// Percent-encodes everything but the unreserved characters (letters, digits, "-", ".", "_", "~"), so the
// value can stand in a query string or a path segment.
std::string UrlEncode(std::string_view value);
// `url` with "key=value" added to its query, both encoded.
std::string AppendQuery(std::string url, std::string_view key, std::string_view value);

// The protocols a redirect of `url` may go to: from https only https, so no answer downgrades a request.
const char* RedirectProtocols(std::string_view url);

}  // namespace eng
