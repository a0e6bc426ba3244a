/*
 * Stores log lines, echoes the serious ones to stderr and passes each to the listeners. The Debug
 * functions route to the current engine's logger, or straight to stderr when there is none.
 */
#include "platform/engine/Log.h"

#include <cstdio>

#include "platform/engine/Engine.h"

namespace eng {

void Logger::Write(LogLevel level, std::string_view text) {
  LogLine line{level, std::string(text)};
  if (level >= echoLevel_) {
    static const char* names[] = {"debug", "info", "warning", "error", "off"};
    std::fprintf(stderr, "[%s] %.*s\n", names[static_cast<int>(level)], static_cast<int>(text.size()), text.data());
  }
  // Listeners run before the line is stored, so lines() does not hold it yet.
  for (auto& [id, l] : listeners_) l(line);
  // The oldest lines are dropped first; a lowered capacity takes effect here, at the next write.
  lines_.push_back(std::move(line));
  while (lines_.size() > capacity_) lines_.pop_front();
}

bool Logger::Contains(std::string_view fragment) const {
  for (auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

size_t Logger::Count(std::string_view fragment) const {
  size_t n = 0;
  for (auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

int Logger::AddListener(Listener l) {
  // Ids only count up, so removing an old one cannot hit a later listener.
  int id = nextListener_++;
  listeners_.emplace_back(id, std::move(l));
  return id;
}

void Logger::RemoveListener(int id) {
  std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

namespace {
void WriteCurrent(LogLevel level, std::string_view text) {
  if (Engine* e = Engine::CurrentOrNull()) {
    e->log().Write(level, text);
  } else if (level >= LogLevel::Warning) {
    // With no engine there is no echo level, so anything below Warning is dropped.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  }
}
}  // namespace

namespace Debug {
void Log(std::string_view text) { WriteCurrent(LogLevel::Info, text); }
void LogWarning(std::string_view text) { WriteCurrent(LogLevel::Warning, text); }
void LogError(std::string_view text) { WriteCurrent(LogLevel::Error, text); }
void LogDebug(std::string_view text) { WriteCurrent(LogLevel::Debug, text); }
}  // namespace Debug

}  // namespace eng
