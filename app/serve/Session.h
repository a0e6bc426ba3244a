#pragma once
// The game side of `game serve`: runs one game session at real-time pace on the thread that calls Run,
// applies the pages' commands there (they arrive through the engine's main-thread queue, so in arrival
// order and never concurrently with a frame) and publishes a frame of state after each paced frame.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "app/serve/Protocol.h"
#include "app/serve/State.h"

namespace app { class GameApp; }
namespace autoplay { class Player; }

namespace serve {

// Frames handed from the engine thread to the pages' connections: only the newest is kept, so a page
// that reads slowly gets fewer, newer frames.
class Hub {
 public:
  void Publish(std::shared_ptr<const Frame> frame);
  // A frame newer than `seq`, waiting up to `timeout`; null on timeout or once closed.
  std::shared_ptr<const Frame> Next(uint64_t seq, std::chrono::milliseconds timeout);
  void Close();
  bool closed() const;
  void Join();
  void Leave();
  int clients() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::shared_ptr<const Frame> latest_;
  int clients_ = 0;
  bool closed_ = false;
};

struct Reply {
  int status = 200;      // 200, or 400 for a command the game could not take now, 503 when it did not answer
  std::string body;      // JSON: {"ok": true, ...} or {"ok": false, "error": "..."}
};

class Session {
 public:
  Session(app::GameApp& game, WebFiles* files, Hub& hub);
  ~Session();

  // Runs paced frames until `stop` is set or the game quits. Call on one thread only.
  void Run(const std::atomic<bool>& stop);
  // Any thread: hands the command to the engine thread and waits for what it did.
  Reply Apply(const Command& command, std::chrono::milliseconds timeout = std::chrono::seconds(5));

 private:
  Reply Execute(const Command& command);  // on the engine thread
  void StartWatching(int speed, const std::string& levels, Reply& reply);
  void StopWatching(const std::string& why);
  void AfterStep();

  app::GameApp& game_;
  Hub& hub_;
  std::unique_ptr<StateBuilder> builder_;
  std::unique_ptr<autoplay::Player> player_;
  std::vector<int> watchLevels_;
  double nextTick_ = 0;
  Meta meta_;
};

}  // namespace serve
