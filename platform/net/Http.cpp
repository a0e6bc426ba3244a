/*
 * Fetches addresses with curl on one background thread per client and completes every request on
 * the main thread. HttpClient::Get refuses a request, answers it from an in-process server or
 * queues it for HttpWorker, and each route ends in a task on the main-thread queue that calls
 * HttpRequest::Finish. Callers and the worker meet in a few queues and counters guarded by mutex_,
 * and curl_multi_wakeup ends the worker's sleep after a change it must see soon. The thread starts
 * with the first queued request, and Stop joins it before the curl handle and remaining transfers
 * are released.
 */
#include "platform/net/Http.h"

#include <cctype>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"

namespace eng {

const char* HttpResultName(HttpResult r) {
  switch (r) {
    case HttpResult::InProgress: return "InProgress";
    case HttpResult::Success: return "Success";
    case HttpResult::ConnectionError: return "ConnectionError";
    case HttpResult::ProtocolError: return "ProtocolError";
    case HttpResult::DataProcessingError: return "DataProcessingError";
  }
  return "Unknown";
}

void HttpRequest::Finish(Outcome outcome) {
  // The first outcome stands; a later one is dropped. The fields are filled before Complete() so
  // that whatever it triggers reads the final values.
  if (isDone()) return;
  result_ = outcome.result;
  responseCode_ = outcome.responseCode;
  body_ = std::move(outcome.body);
  error_ = std::move(outcome.error);
  Complete();
}

namespace {

// Shared by the worker and the address parser, since either may be the first to need curl.
std::once_flag gCurlInit;

bool IsHttps(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() < kScheme.size()) return false;
  for (size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  return true;
}

// Rounds to the nearest millisecond: 0.0126 seconds is 12.6, plus 0.5 is 13.1, cut to 13.
long Millis(double seconds) { return static_cast<long>(seconds * 1000.0 + 0.5); }

// One request while the background thread works on it.
struct Transfer {
  std::shared_ptr<HttpRequest> request;
  CURL* easy = nullptr;
  size_t maxBodyBytes = 0;
  // Set by OnBody so that End can tell its own refusal from other write errors.
  bool overCap = false;
  std::string body;
  std::string statusLine;
  // curl holds raw pointers to this buffer and to the Transfer itself, so the object lives on the
  // heap and must outlast its easy handle.
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // curl does not copy this list, so it is freed only with the Transfer.
  curl_slist* connectTo = nullptr;
  ~Transfer() { curl_slist_free_all(connectTo); }
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // A body may fill the cap exactly: with a cap of 10 and 8 bytes held, 2 more are taken and 3 are
  // refused. This also catches bodies whose length was not announced, which curl's own size limit
  // cannot judge up front.
  if (t->body.size() + n > t->maxBodyBytes) {
    t->overCap = true;
    return 0;  // makes curl stop with a write error
  }
  t->body.append(data, n);
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // The data is not null-terminated, so its length has to be carried along. A line such as "HTTP/2
  // 404 " loses its line end and trailing space below.
  std::string_view line(data, n);
  // Every response of a redirect chain starts with its status line; the last one stands.
  if (line.substr(0, 5) == "HTTP/") {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
    t->statusLine.assign(line);
  }
  return n;
}

// An answer larger than the request's cap, on the wire or in process.
HttpRequest::Outcome TooLarge(long responseCode, size_t cap) {
  return {HttpResult::DataProcessingError, responseCode, {},
          "Response is larger than the limit of " + std::to_string(cap) + " bytes"};
}

// A whole answer: an error status keeps its body and reads as its status line.
HttpRequest::Outcome Answered(long responseCode, const std::string& statusLine, std::string body) {
  // Anything below 400 counts as success, including a redirect status that curl did not follow.
  if (responseCode < 400) return {HttpResult::Success, responseCode, std::move(body), {}};
  return {HttpResult::ProtocolError, responseCode, std::move(body),
          statusLine.empty() ? "HTTP " + std::to_string(responseCode) : statusLine};
}

}  // namespace

// The background thread: one curl multi handle driving every transfer of a client.
class HttpWorker {
 public:
  // No thread or curl handle exists until the first Add.
  HttpWorker(MainThreadQueuePtr mainThread, HttpClient::Settings settings)
      : mainThread_(std::move(mainThread)), settings_(std::move(settings)) {}

