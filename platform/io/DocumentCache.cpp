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

template <class T, class Make>
std::shared_ptr<const T> DocumentCache::Cached(std::unordered_map<std::string, Entry<T>>& entries,
                                               const std::string& file, std::string& error, const Make& make) {
  Stamp stamp;
  bool stamped = StampOf(file, stamp);
  if (stamped) {
    std::shared_lock lock(mutex_);
    if (auto it = entries.find(file); it != entries.end() && it->second.stamp == stamp) return it->second.value;
  }
  // Read outside the lock: sessions starting together read different files at the same time.
  auto value = std::make_shared<T>();
  if (!make(file, *value, error)) return nullptr;
  std::shared_ptr<const T> shared = std::move(value);
  // A file that changed while it was read is kept under the stamp it had before, so it is read again.
  if (stamped) {
    std::unique_lock lock(mutex_);
    entries[file] = Entry<T>{stamp, shared};
  }
  return shared;
}

std::shared_ptr<const Data> DocumentCache::Get(const std::string& file, std::string& error, const Parser& parse) {
  return Cached(documents_, file, error, parse);
}

std::shared_ptr<const std::string> DocumentCache::Bytes(const std::string& file, std::string& error,
                                                        const Reader& read) {
  return Cached(files_, file, error, read);
}

std::shared_ptr<const Data> DocumentCache::Get(const std::string& file, std::string& error) {
  return Get(file, error, [](const std::string& f, Data& out, std::string& e) { return Data::ParseFile(f, out, e); });
}

}  // namespace io
