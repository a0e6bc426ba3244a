#pragma once
// Simulated Firebase Crashlytics: breadcrumb lines for a crash report, the most recent ones kept in a
// bounded buffer and in "crashlytics.log" in the data folder (one line each, oldest first). Every session
// starts a new file; each line reaches the file when Log returns, so a crash right after still has it.
// Per-engine service; call on the main thread.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace sdk::firebase {

class Crashlytics {
 public:
  static constexpr const char* kFileName = "crashlytics.log";
  static constexpr size_t kDefaultCapacity = 64;

  static Crashlytics& Get();

  void Log(std::string_view line);

  const std::deque<std::string>& lines() const { return lines_; }
  void SetCapacity(size_t lines);
  size_t capacity() const { return capacity_; }

 private:
  bool Rewrite();
  std::deque<std::string> lines_;
  size_t capacity_ = kDefaultCapacity;
  // Lines appended to the file since it was last rewritten from the buffer.
  size_t appended_ = 0;
  bool started_ = false;
};

}  // namespace sdk::firebase
