#pragma once
// World side: the maker's servers, in process. A loopback HTTP server that serves the files of one
// folder (assets/web/: the identifier document, the remote-settings template, the cross-promotion
// catalogue and pictures) on a free port of 127.0.0.1. Game configuration names it by a fixed address,
//
//   http://maker.test/<path under assets/web>
//
// and the engine's HTTP client connects that host name to the port, so the game goes through the real
// HTTP path and an address configured to a real server is used as it is. While the device has no
// network, requests fail as on a phone (the client's reachability gate, see HttpClient::SetReachability).
// Only regular files inside the folder are served; any other path answers 404. Connections stay open between
// requests; on going away the host has the engine's client close them. One per engine (service), destroyed
// before its engine.
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class Engine;

class WebHost {
 public:
  static constexpr std::string_view kHost = "maker.test";

  WebHost();
  ~WebHost();
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Serves `root` and points `engine`'s HTTP client at this server; false with the reason when the folder
  // is missing or no port can be bound. A second Start serves the new folder on the same port.
  bool Start(Engine& engine, const std::string& root, std::string* error = nullptr);
  bool running() const;
  int port() const;
  // "http://maker.test" + path (path starts with '/').
  static std::string Url(std::string_view path);

  // Answers `path` with `body` in place of the file (the remote template given on the command line).
  void Override(std::string path, std::string body);
  // Requests answered so far (any status).
  int requests() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Engine* engine_ = nullptr;  // whose client connects here
};

}  // namespace eng
