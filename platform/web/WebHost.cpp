#include "platform/web/WebHost.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/io/File.h"
#include "platform/net/Http.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

const char* ContentType(const fs::path& file) {
  std::string ext = file.extension().string();
  if (ext == ".json") return "application/json";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".txt") return "text/plain";
  return "application/octet-stream";
}

// The file `requestPath` names inside `root`, or empty when it names anything else: a segment that is
// "..", ".", empty or hidden, a folder, or a link leading out of the folder.
fs::path Resolve(const fs::path& root, const std::string& requestPath) {
  if (requestPath.empty() || requestPath[0] != '/' || requestPath.find('\\') != std::string::npos ||
      requestPath.find('\0') != std::string::npos)
    return {};
  fs::path relative;
  std::stringstream segments(requestPath.substr(1));
  std::string segment;
  while (std::getline(segments, segment, '/')) {
    if (segment.empty() || segment[0] == '.') return {};
    relative /= segment;
  }
  if (relative.empty()) return {};
  std::error_code ec;
  fs::path file = fs::canonical(root / relative, ec);
  if (ec || !fs::is_regular_file(file, ec)) return {};
  auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  return r == root.end() ? file : fs::path{};
}

}  // namespace

struct WebHost::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::atomic<int> requests{0};
  mutable std::mutex mutex;  // root and overrides: written on the main thread, read by the server
  fs::path root;
  std::map<std::string, std::string> overrides;

  // One request, whichever wire it came on.
  HttpAnswer Answer(const std::string& path, std::string& contentType) {
    ++requests;
    fs::path file;
    {
      std::lock_guard lock(mutex);
      if (auto it = overrides.find(path); it != overrides.end()) {
        contentType = ContentType(path);
        return {200, {}, it->second};
      }
      file = Resolve(root, path);
    }
    std::string body, why;
    if (file.empty() || !io::ReadFile(file.string(), body, why)) {
      contentType = "text/plain";
      return {404, "Not Found", "Not Found"};
    }
    contentType = ContentType(file);
    return {200, {}, std::move(body)};
  }

  void Handle(const httplib::Request& req, httplib::Response& res) {
    std::string contentType;
    HttpAnswer answer = Answer(req.path, contentType);
    res.status = static_cast<int>(answer.status);
    res.set_content(std::move(answer.body), contentType);
  }

  // `connections`: how many the client opens at most at once. Each open connection holds a worker while
  // it waits for its next request, so there is one worker for each.
  bool Listen(size_t connections, std::string* error) {
    server.new_task_queue = [connections] { return new httplib::ThreadPool(connections); };
    // A session's requests reuse its connections; the client closes them before the host stops. One
    // opened again by a request still on its way then holds the stop up a second at most.
    server.set_keep_alive_max_count(100000);
    server.set_keep_alive_timeout(1);
    server.set_tcp_nodelay(true);
    // Answers go uncompressed: a loopback hop gains nothing, and brotli on every document cost more
    // than the rest of the request. The request object is httplib's own, not a constant.
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
      const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
    port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
      if (error) *error = "web host: cannot bind a loopback port";
      return false;
    }
    thread = std::thread([this] { server.listen_after_bind(); });
    for (int i = 0; i < 5000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (server.is_running()) return true;
    server.stop();
    thread.join();
    port = 0;
    if (error) *error = "web host: the server did not start";
    return false;
  }
};

WebHost::WebHost() : impl_(std::make_shared<Impl>()) {}

WebHost::~WebHost() {
  if (engine_)
    if (auto* http = engine_->TryService<HttpClient>()) {
      if (wire_ == Wire::InProcess) http->ServeInProcess(std::string(kHost), {});
      // The server would otherwise wait for the client's idle connections to time out.
      else http->CloseConnections();
    }
  if (impl_->thread.joinable()) {
    impl_->server.stop();
    impl_->thread.join();
  }
}

bool WebHost::Start(Engine& engine, const std::string& root, std::string* error, Wire wire) {
  if (engine_ && wire != wire_) {
    if (error) *error = "web host: already serving on the other wire";
    return false;
  }
  std::error_code ec;
  fs::path canonical = fs::canonical(root, ec);
  if (ec || !fs::is_directory(canonical, ec)) {
    if (error) *error = "web host: no folder '" + root + "'";
    return false;
  }
  {
    std::lock_guard lock(impl_->mutex);
    impl_->root = canonical;
  }
  HttpClient& http = engine.EnsureService<HttpClient>();
  if (wire == Wire::InProcess) {
    engine_ = &engine;
    wire_ = wire;
    std::weak_ptr<Impl> impl = impl_;
    http.ServeInProcess(std::string(kHost), [impl](const std::string& path) -> HttpAnswer {
      auto host = impl.lock();
      if (!host) return {0, {}, "Couldn't connect to server"};
      std::string contentType;
      return host->Answer(path, contentType);
    });
    return true;
  }
  HttpSettings settings = http.settings();
  const auto connections = static_cast<size_t>(std::max(2L, settings.maxConnectionsPerHost));
  if (impl_->port <= 0 && !impl_->Listen(connections, error)) return false;
  engine_ = &engine;
  wire_ = wire;
  std::string route = std::string(kHost) + ":80:127.0.0.1:" + std::to_string(impl_->port);
  std::erase_if(settings.connectTo, [](const std::string& r) { return r.rfind(std::string(kHost) + ":", 0) == 0; });
  settings.connectTo.push_back(route);
  http.SetSettings(settings);
  return true;
}

bool WebHost::running() const { return engine_ != nullptr; }
int WebHost::port() const { return impl_->port; }
std::string WebHost::Url(std::string_view path) { return "http://" + std::string(kHost) + std::string(path); }

void WebHost::Override(std::string path, std::string body) {
  std::lock_guard lock(impl_->mutex);
  impl_->overrides[std::move(path)] = std::move(body);
}

int WebHost::requests() const { return impl_->requests.load(); }

}  // namespace eng
