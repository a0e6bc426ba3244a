#include "platform/web/WebHost.h"

#include <fcntl.h>
#include <httplib.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/io/File.h"
#include "platform/net/Http.h"
#include "platform/web/ServedFiles.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

const char* ContentType(std::string_view file) {
  const std::string_view name = file.substr(file.rfind('/') + 1);  // npos + 1: the whole
  const size_t dot = name.rfind('.');
  // As a path's extension: none in a name that only starts with a dot.
  const std::string_view ext = dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
  if (ext == ".json") return "application/json";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".txt") return "text/plain";
  return "application/octet-stream";
}

// The path under the folder that `requestPath` names, or empty when it cannot name a file there: a segment
// that is "..", ".", empty or hidden.
std::string RelativePath(const std::string& requestPath) {
  if (requestPath.size() < 2 || requestPath[0] != '/' || requestPath.find('\\') != std::string::npos ||
      requestPath.find('\0') != std::string::npos)
    return {};
  std::string_view rest(requestPath);
  rest.remove_prefix(1);
  if (rest.size() > 1 && rest.back() == '/') rest.remove_suffix(1);  // "/ads/ids.json/" names the file
  for (size_t start = 0; start <= rest.size();) {
    size_t end = std::min(rest.find('/', start), rest.size());
    if (end == start || rest[start] == '.') return {};
    start = end + 1;
  }
  return std::string(rest);
}

// The served folder, opened once so that each request is looked up beneath it by the kernel, with no
// lookup of every component of the full path per request.
struct Folder {
  fs::path path;
  int fd = -1;  // -1 when `path` is no folder
  ServedFiles::Root served;
  explicit Folder(fs::path p) : path(std::move(p)) {
    fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    served = ServedFiles::Describe(fd);
  }
  ~Folder() {
    if (fd >= 0) ::close(fd);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // `relative` opened for reading, or -1: the kernel refuses any step out of the folder (a "..", a link
  // leading out or given as an absolute path, a /proc link).
  int Open(const std::string& relative) const {
    static std::atomic<bool> beneathUnavailable{false};
    if (fd < 0) return -1;
    if (!beneathUnavailable.load(std::memory_order_relaxed)) {
      open_how how{};
      how.flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
      how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
      long file = ::syscall(SYS_openat2, fd, relative.c_str(), &how, sizeof how);
      if (file >= 0) return static_cast<int>(file);
      // Kernels before 5.6, or a sandbox that forbids the call: the check below is as strict.
      if (errno != ENOSYS && errno != EPERM) return -1;
      beneathUnavailable = true;
    }
    std::error_code ec;
    fs::path folder = fs::canonical(path, ec);
    fs::path file = ec ? fs::path() : fs::canonical(folder / relative, ec);
    if (ec || !fs::is_regular_file(file, ec)) return -1;
    auto [r, f] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    if (r != folder.end()) return -1;
    return ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  }

  // The bytes of the regular file `relative`, or null when it cannot be served.
  std::shared_ptr<const std::string> Read(const std::string& relative) const {
    if (auto kept = ServedFiles::Process().Find(served, relative)) return kept;
    const int file = Open(relative);
    if (file < 0) return nullptr;
    std::string body, why;
    // Only regular files are read: a folder or a device is refused by the read.
    const bool read = io::ReadOpenFile(file, relative, body, why);
    ::close(file);
    return read ? std::make_shared<const std::string>(std::move(body)) : nullptr;
  }
};

}  // namespace

struct WebHost::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::atomic<int> requests{0};
  mutable std::mutex mutex;  // root and overrides: written on the main thread, read by the server
  std::shared_ptr<const Folder> root;  // held by a request while it reads, when Start replaces it
  std::map<std::string, std::string> overrides;

  // One request, whichever wire it came on.
  HttpAnswer Answer(const std::string& path, std::string& contentType) {
    ++requests;
    std::shared_ptr<const Folder> folder;
    {
      std::lock_guard lock(mutex);
      if (auto it = overrides.find(path); it != overrides.end()) {
        contentType = ContentType(path);
        return {200, {}, it->second};
      }
      folder = root;
    }
    const std::string relative = RelativePath(path);
    std::shared_ptr<const std::string> body = folder && !relative.empty() ? folder->Read(relative) : nullptr;
    if (!body) {
      contentType = "text/plain";
      return {404, "Not Found", "Not Found"};
    }
    contentType = ContentType(relative);
    return {200, {}, *body};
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
  auto folder = std::make_shared<const Folder>(root);
  if (folder->fd < 0) {
    if (error) *error = "web host: no folder '" + root + "'";
    return false;
  }
  {
    std::lock_guard lock(impl_->mutex);
    impl_->root = std::move(folder);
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
