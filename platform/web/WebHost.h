#pragma once
// World side: the maker's servers, in process. Serves the files of one folder (assets/web/: the
// identifier document, the remote-settings template, the cross-promotion catalogue and pictures) at a
// fixed address that game configuration names,
//
//   http://maker.test/<path under assets/web>
//
// either as a loopback HTTP server on a free port of 127.0.0.1 that the engine's HTTP client connects the
// host name to (the real HTTP path), or handed each request in process (see Wire). An address configured
// to a real server is used as it is. While the device has no
// network, requests fail as on a phone (the client's reachability gate, see HttpClient::SetReachability).
// Only regular files inside the folder are served; any other path answers 404. Unchanged files are
// answered from memory (ServedFiles). Connections stay open between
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

  // How the session's requests reach the host. Loopback: an HTTP server on a port of 127.0.0.1 that the
  // client connects the host name to (the whole wire: curl, sockets, the server's parser). InProcess: the
  // client hands each request to the host on the main thread (HttpClient::ServeInProcess) and takes the
  // answer in at the next frame, as from the wire; no socket and no thread, for many sessions in one
  // process. What the game sees is the same either way.
  enum class Wire { Loopback, InProcess };

  WebHost();
  ~WebHost();
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Serves `root` and points `engine`'s HTTP client at this server; false with the reason when the folder
  // is missing or no port can be bound. A second Start serves the new folder on the same wire.
  bool Start(Engine& engine, const std::string& root, std::string* error = nullptr, Wire wire = Wire::Loopback);
  bool running() const;
  // The loopback port (0 in process).
  int port() const;
  // "http://maker.test" + path (path starts with '/').
  static std::string Url(std::string_view path);

  // Answers `path` with `body` in place of the file (the remote template given on the command line).
  void Override(std::string path, std::string body);
  // Requests answered so far (any status).
  int requests() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;  // the in-process route holds it weakly
  Engine* engine_ = nullptr;    // whose client connects here
  Wire wire_ = Wire::Loopback;
};

}  // namespace eng
