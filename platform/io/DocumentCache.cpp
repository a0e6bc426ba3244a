#include "platform/io/DocumentCache.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/io/Notifications.h"

namespace io {

namespace {

// What can change a kept file (through any of its names), and what can make a folder's names lead
// elsewhere; a folder is not told of writes to the files in it, which their own watches see. Links are
// never followed: a path with a link on the way is not watched at all.
constexpr uint32_t kFileMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW;
constexpr uint32_t kFolderMask =
    IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

// True when `folder` names itself: absolute, in normal form, and no link on the way.
bool Canonical(const std::string& folder) {
  char resolved[PATH_MAX];
  return ::realpath(folder.c_str(), resolved) && folder == resolved;
}

}  // namespace

DocumentCache::DocumentCache() = default;
DocumentCache::~DocumentCache() = default;

const std::shared_ptr<DocumentCache>& DocumentCache::Process() {
  static const std::shared_ptr<DocumentCache> cache = std::make_shared<DocumentCache>();
  return cache;
}

bool DocumentCache::StampOf(const std::string& file, Stamp& out, bool& link) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return false;
  link = S_ISLNK(st.st_mode);
  if ((link && ::stat(file.c_str(), &st) != 0) || !S_ISREG(st.st_mode)) return false;
  out.size = static_cast<int64_t>(st.st_size);
  out.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  out.ctimeNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  out.inode = static_cast<uint64_t>(st.st_ino);
  out.device = static_cast<uint64_t>(st.st_dev);
  return true;
}

DocumentCache::Watch::~Watch() {
  if (int fd = fd_.load(); fd >= 0) ::close(fd);
}

bool DocumentCache::Watch::Open() {
  if (fd_.load(std::memory_order_relaxed) >= 0) return true;
  if (failed_) return false;
  int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  failed_ = fd < 0;  // no notifications (e.g. too many watchers): every use takes the stamp
  if (fd >= 0) fd_.store(fd, std::memory_order_release);
  return fd >= 0;
}

void DocumentCache::Watch::Forget() {
  // Paths may now lead elsewhere: watch again from scratch as kept files are stamped again. The removals'
  // own notifications name watches no longer known, so they are passed over.
  for (const auto& [path, wd] : paths_) ::inotify_rm_watch(fd_.load(std::memory_order_relaxed), wd);
  paths_.clear();
  interests_.clear();
}

void DocumentCache::Watch::Unwatch(int wd, std::vector<std::string>& named) {
  auto it = interests_.find(wd);
  if (it == interests_.end()) return;
  for (const std::string& file : it->second.files) {
    paths_.erase(file);
    named.push_back(file);
  }
  ::inotify_rm_watch(fd_.load(std::memory_order_relaxed), wd);
  interests_.erase(it);
}

bool DocumentCache::Watch::Changes(uint64_t& out, DocumentCache& owner) {
  const int fd = fd_.load(std::memory_order_acquire);
  if (fd < 0) {
    out = changes_.load();
    return true;  // nothing is watched, so nothing is vouched for
  }
  readers_.fetch_add(1);
  bool reset = false;
  std::vector<std::string> named;
  bool trusted = ReadNotifications(fd, [&](const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
      reset = true;
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = interests_.find(event.wd);
    if (it == interests_.end()) return;  // a watch already given up
    const Interest& interest = it->second;
    if (!interest.files.empty()) {
      // The file itself, through any of its names: read again. Moved or gone, its paths are watched anew.
      if (event.mask & (IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED)) Unwatch(event.wd, named);
      else named.insert(named.end(), interest.files.begin(), interest.files.end());
      return;
    }
    if (event.len == 0) {
      reset = true;  // the folder itself moved or went
      return;
    }
    const std::string name = event.name;
    if (!interest.names.count(name)) return;
    const std::string path = interest.path == "/" ? "/" + name : interest.path + "/" + name;
    auto kept = paths_.find(path);
    auto keptInterest = kept == paths_.end() ? interests_.end() : interests_.find(kept->second);
    if (keptInterest != interests_.end() && !keptInterest->second.files.empty()) {
      Unwatch(kept->second, named);  // the name now leads elsewhere, or nowhere: watched again when read
    } else {
      reset = true;  // a folder on the path of kept files
    }
  });
  if (reset) {
    std::lock_guard<std::mutex> lock(mutex_);
    Forget();
  }
  if (!named.empty()) owner.Drop(named);
  if (reset) changes_.fetch_add(1);
  // A notification another thread has taken but not yet acted on would be missed: then the count is not
  // trusted. Whoever finished reading acted first, so what is read after this check includes it.
  if (readers_.load() > 1) trusted = false;
  out = changes_.load();
  readers_.fetch_sub(1);
  return trusted;
}

