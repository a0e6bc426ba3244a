#pragma once
// Parsed documents (and the bytes of other asset files) shared by every session of the process. A file is
// read and parsed once while it stays the same on disk; what is kept is never changed afterwards, so
// sessions on any thread read it without locking.
//
// A kept file is known unchanged by its stamp (size, modification and change times, inode), taken again
// whenever the kernel's file notifications cannot vouch for it. Where they can (an absolute path with no
// links on the way), the file and the folders on its path are watched: a file a notification names is
// read again whatever its stamp; one of those folders moved or changed, or a lost notification, has every
// kept file stamped again at its next use.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/io/Data.h"
#include "platform/io/File.h"

namespace io {

class DocumentCache {
 public:
  DocumentCache();
  ~DocumentCache();
  DocumentCache(const DocumentCache&) = delete;
  DocumentCache& operator=(const DocumentCache&) = delete;

  // The cache of this process (what the game's sessions share).
  static const std::shared_ptr<DocumentCache>& Process();

  // Reads and parses `file`; false with the reason in `error`.
  using Parser = std::function<bool(const std::string& file, Data& out, std::string& error)>;
  // The document of `file`, parsed by `parse` unless an unchanged copy is cached; null with `error` when
  // it cannot be read or parsed (failures are not kept, so a mended file is read again).
  std::shared_ptr<const Data> Get(const std::string& file, std::string& error, const Parser& parse);
  // Same, parsed as Data::ParseFile does.
  std::shared_ptr<const Data> Get(const std::string& file, std::string& error);

  // The bytes of `file`, read by io::ReadFile unless an unchanged copy is cached (failures are not kept).
  std::shared_ptr<const std::string> Bytes(const std::string& file, std::string& error);

  // While a pass is open on a thread, that thread's lookups in the cache read the notifications once, at
  // the first: where they vouch for its files, a load takes them as they were when it began, and a file
  // changed meanwhile is read again at the next. A pass inside another of the same cache is the outer one.
  // Null: no pass.
  class Pass {
   public:
    explicit Pass(DocumentCache* cache);
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

   private:
    friend class DocumentCache;
    DocumentCache* cache_;
    Pass* outer_;
    bool read_ = false;
    uint64_t changes_ = 0;
  };

  // What `parse(bytes, out, error)` makes of the bytes of `file` (read by io::ReadFile), made once while
  // the file stays as it is and copied out; false with the reason from reading or parsing in `error`.
  template <class T, class Parse>
  bool Parsed(const std::string& file, T& out, std::string& error, const Parse& parse);

 private:
  struct Stamp {
    int64_t size = -1, mtimeNs = 0, ctimeNs = 0;
    uint64_t inode = 0, device = 0;
    bool operator==(const Stamp&) const = default;
  };
  // The stamp of the regular file `file` (links followed); `link` tells whether the name is a link.
  static bool StampOf(const std::string& file, Stamp& out, bool& link);

  // The kernel's file notifications for the folders of kept files.
  class Watch {
   public:
    ~Watch();
    // Reads the notifications that have come: the number of times kept files may have changed so far.
    // Files named by a notification are dropped from `owner` first. False when the number cannot be
    // trusted (another thread is reading them at this moment).
    bool Changes(uint64_t& out, DocumentCache& owner);
    // Watches `file` and the folders on its path (before its stamp is taken): true when a change to it
    // will be notified.
    bool Cover(const std::string& file);

   private:
    bool Open();
    void Forget();
    std::atomic<int> fd_{-1};
    std::atomic<uint64_t> changes_{0};
    std::atomic<int> readers_{0};
    std::mutex mutex_;  // the maps below and opening
    bool failed_ = false;
    // Watched file or folder -> its watch.
    std::unordered_map<std::string, int> paths_;
    // Folders reached through a link (or not in normal form): their files are stamped at each use.
    std::unordered_set<std::string> unwatchable_;
    // What of a watch's notifications matter: all of a kept file's; of a folder's, those about itself and
    // the names in it on the path of a kept file.
    struct Interest {
      std::string path;                 // a folder's
      std::vector<std::string> files;   // a kept file's names (one inode, one watch); empty for a folder
      std::unordered_set<std::string> names;
    };
    // Gives up the watch of a kept file, adding the names it had to `named` (watched again when read).
    void Unwatch(int wd, std::vector<std::string>& named);
    std::unordered_map<int, Interest> interests_;
  };

  // Never vouched for by the notifications.
  static constexpr uint64_t kUnwatched = ~uint64_t{0};
  template <class T> struct Entry {
    Stamp stamp;
    std::shared_ptr<const T> value;
    uint64_t checked = kUnwatched;  // the count of changes when it was last known unchanged
  };
  // Forgets the kept copies of `files` (both kinds).
  void Drop(const std::vector<std::string>& files);
  // The count of changes for a lookup (through the open pass where there is one); false: not trusted.
  bool Changes(uint64_t& out);
  template <class T, class Make>
  std::shared_ptr<const T> Cached(std::unordered_map<std::string, Entry<T>>& entries, const std::string& file,
                                  std::string& error, const Make& make);
  Watch watch_;
  // Readers of sessions on many threads share the lock; only a file stamped again or read takes it alone.
  std::shared_mutex mutex_;
  std::unordered_map<std::string, Entry<Data>> documents_;
  std::unordered_map<std::string, Entry<std::string>> files_;
};

template <class T, class Parse>
bool DocumentCache::Parsed(const std::string& file, T& out, std::string& error, const Parse& parse) {
  std::shared_ptr<const std::string> bytes = Bytes(file, error);
  if (!bytes) return false;
  // Keyed by the bytes the cache handed out: the same pointer is the same file content.
  static std::mutex mutex;
  static std::map<std::string, std::pair<std::shared_ptr<const std::string>, T>> made;
  {
    std::lock_guard lock(mutex);
    if (auto it = made.find(file); it != made.end() && it->second.first == bytes) {
      out = it->second.second;
      return true;
    }
  }
  T value;
  if (!parse(*bytes, value, error)) return false;
  {
    std::lock_guard lock(mutex);
    made.insert_or_assign(file, std::make_pair(bytes, value));
  }
  out = std::move(value);
  return true;
}

}  // namespace io