  ~HttpWorker() { Stop(); }

  HttpClient::Settings settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
  }
  void SetSettings(const HttpClient::Settings& s) {
    std::lock_guard lock(mutex_);
    settings_ = s;
    // The worker applies the connection limit on its next turn. Timeouts and caps are copied into
    // each job by Add, so requests already queued keep the old ones.
    settingsChanged_ = true;
  }
  size_t inFlight() const { return inFlight_.load(); }
  // Until nothing is in flight (true) or `until` has passed (false).
  bool WaitIdle(std::chrono::steady_clock::time_point until) const {
    std::unique_lock lock(mutex_);
    return idle_.wait_until(lock, until, [&] { return inFlight_.load() == 0; });
  }
  // The cap an answer to a request with `options` has.
  size_t BodyCap(const HttpOptions& options) const {
    if (options.maxBodyBytes > 0) return options.maxBodyBytes;
    std::lock_guard lock(mutex_);
    return settings_.maxBodyBytes;
  }

  // Completes a request that never reaches the network (refused at once, or answered in process) on the
  // main thread like every other; an Abort asked before the main thread takes it in wins.
  void Deliver(std::shared_ptr<HttpRequest> request, HttpRequest::Outcome outcome) {
    // These requests have no worker_, so Abort can only set abortAsked_, which is read when this
    // task runs. They are not counted in inFlight_ either, so WaitIdle does not wait for them.
    mainThread_->Post([request = std::move(request), outcome = std::move(outcome)]() mutable {
      if (request->abortAsked_) outcome = {HttpResult::ConnectionError, 0, {}, "Request aborted"};
      request->Finish(std::move(outcome));
    });
  }

  void Add(std::shared_ptr<HttpRequest> request, const HttpOptions& options) {
    std::lock_guard lock(mutex_);
    Job job;
    // Values of zero or below in the options fall back to the client's settings.
    job.request = std::move(request);
    job.connectTimeout = options.connectTimeoutSeconds > 0 ? options.connectTimeoutSeconds
                                                           : settings_.connectTimeoutSeconds;
    job.timeout = options.timeoutSeconds > 0 ? options.timeoutSeconds : settings_.timeoutSeconds;
    job.maxBodyBytes = options.maxBodyBytes > 0 ? options.maxBodyBytes : settings_.maxBodyBytes;
    job.userAgent = settings_.userAgent;
    job.connectTo = settings_.connectTo;
    incoming_.push_back(std::move(job));
    // Counted while the lock still keeps the job from the worker, so the decrement in Post cannot
    // come first.
    ++inFlight_;
    // A new thread looks at incoming_ before it sleeps and needs no wakeup; a running one may be
    // asleep in its poll.
    if (!thread_.joinable()) Start();
    else curl_multi_wakeup(multi_);
  }