bool DocumentCache::Watch::Cover(const std::string& file) {
  const size_t slash = file.rfind('/');
  if (file.empty() || file[0] != '/' || slash + 1 >= file.size()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!Open()) return false;
  const int fd = fd_.load(std::memory_order_relaxed);
  std::string folder = slash == 0 ? "/" : file.substr(0, slash);
  // A folder reached through a link would be watched where it leads, not where its name is.
  if (!paths_.count(folder)) {
    if (unwatchable_.count(folder)) return false;
    if (!Canonical(folder)) {
      unwatchable_.insert(folder);
      return false;
    }
  }
  auto watch = [&](const std::string& path, uint32_t mask) {
    auto it = paths_.find(path);
    if (it != paths_.end()) return it->second;
    int wd = ::inotify_add_watch(fd, path.c_str(), mask);
    if (wd >= 0) paths_.emplace(path, wd);
    return wd;
  };
  const int fileWatch = watch(file, kFileMask);
  if (fileWatch < 0) return false;  // a link (not followed), gone, or no watches left
  std::vector<std::string>& names = interests_[fileWatch].files;
  if (std::find(names.begin(), names.end(), file) == names.end()) names.push_back(file);
  std::string name = file.substr(slash + 1);
  for (;;) {
    const int wd = watch(folder, kFolderMask);
    if (wd < 0) return false;
    Interest& interest = interests_[wd];
    interest.path = folder;
    interest.names.insert(name);
    if (folder == "/") return true;
    const size_t up = folder.rfind('/');
    name = folder.substr(up + 1);
    folder = up == 0 ? "/" : folder.substr(0, up);
  }
}

namespace {
thread_local DocumentCache::Pass* tCurrentPass = nullptr;
}  // namespace

DocumentCache::Pass::Pass(DocumentCache* cache) : cache_(cache), outer_(tCurrentPass) {
  if (cache_) tCurrentPass = this;
}

DocumentCache::Pass::~Pass() {
  if (cache_) tCurrentPass = outer_;
}

bool DocumentCache::Changes(uint64_t& out) {
  Pass* pass = nullptr;  // the outermost open pass of this cache
  for (Pass* p = tCurrentPass; p; p = p->outer_)
    if (p->cache_ == this) pass = p;
  if (pass && pass->read_) {
    out = pass->changes_;
    return true;
  }
  const bool trusted = watch_.Changes(out, *this);
  if (pass && trusted) {
    pass->read_ = true;
    pass->changes_ = out;
  }
  return trusted;
}

void DocumentCache::Drop(const std::vector<std::string>& files) {
  std::unique_lock lock(mutex_);
  for (const std::string& file : files) {
    documents_.erase(file);
    files_.erase(file);
  }
}

template <class T, class Make>
std::shared_ptr<const T> DocumentCache::Cached(std::unordered_map<std::string, Entry<T>>& entries,
                                               const std::string& file, std::string& error, const Make& make) {
  uint64_t changes = 0;
  const bool trusted = Changes(changes);
  if (trusted) {
    std::shared_lock lock(mutex_);
    if (auto it = entries.find(file); it != entries.end() && it->second.checked == changes) return it->second.value;
  }
  // Watched before the stamp is taken, so that a change after it is notified.
  const bool covered = trusted && watch_.Cover(file);
  Stamp stamp;
  bool link = false;
  const bool stamped = StampOf(file, stamp, link);
  const uint64_t checked = covered && !link ? changes : kUnwatched;
  if (stamped) {
    {
      std::shared_lock lock(mutex_);
      auto it = entries.find(file);
      // Unchanged; when the count could not be trusted the kept mark stays as it was.
      if (it != entries.end() && it->second.stamp == stamp && (!trusted || it->second.checked == checked))
        return it->second.value;
    }
    std::unique_lock lock(mutex_);
    if (auto it = entries.find(file); it != entries.end() && it->second.stamp == stamp) {
      it->second.checked = checked;
      return it->second.value;
    }
  }
  // Read outside the lock: sessions starting together read different files at the same time.
  auto value = std::make_shared<T>();
  if (!make(file, *value, error)) return nullptr;
  std::shared_ptr<const T> shared = std::move(value);
  // A file that changed while it was read is kept under the stamp it had before, so it is read again.
  if (stamped) {
    std::unique_lock lock(mutex_);
    entries[file] = Entry<T>{stamp, shared, checked};
  }
  return shared;
}

std::shared_ptr<const Data> DocumentCache::Get(const std::string& file, std::string& error, const Parser& parse) {
  return Cached(documents_, file, error, parse);
}

std::shared_ptr<const std::string> DocumentCache::Bytes(const std::string& file, std::string& error) {
  return Cached(files_, file, error,
                [](const std::string& f, std::string& out, std::string& why) { return ReadFile(f, out, why); });
}

std::shared_ptr<const Data> DocumentCache::Get(const std::string& file, std::string& error) {
  return Get(file, error, [](const std::string& f, Data& out, std::string& e) { return Data::ParseFile(f, out, e); });
}

}  // namespace io
