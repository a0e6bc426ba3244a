#pragma once
// The files that web hosts serve, kept in memory for as long as the kernel's notifications vouch that
// nothing on their way has changed since they were read. Shared by the hosts of the process (one per
// session), so a fleet holds one copy and one set of watches.
//
// Only a file that the host's own open would also give is kept: it is opened beneath the served folder
// with no link and no mount crossed on the way (RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV on top of the
// host's checks), on a local file system. The folder, every folder on the way and the file itself are
// watched before the file is read; any notification about them (a name created, removed or moved, a
// permission or owner changed, the file written, a watched thing gone), any change to the mount table
// and a lost notification forget everything kept, and the next request opens its file again. Paths
// through a link, on another file system or when notifications are unavailable are never kept: their
// requests open the file every time.
#include <sys/types.h>

#include <cstdint>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace eng {

class ServedFiles {
 public:
  // What names a served folder: the same folder has the same key whatever descriptor it is open on.
  struct Root {
    int fd = -1;  // O_PATH descriptor of the folder
    dev_t device = 0;
    ino_t inode = 0;
    bool local = false;  // on a file system whose changes are all notified here
  };
  // `fd` described; `local` false when it cannot be told.
  static Root Describe(int fd);

  static ServedFiles& Process();

  ServedFiles();
  ~ServedFiles();
  ServedFiles(const ServedFiles&) = delete;
  ServedFiles& operator=(const ServedFiles&) = delete;

  // The bytes of the regular file `relative` beneath `root`, from memory or read now and kept; null when
  // it cannot be kept (see above: then the caller opens it itself, also to find that it is missing).
  std::shared_ptr<const std::string> Find(const Root& root, const std::string& relative);

  // Files larger than this are never kept.
  static constexpr size_t kMaxKeptBytes = 1u << 20;

 private:
  struct RootKey {
    dev_t device;
    ino_t inode;
    bool operator==(const RootKey&) const = default;
  };
  struct RootHash {
    size_t operator()(const RootKey& k) const { return std::hash<ino_t>()(k.inode) * 31 + k.device; }
  };
  struct Kept {
    std::unordered_map<std::string, std::shared_ptr<const std::string>> files;  // relative path -> bytes
    std::unordered_set<std::string> folders;  // watched folders, "" for the root
  };
  // Reads what has been notified; anything that matters forgets all. False when nothing can be vouched for.
  bool Settle();
  void Forget();
  // `relative` beneath `root` with no link of any kind and no mount on the way. Where this succeeds the
  // host's own open reaches the same file, as it walks the same names and only allows more.
  int Open(int root, const std::string& relative, uint64_t flags);
  // Watches what `fd` is open on; false when it cannot be watched.
  bool Watch(int fd, uint32_t mask);
  std::shared_ptr<const std::string> Fill(const Root& root, Kept& kept, const std::string& relative);

  std::mutex mutex_;
  int notify_ = -1;  // inotify
  int mounts_ = -1;  // /proc/self/mountinfo: its poll reports each change of the mount table once
  bool unavailable_ = false;  // no openat2 here
  std::unordered_set<int> watches_;
  std::unordered_map<RootKey, Kept, RootHash> roots_;
};

}  // namespace eng
