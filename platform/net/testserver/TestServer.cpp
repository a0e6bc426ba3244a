/*
 * Answers GET requests on loopback through two listeners that share one set of routes and hit
 * counts. An httplib server handles ordinary answers on a pool of worker threads, and a raw socket
 * listener takes the requests that must end in a TCP reset. Url() chooses between the two ports by
 * looking at the route's fault, so a reset route has to be set before its address is taken. Route
 * setters may run while requests are being served, because one mutex guards the maps and each
 * handler works on its own copy of the route.
 */
#include "platform/net/testserver/TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace eng {

namespace {

// Accepts connections, reads the request and drops the connection with a TCP reset. httplib offers no
// way to do that from a handler, so reset routes are served from this second port.
class ResetListener {
 public:
  using OnRequest = std::function<void(const std::string& path)>;

  // The thread starts last, once the port is known and both descriptors it polls have been
  // assigned.
  explicit ResetListener(OnRequest onRequest) : onRequest_(std::move(onRequest)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free port; getsockname below writes the chosen one back into
    // addr.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 128) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("TestServer: cannot open the reset port");
    port_ = ntohs(addr.sin_port);
    // Run() polls without a timeout, so it needs a second descriptor that the destructor can make
    // readable to wake it.
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { Run(); });
  }

  // Joins before closing, so the thread never polls a closed descriptor. A connection being read
  // at that moment is finished first, which can add ReadHead's wait to the shutdown.
  ~ResetListener() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(stopFd_, &one, sizeof one);
    thread_.join();
    ::close(listenFd_);
    ::close(stopFd_);
  }

  int port() const { return port_; }

 private:
  // Takes one connection at a time on the listener's thread; the next ones wait in the listen
  // backlog.
  void Run() {
    for (;;) {
      pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      // Checked before accepting, so connections still waiting cannot hold up a stop.
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // The request is read before the drop, so the client fails while waiting for an answer and
      // not while connecting.
      std::string request = ReadHead(fd);
      // Lingering with a zero timeout makes close() send a reset instead of an orderly end of
      // stream.
      linger hard{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
      ::close(fd);
      // "GET /path?query HTTP/1.1"
      size_t start = request.find(' ');
      // Cuts the path out without its query: in "GET /a?b=1 HTTP/1.1" start is 3 and end is 6,
      // which leaves "/a". A request without a space keeps npos and is not counted.
      size_t end = start == std::string::npos ? start : request.find_first_of(" ?", start + 1);
      if (end != std::string::npos) onRequest_(request.substr(start + 1, end - start - 1));
    }
  }

  // Reads until the blank line that ends the headers. A silence of 2 seconds, a closed connection
  // or 65536 bytes also end it, and whatever arrived is returned. The size is tested before each
  // read, so the result can exceed the cap by up to one buffer.
  std::string ReadHead(int fd) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) break;
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      head.append(buffer, static_cast<size_t>(n));
    }
    return head;
  }

  OnRequest onRequest_;
  int listenFd_ = -1;
  int stopFd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// Leaves `out` untouched when the file cannot be opened.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

}  // namespace

// The mutex guards stopped, routes and hits, which the handlers, the reset thread and the test's
// own thread all use.
struct TestServer::Impl {
  mutable std::mutex mutex;
  std::condition_variable stopping;
  bool stopped = false;
  std::map<std::string, Route> routes;
  std::map<std::string, int> hits;
  httplib::Server server;
  int port = 0;
  std::thread thread;
  std::unique_ptr<ResetListener> reset;

  // Called on the reset listener's thread; the hits go into the same map as those of the regular
  // port.
  void Count(const std::string& path) {
    std::lock_guard lock(mutex);
    ++hits[path];
  }

  // Runs on httplib's worker threads, several at a time. The hit is counted before the lookup, so
  // unknown paths are counted too.
  void Handle(const httplib::Request& req, httplib::Response& res) {
    // Answers go out exactly as set, never compressed (tests count and cut bytes).
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
    Route route;
    {
      std::lock_guard lock(mutex);
      ++hits[req.path];
      auto it = routes.find(req.path);
      if (it == routes.end()) {
        res.status = 404;
        res.set_content("Not Found", "text/plain");
        return;
      }
      // Working on a copy lets Set() or Remove() change the route during a delay without affecting
      // this answer.
      route = it->second;
    }
    if (route.delaySeconds > 0) {
      // Waiting releases the mutex, so other requests go on meanwhile. Shutdown ends the wait
      // early through `stopped`.
      std::unique_lock lock(mutex);
      stopping.wait_for(lock, std::chrono::duration<double>(route.delaySeconds), [&] { return stopped; });
    }
    std::string body = route.body;
    if (!route.filePath.empty() && !ReadFile(route.filePath, body)) {
      res.status = 404;
      res.set_content("Not Found", "text/plain");
      return;
    }
    res.status = route.status;
    switch (route.fault) {
      case Fault::Truncate:
        // httplib calls the provider after Handle has returned, so the lambda holds its own copy
        // of the body. With a body of 3 bytes and a declared length of 10, the client gets 3 bytes
        // and then a closed connection.
        res.set_content_provider(route.declaredLength, route.contentType,
                                 [body](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (offset == 0 && !body.empty()) sink.write(body.data(), body.size());
                                   return false;  // closes the connection before the declared length
                                 });
        return;
      case Fault::Reset:
        // Reached only when the address was taken before the route became a reset route.
        res.status = 500;
        res.set_content("reset route reached over the regular port", "text/plain");
        return;
      case Fault::None:
        if (route.chunked) {
          res.set_chunked_content_provider(route.contentType, [body](size_t, httplib::DataSink& sink) {
            sink.write(body.data(), body.size());
            sink.done();
            return true;
          });
        } else {
          res.set_content(body, route.contentType);
        }
        return;
    }
  }
};