  void CloseConnections() {
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) return;
    // Each caller takes a number and waits until the worker has reached it. If two callers hold 1
    // and 2 when the worker looks, one reconnect sets closesDone_ to 2 and releases both.
    const int asked = ++closesAsked_;
    curl_multi_wakeup(multi_);
    closed_.wait(lock, [&] { return closesDone_ >= asked; });
  }

  void Abort(std::shared_ptr<HttpRequest> request) {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    aborts_.push_back(std::move(request));
    curl_multi_wakeup(multi_);
  }

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      if (!thread_.joinable()) return;
      // The flag is set under the lock, but the join happens outside it, because the worker needs
      // mutex_ to see the flag.
      stop_ = true;
      curl_multi_wakeup(multi_);
    }
    thread_.join();
    {
      std::lock_guard lock(mutex_);
      curl_multi_cleanup(multi_);  // and with it the connections
      multi_ = nullptr;
      // Releases callers still waiting in CloseConnections, since no worker is left to serve them.
      closesDone_ = closesAsked_;
    }
    closed_.notify_all();
    // Requests still in flight are released here, on the owner's thread, not on the worker.
    transfers_.clear();
    incoming_.clear();
    aborts_.clear();
  }

 private:
  // A snapshot taken under the lock, so that Begin can set up the transfer without reading
  // settings_.
  struct Job {
    std::shared_ptr<HttpRequest> request;
    double connectTimeout = 0;
    double timeout = 0;
    size_t maxBodyBytes = 0;
    std::string userAgent;
    std::vector<std::string> connectTo;
  };

  // Called with mutex_ held.
  void Start() {
    std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // Created before the thread, so that any later wakeup has a handle to act on.
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, settings_.maxConnectionsPerHost);
    settingsChanged_ = false;
    thread_ = std::thread([this] { Run(); });
  }

  // The open connections belong to the multi handle: a new one starts without them. Transfers under
  // way start over on the new handle, from an empty answer.
  void Reconnect() {
    // Removing an easy handle keeps its options, so it can be added to the new multi handle
    // without being set up again. What it has received must be cleared, or the repeated answer
    // would be appended to the partial one.
    for (auto& [easy, t] : transfers_) {
      curl_multi_remove_handle(multi_, easy);
      t->body.clear();
      t->statusLine.clear();
      t->overCap = false;
      t->errorBuffer[0] = '\0';
    }
    CURLM* fresh = curl_multi_init();
    {
      std::lock_guard lock(mutex_);
      curl_multi_setopt(fresh, CURLMOPT_MAX_HOST_CONNECTIONS, settings_.maxConnectionsPerHost);
      // Replaced under the lock because Add, Abort and Stop wake multi_ from other threads and
      // must not reach a freed handle.
      curl_multi_cleanup(multi_);
      multi_ = fresh;  // others only wake it, under the same lock
    }
    for (auto& [easy, t] : transfers_) curl_multi_add_handle(multi_, easy);
  }

  void Run() {
    for (;;) {
      std::vector<Job> jobs;
      std::vector<std::shared_ptr<HttpRequest>> aborts;
      int closes = 0;
      {
        std::lock_guard lock(mutex_);
        // Checked before the queues are taken, so jobs not yet begun stay in incoming_ for Stop to
        // release.
        if (stop_) break;
        // Swapping empties the queues in one short step, and curl then works without the lock
        // held.
        jobs.swap(incoming_);
        aborts.swap(aborts_);
        if (settingsChanged_) {
          curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, settings_.maxConnectionsPerHost);
          settingsChanged_ = false;
        }
        closes = closesAsked_;
      }
      // Reading closesDone_ without the lock works because, while this thread runs, no other
      // writes it.
      if (closes > closesDone_) {
        Reconnect();
        {
          std::lock_guard lock(mutex_);
          closesDone_ = closes;
        }
        closed_.notify_all();
      }
      // Jobs go before aborts: a request added and aborted within one turn is then already in
      // transfers_, where AbortTransfer can find it. In the other order the abort would be lost.
      for (Job& job : jobs) Begin(std::move(job));
      for (auto& r : aborts) AbortTransfer(r.get());

      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        // End receives copies of the handle and result, since the message is no longer valid once
        // the handle is removed.
        if (msg->msg == CURLMSG_DONE) End(msg->easy_handle, msg->data.result);
      }
      // Sleeps until a socket is ready, a wakeup arrives or a second passes. A wakeup sent before
      // the poll begins makes it return at once, so work queued since the swap above is not left
      // waiting.
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    // Shutting down: what is still in flight is dropped without completing.
    for (auto& [easy, t] : transfers_) {
      curl_multi_remove_handle(multi_, easy);
      curl_easy_cleanup(easy);
      t->easy = nullptr;
    }
  }

  // Every way out either stores the transfer in transfers_ or posts a failure, which keeps
  // inFlight_ balanced.
  void Begin(Job job) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(job.request);
    t->maxBodyBytes = job.maxBodyBytes;
    CURL* easy = curl_easy_init();
    if (!easy) {
      Post(std::move(t->request), {HttpResult::ConnectionError, 0, {}, "Out of memory"});
      return;
    }
    t->easy = easy;
    // curl copies string options, so the address and user agent need not outlive these calls; the
    // connect-to list and the callback pointers do.
    curl_easy_setopt(easy, CURLOPT_URL, t->request->url().c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    // Keeps curl from using signals for timeouts, which is unsuitable off the main thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Addresses come from downloaded documents: never let them reach files or other protocols.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect never downgrades an https request to plain http.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, RedirectProtocols(t->request->url()));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    // An eleventh redirect fails the transfer, and End reports it as a ConnectionError.
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Millis(job.connectTimeout));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Millis(job.timeout));
    // Stops early when the announced length is over the cap; OnBody checks the bytes that actually
    // arrive.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, job.userAgent.c_str());
    // The append returns the list's head, which is new for the first entry.
    for (const std::string& route : job.connectTo) t->connectTo = curl_slist_append(t->connectTo, route.c_str());
    if (t->connectTo) curl_easy_setopt(easy, CURLOPT_CONNECT_TO, t->connectTo);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
      curl_easy_cleanup(easy);
      Post(std::move(t->request), {HttpResult::ConnectionError, 0, {}, "Cannot start the request"});
      return;
    }
    transfers_.emplace(easy, std::move(t));
  }

  void AbortTransfer(HttpRequest* request) {
    // An abort knows only the request, while the map is keyed by the curl handle, so this searches
    // by value.
    auto it = std::find_if(transfers_.begin(), transfers_.end(),
                           [&](const auto& entry) { return entry.second->request.get() == request; });
    if (it == transfers_.end()) return;  // already finished
    std::unique_ptr<Transfer> t = std::move(it->second);
    transfers_.erase(it);
    // The handle leaves the multi handle before it is cleaned up, and `t` keeps the buffers it
    // points to alive until then.
    curl_multi_remove_handle(multi_, t->easy);
    curl_easy_cleanup(t->easy);
    Post(std::move(t->request), {HttpResult::ConnectionError, 0, {}, "Request aborted"});
  }

  void End(CURL* easy, CURLcode code) {
    auto it = transfers_.find(easy);
    if (it == transfers_.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    transfers_.erase(it);
    curl_multi_remove_handle(multi_, easy);

    long responseCode = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &responseCode);
    HttpRequest::Outcome out;
    // Tested before the general error case: the refusal in OnBody reaches here as a write error
    // and would otherwise read as a ConnectionError.
    if (t->overCap || code == CURLE_FILESIZE_EXCEEDED) {
      out = TooLarge(responseCode, t->maxBodyBytes);
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL && IsHttps(t->request->url())) {
      // An https request may only be redirected to https, so the message names the redirect and
      // adds curl's own detail.
      out = {HttpResult::ConnectionError, responseCode, {},
             "refused a redirect from https to another protocol: " +
                 std::string(t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code))};
    } else if (code != CURLE_OK) {
      // A transfer that broke off keeps the status and the part of the body it received. curl's
      // detailed message is preferred, with the generic text for the code when the buffer is
      // empty.
      out = {HttpResult::ConnectionError, responseCode, std::move(t->body),
             t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code)};
    } else {
      out = Answered(responseCode, t->statusLine, std::move(t->body));
    }
    curl_easy_cleanup(easy);
    Post(std::move(t->request), std::move(out));
  }

  void Post(std::shared_ptr<HttpRequest> request, HttpRequest::Outcome outcome) {
    // Posted before the count drops, so once WaitIdle returns true the outcomes are already in the
    // main thread's queue, though not necessarily taken in.
    mainThread_->Post([request = std::move(request), outcome = std::move(outcome)]() mutable {
      request->Finish(std::move(outcome));
    });
    if (--inFlight_ == 0) {
      // Under the lock: a waiter between its check and its wait must not miss this.
      std::lock_guard lock(mutex_);
      idle_.notify_all();
    }
  }

  MainThreadQueuePtr mainThread_;
  // Guards the settings, both queues, the stop flag and the close counters, as well as the
  // replacement of multi_.
  mutable std::mutex mutex_;
  HttpClient::Settings settings_;
  bool settingsChanged_ = false;
  bool stop_ = false;
  std::vector<Job> incoming_;
  std::vector<std::shared_ptr<HttpRequest>> aborts_;
  int closesAsked_ = 0;
  int closesDone_ = 0;
  std::condition_variable closed_;
  mutable std::condition_variable idle_;  // inFlight_ reached 0
  // Atomic so that inFlight() can read it without the lock.
  std::atomic<size_t> inFlight_{0};
  CURLM* multi_ = nullptr;
  std::thread thread_;
  // Worker-thread only.
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers_;
};

