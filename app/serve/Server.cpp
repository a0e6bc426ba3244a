#include "app/serve/Server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "app/serve/Files.h"
#include "app/serve/Protocol.h"
#include "app/serve/Session.h"
#include "platform/io/File.h"

namespace serve {

using nlohmann::json;

namespace {

void SendError(httplib::Response& res, int status, const std::string& why) {
  res.status = status;
  res.set_content(json{{"ok", false}, {"error", why}}.dump(-1, ' ', false, json::error_handler_t::replace),
                  "application/json");
}

// httplib lets several sockets share a port (SO_REUSEPORT), so a port held by another server would look
// free to it: ask the system plainly first.
bool PortFree(const std::string& host, int port) {
  int sock = socket(AF_INET, SOCK_STREAM, 0);
  if (sock < 0) return true;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
    close(sock);
    return true;  // not an IPv4 literal: let the server's own bind decide
  }
  bool free = bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(sock);
  return free;
}

constexpr size_t kThreads = 32;

bool Loopback(const std::string& host) { return host == "127.0.0.1" || host == "localhost" || host == "::1"; }

}  // namespace

struct Server::Impl {
  Impl(app::GameApp& game, const std::string& webDir)
      : files(webDir, game.options().assetsDir), session(game, &files, hub) {}
  WebFiles files;
  Hub hub;
  Session session;
  httplib::Server http;
  std::thread listener;
};

Server::Server(app::GameApp& game, ServeOptions options) : options_(std::move(options)) {
  if (options_.webDir.empty())
    options_.webDir = (std::filesystem::path(game.options().assetsDir).parent_path() / "web").string();
  impl_ = std::make_unique<Impl>(game, options_.webDir);
}

Server::~Server() { Stop(); }

std::string Server::address() const {
  std::string host = options_.host.find(':') != std::string::npos ? "[" + options_.host + "]" : options_.host;
  return "http://" + host + ":" + std::to_string(port_) + "/";
}

bool Server::Start(std::ostream& out, std::string& error) {
  Impl& im = *impl_;
  httplib::Server& http = im.http;
  http.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  http.set_payload_max_length(kMaxInputBytes);
  // Each open stream holds a thread, and so does each idle keep-alive connection of a page for a few
  // seconds; the default pool (8 threads on a small machine) would leave input waiting behind them.
  http.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };

  http.Get("/events", [&im](const httplib::Request&, httplib::Response& res) {
    im.hub.Join();
    auto previous = std::make_shared<std::shared_ptr<const Frame>>();
    res.set_header("Cache-Control", "no-cache");
    res.set_chunked_content_provider(
        "text/event-stream",
        [&im, previous](size_t, httplib::DataSink& sink) {
          auto frame = im.hub.Next(*previous ? (*previous)->seq : 0, std::chrono::seconds(1));
          if (im.hub.closed()) return false;
          if (!frame) {
            static constexpr char kAlive[] = ": alive\n\n";
            return sink.write(kAlive, sizeof kAlive - 1);
          }
          std::string event = FrameEvent(previous->get(), *frame);
          *previous = frame;
          if (event.empty()) return true;
          std::string message = "data: " + event + "\n\n";
          return sink.write(message.data(), message.size());
        },
        [&im](bool) { im.hub.Leave(); });
  });

  http.Post("/input", [&im](const httplib::Request& req, httplib::Response& res) {
    // Any page the person has open may post here (a form needs no permission): only the game's own
    // page, or a program that is no page at all, drives the game.
    if (req.has_header("Origin") && req.get_header_value("Origin") != "http://" + req.get_header_value("Host"))
      return SendError(res, 403, "input from another site's page is refused");
    Command command;
    std::string error;
    if (!ParseCommand(req.body, command, error)) return SendError(res, 400, error);
    Reply reply = im.session.Apply(command);
    res.status = reply.status;
    res.set_content(reply.body, "application/json");
  });

  http.Get(R"(/.*)", [&im](const httplib::Request& req, httplib::Response& res) {
    std::string file, type, reason;
    int status = 404;
    if (!im.files.Resolve(req.path, file, type, status, reason)) return SendError(res, status, reason);
    std::string bytes, why;
    if (!io::ReadFile(file, bytes, why)) return SendError(res, 404, "cannot read the file");
    res.set_header("Cache-Control", "no-cache");
    res.set_content(bytes, type.c_str());
  });

  // A body over the limit is refused by the server before any handler runs; say why, as for other
  // bad input.
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.status == 413)
      SendError(res, 400, "body too large (at most " + std::to_string(kMaxInputBytes) + " bytes)");
    else if (res.body.empty())
      SendError(res, res.status, "HTTP status " + std::to_string(res.status));
  });

  if (!Loopback(options_.host))
    out << "game serve: warning: binding to " << options_.host << " makes the game reachable from other machines\n";
  int wanted = options_.port;
  if (wanted > 0 && PortFree(options_.host, wanted) && http.bind_to_port(options_.host, wanted)) {
    port_ = wanted;
  } else {
    port_ = http.bind_to_any_port(options_.host);
    if (port_ <= 0) {
      error = "cannot listen on " + options_.host + ": no free port";
      return false;
    }
    if (wanted > 0) out << "game serve: port " << wanted << " is taken; using port " << port_ << " instead\n";
  }
  im.listener = std::thread([&http] { http.listen_after_bind(); });
  // A stop asked for before the server runs would be lost, and its thread never joined.
  for (int i = 0; i < 2000 && !http.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void Server::RunGame(const std::atomic<bool>& stop) { impl_->session.Run(stop); }

void Server::Stop() {
  if (!impl_) return;
  impl_->hub.Close();
  impl_->http.stop();
  if (impl_->listener.joinable()) impl_->listener.join();
}

namespace {
std::atomic<bool> gStop{false};
void OnSignal(int) { gStop = true; }
}  // namespace

int RunServe(app::GameApp& game, const ServeOptions& options, std::ostream& out, std::ostream& err) {
  std::string error;
  if (!game.StartScene0(&error)) {
    err << "game serve: " << error << "\n";
    return 1;
  }
  Server server(game, options);
  if (!server.Start(out, error)) {
    err << "game serve: " << error << "\n";
    return 1;
  }
  out << "game serve: open " << server.address() << " (Ctrl-C stops)\n" << std::flush;
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
  server.RunGame(gStop);
  server.Stop();
  out << "game serve: stopped\n";
  return 0;
}

}  // namespace serve