TestServer::TestServer() : impl_(std::make_unique<Impl>()) {
  Impl& I = *impl_;
  // A worker stays with its connection while that is kept alive, so the pool size bounds how many
  // clients are served at once. httplib takes ownership of the pool.
  I.server.new_task_queue = [] { return new httplib::ThreadPool(16); };
  I.server.set_keep_alive_max_count(1000000);
  // Stopping waits for clients that still hold a connection open, at most this long.
  I.server.set_keep_alive_timeout(1);
  I.server.set_tcp_nodelay(true);
  // One handler takes every GET path and looks the route up itself, so routes can change while the
  // server runs.
  I.server.Get(".*", [&I](const httplib::Request& req, httplib::Response& res) { I.Handle(req, res); });
  I.port = I.server.bind_to_any_port("127.0.0.1");
  if (I.port <= 0) throw std::runtime_error("TestServer: cannot bind a loopback port");
  I.thread = std::thread([&I] { I.server.listen_after_bind(); });
  // stop() only works once the listening loop runs.
  for (int i = 0; i < 5000 && !I.server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!I.server.is_running()) {
    I.server.stop();
    // Destroying a thread that is still joinable would end the process, so it is joined before the
    // exception unwinds Impl.
    I.thread.join();
    throw std::runtime_error("TestServer: the server did not start");
  }
  I.reset = std::make_unique<ResetListener>([&I](const std::string& path) { I.Count(path); });
}

// Delayed handlers are woken first, since the server's thread cannot be joined while a worker
// still sleeps in one. The reset listener goes while the Impl it counts into still exists.
TestServer::~TestServer() {
  {
    // Setting the flag under the mutex keeps a handler from missing the wake-up between testing
    // `stopped` and going to sleep.
    std::lock_guard lock(impl_->mutex);
    impl_->stopped = true;
  }
  impl_->stopping.notify_all();
  impl_->reset.reset();
  impl_->server.stop();
  impl_->thread.join();
}

int TestServer::port() const { return impl_->port; }

// The route is looked up without the query, so "/a?x=1" finds "/a", while the returned address
// keeps the query.
std::string TestServer::Url(std::string_view path) const {
  int port = impl_->port;
  {
    std::lock_guard lock(impl_->mutex);
    std::string key(path.substr(0, path.find('?')));
    auto it = impl_->routes.find(key);
    if (it != impl_->routes.end() && it->second.fault == Fault::Reset) port = impl_->reset->port();
  }
  return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

// Replaces the whole route, so nothing of an earlier fault or delay survives; the path's hit count
// goes on.
void TestServer::Set(std::string path, Route route) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[std::move(path)] = std::move(route);
}

void TestServer::Serve(std::string path, std::string body, std::string contentType) {
  Route r;
  r.body = std::move(body);
  r.contentType = std::move(contentType);
  Set(std::move(path), std::move(r));
}

void TestServer::ServeFile(std::string path, std::string filePath, std::string contentType) {
  Route r;
  r.filePath = std::move(filePath);
  r.contentType = std::move(contentType);
  Set(std::move(path), std::move(r));
}

void TestServer::Status(std::string path, int status, std::string body) {
  Route r;
  r.status = status;
  r.body = std::move(body);
  Set(std::move(path), std::move(r));
}

void TestServer::Slow(std::string path, double delaySeconds, std::string body) {
  Route r;
  r.delaySeconds = delaySeconds;
  r.body = std::move(body);
  Set(std::move(path), std::move(r));
}

void TestServer::Reset(std::string path) {
  Route r;
  r.fault = Fault::Reset;
  Set(std::move(path), std::move(r));
}

void TestServer::Truncated(std::string path, std::string body, size_t declaredLength) {
  Route r;
  r.fault = Fault::Truncate;
  r.body = std::move(body);
  r.declaredLength = declaredLength;
  Set(std::move(path), std::move(r));
}

void TestServer::Remove(const std::string& path) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes.erase(path);
}

// Uses find because operator[] would insert an entry for each path asked about.
int TestServer::Hits(const std::string& path) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->hits.find(path);
  return it == impl_->hits.end() ? 0 : it->second;
}

}  // namespace eng
