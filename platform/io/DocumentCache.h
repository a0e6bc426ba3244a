#pragma once
// Parsed documents (and the bytes of other asset files) shared by every session of the process. A file is
// read and parsed once while it stays the same on disk (same size, modification time and inode); what is
// kept is never changed afterwards, so sessions on any thread read it without locking.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "platform/io/Data.h"

namespace io {

class DocumentCache {
 public:
  // The cache of this process (what the game's sessions share).
  static const std::shared_ptr<DocumentCache>& Process();

  // Reads and parses `file`; false with the reason in `error`.
  using Parser = std::function<bool(const std::string& file, Data& out, std::string& error)>;
  // The document of `file`, parsed by `parse` unless an unchanged copy is cached; null with `error` when
  // it cannot be read or parsed (failures are not kept, so a mended file is read again).
  std::shared_ptr<const Data> Get(const std::string& file, std::string& error, const Parser& parse);
  // Same, parsed as Data::ParseFile does.
  std::shared_ptr<const Data> Get(const std::string& file, std::string& error);

  // Reads `file`; false with the reason in `error`.
  using Reader = std::function<bool(const std::string& file, std::string& out, std::string& error)>;
  // The bytes of `file`, read by `read` unless an unchanged copy is cached (failures are not kept).
  std::shared_ptr<const std::string> Bytes(const std::string& file, std::string& error, const Reader& read);

 private:
  struct Stamp {
    int64_t size = -1, mtimeNs = 0, ctimeNs = 0;
    uint64_t inode = 0, device = 0;
    bool operator==(const Stamp&) const = default;
  };
  static bool StampOf(const std::string& file, Stamp& out);
  template <class T> struct Entry {
    Stamp stamp;
    std::shared_ptr<const T> value;
  };
  template <class T, class Make>
  std::shared_ptr<const T> Cached(std::unordered_map<std::string, Entry<T>>& entries, const std::string& file,
                                  std::string& error, const Make& make);
  // Readers of sessions on many threads share the lock; only a file read for the first time (or again)
  // takes it alone.
  std::shared_mutex mutex_;
  std::unordered_map<std::string, Entry<Data>> documents_;
  std::unordered_map<std::string, Entry<std::string>> files_;
};

}  // namespace io
