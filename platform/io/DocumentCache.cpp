#include "platform/io/DocumentCache.h"

#include <sys/stat.h>

namespace io {

const std::shared_ptr<DocumentCache>& DocumentCache::Process() {
  static const std::shared_ptr<DocumentCache> cache = std::make_shared<DocumentCache>();
  return cache;
}

bool DocumentCache::StampOf(const std::string& file, Stamp& out) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out.size = static_cast<int64_t>(st.st_size);
  out.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  out.ctimeNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  out.inode = static_cast<uint64_t>(st.st_ino);
  out.device = static_cast<uint64_t>(st.st_dev);
  return true;
}

std::shared_ptr<const Data> DocumentCache::Get(const std::string& file, std::string& error, const Parser& parse) {
  Stamp stamp;
  bool stamped = StampOf(file, stamp);
  if (stamped) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = entries_.find(file); it != entries_.end() && it->second.stamp == stamp) return it->second.doc;
  }
  // Parsed outside the lock: sessions starting together parse different files at the same time.
  auto doc = std::make_shared<Data>();
  if (!parse(file, *doc, error)) return nullptr;
  std::shared_ptr<const Data> shared = std::move(doc);
  // A file that changed while it was read is kept under the stamp it had before, so it is read again.
  if (stamped) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[file] = Entry{stamp, shared};
  }
  return shared;
}

std::shared_ptr<const Data> DocumentCache::Get(const std::string& file, std::string& error) {
  return Get(file, error, [](const std::string& f, Data& out, std::string& e) { return Data::ParseFile(f, out, e); });
}

}  // namespace io
