#pragma once
// The platform log. Every line is kept (bounded) by the current engine so tests and probes can read it.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// `Off` is only an echo level: nothing is echoed.
enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Logger {
 public:
  void Write(LogLevel level, std::string_view text);
  // Lines at or above this level are echoed to stderr; tests raise it to keep output quiet.
  void SetEchoLevel(LogLevel level) { echoLevel_ = level; }
  void SetCapacity(size_t lines) { capacity_ = lines; }
  const std::deque<LogLine>& lines() const { return lines_; }
  bool Contains(std::string_view fragment) const;
  size_t Count(std::string_view fragment) const;
  void Clear() { lines_.clear(); }
  // Observers see every line (crash-report breadcrumbs, the script runner).
  using Listener = std::function<void(const LogLine&)>;
  int AddListener(Listener l);
  void RemoveListener(int id);

 private:
  std::deque<LogLine> lines_;
  size_t capacity_ = 20000;
  LogLevel echoLevel_ = LogLevel::Warning;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextListener_ = 1;
};

// Writes to the current engine's logger (or stderr when there is no engine on this thread).
namespace Debug {
void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
void LogDebug(std::string_view text);
}  // namespace Debug

}  // namespace eng