void HttpRequest::Abort() {
  if (isDone()) return;
  // The flag serves requests waiting in Deliver; one on the network is ended by the worker. In
  // both cases the request completes later through the main-thread queue, not within this call.
  abortAsked_ = true;
  if (auto worker = worker_.lock()) worker->Abort(shared_from_this());
}

HttpClient::HttpClient() : HttpClient(Engine::Current().mainThread()) {}

HttpClient::HttpClient(MainThreadQueuePtr mainThread, Settings settings)
    : worker_(std::make_shared<HttpWorker>(std::move(mainThread), std::move(settings))) {}

// Stopped explicitly because an Abort on another thread may briefly hold the worker as well, which
// would delay its destructor.
HttpClient::~HttpClient() { worker_->Stop(); }

std::shared_ptr<HttpRequest> HttpClient::Get(std::string url, HttpOptions options) {
  auto request = std::make_shared<HttpRequest>(std::move(url));
  // Asked for every request, before the in-process routes, so an unreachable network hides those
  // too. Without a callback the network counts as reachable.
  if (reachable_ && !reachable_()) {
    worker_->Deliver(request, {HttpResult::ConnectionError, 0, {}, "Network is unreachable"});
    return request;
  }
  if (!inProcess_.empty() && AnswerInProcess(request, options)) return request;
  // Set only for requests bound for the network; it is what lets Abort find the worker.
  request->worker_ = worker_;
  worker_->Add(request, options);
  return request;
}

