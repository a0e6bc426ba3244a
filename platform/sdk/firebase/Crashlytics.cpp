#include "platform/sdk/firebase/Crashlytics.h"

#include "platform/engine/Engine.h"
#include "platform/files/DataFolder.h"

namespace sdk::firebase {

namespace {
// One breadcrumb per file line, whatever the text holds.
std::string FileLine(std::string_view line) {
  std::string out(line);
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  out += '\n';
  return out;
}

eng::DataFolder& Folder() { return eng::Engine::Current().Service<eng::DataFolder>(); }
}  // namespace

Crashlytics& Crashlytics::Get() { return eng::Engine::Current().EnsureService<Crashlytics>(); }

void Crashlytics::SetCapacity(size_t lines) {
  capacity_ = lines == 0 ? 1 : lines;
  while (lines_.size() > capacity_) lines_.pop_front();
}

void Crashlytics::Log(std::string_view line) {
  lines_.emplace_back(line);
  while (lines_.size() > capacity_) lines_.pop_front();

  // The file grows by appends and is cut back to the buffer once it holds twice the capacity.
  if (!started_ || appended_ >= capacity_) {
    started_ = Rewrite();
    return;
  }
  if (Folder().Append(kFileName, FileLine(line))) ++appended_;
}

bool Crashlytics::Rewrite() {
  std::string text;
  for (const std::string& l : lines_) text += FileLine(l);
  appended_ = 0;
  return Folder().Write(kFileName, text);
}

}  // namespace sdk::firebase
