#pragma once
// `game serve`: the game in this process at real-time pace, and an HTTP server on loopback that serves
// the page (web/), streams the game's state to it as server-sent events and takes its input as posted
// JSON.
//
//   GET  /            the page; GET /<file> its files, /vendor/three.*.js, /assets/<shown asset>
//   GET  /events      text/event-stream: a full frame of state on connect, then what changed
//   POST /input       one command (app/serve/Protocol.h); 200 {"ok":true,...} or 400 {"ok":false,"error":...};
//                     403 when another site's page sent it
//
// HTTP handlers run on the server's threads and never touch the game: input goes through the engine's
// main-thread queue, state comes as immutable frames built on the engine thread.
#include <atomic>
#include <iosfwd>
#include <memory>
#include <string>

namespace app { class GameApp; }

namespace serve {

struct ServeOptions {
  std::string host = "127.0.0.1";
  int port = 8080;      // 0: any free port
  std::string webDir;   // empty: web/ beside the asset folder
};

class Server {
 public:
  Server(app::GameApp& game, ServeOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds (to another free port when the one asked for is taken, saying so on `out`) and starts
  // answering on a thread of its own; false with the reason when it cannot.
  bool Start(std::ostream& out, std::string& error);
  int port() const { return port_; }
  std::string address() const;
  // Runs the game on the calling thread until `stop` is set or the game quits.
  void RunGame(const std::atomic<bool>& stop);
  // Ends the streams and stops answering.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  ServeOptions options_;
  int port_ = 0;
};

// The whole command: boots scene 0, starts the server, prints the address, runs until a signal or the
// game quits. Returns the exit status.
int RunServe(app::GameApp& game, const ServeOptions& options, std::ostream& out, std::ostream& err);

}  // namespace serve