void HttpClient::SetSettings(const Settings& settings) { worker_->SetSettings(settings); }
HttpClient::Settings HttpClient::settings() const { return worker_->settings(); }
size_t HttpClient::inFlight() const { return worker_->inFlight(); }

bool HttpClient::WaitIdle(double maxSeconds) const {
  if (worker_->inFlight() == 0) return true;
  return worker_->WaitIdle(std::chrono::steady_clock::now() +
                           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(maxSeconds)));
}
void HttpClient::CloseConnections() { worker_->CloseConnections(); }
void HttpClient::ServeInProcess(std::string host, InProcessServer server) {
  // Lower case, as Parse returns hosts, because the lookup compares them exactly. A second server
  // for a host replaces the first, and an empty one just removes the route.
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::erase_if(inProcess_, [&](const auto& route) { return route.first == host; });
  if (server) inProcess_.emplace_back(std::move(host), std::move(server));
}

namespace {

// Where an address leads when it could have an in-process route (http on port 80): its host in lower
// case and its decoded path; an empty host when it cannot.
struct Destination {
  std::string host, path;
};

Destination Parse(const std::string& address) {
  std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // curl's own parser, so an address means here what it means on the wire.
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
  // An address curl cannot parse yields an empty host, so the request goes to the network and any
  // error comes from there.
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return {};
  // curl allocates the text, so it is copied and then freed; a part that is missing reads as an
  // empty string.
  auto part = [&](CURLUPart which, unsigned flags) {
    char* text = nullptr;
    std::string out;
    if (curl_url_get(url.get(), which, &text, flags) == CURLUE_OK) out = text;
    curl_free(text);
    return out;
  };
  // A port left out reads as 80, so it matches an explicit 80, while 8080 does not. For a match,
  // the path /a%20b becomes "/a b".
  if (part(CURLUPART_SCHEME, 0) != "http" || part(CURLUPART_PORT, CURLU_DEFAULT_PORT) != "80") return {};
  Destination to{part(CURLUPART_HOST, 0), part(CURLUPART_PATH, CURLU_URLDECODE)};
  for (char& c : to.host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return to;
}

// Sessions ask for the same few addresses again and again: what they lead to is kept for the process
// (a bounded number, forgotten all at once when full).
Destination Lookup(const std::string& address) {
  // Shared by all clients in the process, which may run on different threads.
  static std::mutex mutex;
  static std::unordered_map<std::string, Destination> known;
  constexpr size_t kMaxKnown = 256;
  {
    std::lock_guard lock(mutex);
    if (auto it = known.find(address); it != known.end()) return it->second;
  }
  // Parsed outside the lock. Two threads may both parse a new address, but emplace keeps the first
  // result and both are equal. Addresses that cannot be routed are remembered too.
  Destination to = Parse(address);
  std::lock_guard lock(mutex);
  if (known.size() >= kMaxKnown) known.clear();
  known.emplace(address, to);
  return to;
}

}  // namespace

bool HttpClient::AnswerInProcess(const std::shared_ptr<HttpRequest>& request, const HttpOptions& options) {
  // Only the parsing is remembered; the routes are searched on every call, so a change made by
  // ServeInProcess applies to the next request.
  const Destination to = Lookup(request->url());
  if (to.host.empty()) return false;
  auto route = std::find_if(inProcess_.begin(), inProcess_.end(), [&](const auto& r) { return r.first == to.host; });
  if (route == inProcess_.end()) return false;

  // The server runs right here, on the thread that called Get, and sees only the path, without the
  // query. Just the outcome is deferred.
  HttpAnswer answer = route->second(to.path);
  const size_t cap = worker_->BodyCap(options);
  HttpRequest::Outcome out;
  // A status of zero or below stands for a failed connection, with the body as its error text. A
  // status of 404 with the reason "Not Found" reads as "HTTP/1.1 404 Not Found".
  if (answer.status <= 0)
    out = {HttpResult::ConnectionError, 0, {}, answer.body.empty() ? "Couldn't connect to server" : answer.body};
  else if (answer.body.size() > cap)
    out = TooLarge(answer.status, cap);
  else
    out = Answered(answer.status,
                   "HTTP/1.1 " + std::to_string(answer.status) + (answer.reason.empty() ? "" : " " + answer.reason),
                   std::move(answer.body));
  // Taken in at the start of the next frame, as an answer from the wire is; an Abort before then wins.
  worker_->Deliver(request, std::move(out));
  return true;
}

void HttpClient::SetReachability(std::function<bool()> reachable) { reachable_ = std::move(reachable); }

std::string UrlEncode(std::string_view value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Room for the worst case, in which every byte becomes three characters.
  out.reserve(value.size() * 3);
  for (unsigned char c : value) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      // The byte 0xC3 gives %C3, from its high half 12 and low half 3. The loop variable is
      // unsigned so that bytes above 127 do not index before the table.
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string AppendQuery(std::string url, std::string_view key, std::string_view value) {
  // The query has to stand before the fragment, so the fragment is cut off and put back last:
  // "/p?a=1#top" with key "b" and value "x y" becomes "/p?a=1&b=x%20y#top".
  size_t fragment = url.find('#');
  std::string tail;
  if (fragment != std::string::npos) {
    tail = url.substr(fragment);
    url.resize(fragment);
  }
  if (url.find('?') == std::string::npos) url += '?';
  else if (url.back() != '?' && url.back() != '&') url += '&';
  url += UrlEncode(key);
  url += '=';
  url += UrlEncode(value);
  return url + tail;
}

// Plain http may move up to https or stay as it is.
const char* RedirectProtocols(std::string_view url) { return IsHttps(url) ? "https" : "http,https"; }

}  // namespace eng
