#include "platform/web/ServedFiles.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/io/File.h"
#include "platform/io/Notifications.h"

namespace eng {

namespace {

// What can make a folder's names lead elsewhere or refuse the way through it (its permissions), and what
// can change a kept file through any of its names. A folder is not asked about writes to the files in it:
// their own watches see those, and unrelated files written there would forget everything.
constexpr uint32_t kFolderMask =
    IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t kFileMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;

// File systems whose every change is made through this kernel, so notified (not network or user-space ones).
bool LocalFileSystem(int fd) {
  struct statfs info {};
  if (::fstatfs(fd, &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

}  // namespace

ServedFiles::Root ServedFiles::Describe(int fd) {
  Root root;
  root.fd = fd;
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0) {
    root.device = st.st_dev;
    root.inode = st.st_ino;
    root.local = LocalFileSystem(fd);
  }
  return root;
}

ServedFiles& ServedFiles::Process() {
  static ServedFiles files;
  return files;
}

ServedFiles::ServedFiles() {
  notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  mounts_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (notify_ < 0 || mounts_ < 0) {  // e.g. too many watchers, or no /proc: nothing is kept
    if (notify_ >= 0) ::close(notify_);
    if (mounts_ >= 0) ::close(mounts_);
    notify_ = mounts_ = -1;
  }
}

ServedFiles::~ServedFiles() {
  if (notify_ >= 0) ::close(notify_);
  if (mounts_ >= 0) ::close(mounts_);
}

bool ServedFiles::Watch(int fd, uint32_t mask) {
  // The descriptor's link in /proc leads to what it is open on, whatever its names are now.
  const int wd = ::inotify_add_watch(notify_, ("/proc/self/fd/" + std::to_string(fd)).c_str(), mask);
  if (wd < 0) return false;
  watches_.insert(wd);
  return true;
}

void ServedFiles::Forget() {
  // The removals' own notifications name watches no longer known, so they are passed over.
  for (int wd : watches_) ::inotify_rm_watch(notify_, wd);
  watches_.clear();
  roots_.clear();
}

bool ServedFiles::Settle() {
  if (notify_ < 0) return false;
  pollfd ready[2] = {{notify_, POLLIN, 0}, {mounts_, POLLPRI, 0}};
  if (::poll(ready, 2, 0) < 0) return false;
  bool forget = (ready[1].revents & (POLLPRI | POLLERR | POLLNVAL)) != 0;
  if (ready[0].revents & POLLIN) {
    const bool whole = io::ReadNotifications(notify_, [&](const inotify_event& event) {
      if ((event.mask & IN_Q_OVERFLOW) || watches_.count(event.wd)) forget = true;
    });
    if (!whole) forget = true;
  }
  if (forget) Forget();
  return true;
}

std::shared_ptr<const std::string> ServedFiles::Find(const Root& root, const std::string& relative) {
  if (!root.local || relative.empty()) return nullptr;
  std::lock_guard lock(mutex_);
  if (unavailable_) return nullptr;
  if (!Settle()) return nullptr;
  Kept& kept = roots_[RootKey{root.device, root.inode}];
  if (auto it = kept.files.find(relative); it != kept.files.end()) return it->second;
  return Fill(root, kept, relative);
}

int ServedFiles::Open(int root, const std::string& relative, uint64_t flags) {
  open_how how{};
  how.flags = flags | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV;
  const long fd = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
  // A kernel without the call, or a sandbox that forbids it: nothing is kept from then on.
  if (fd < 0 && (errno == ENOSYS || errno == EPERM)) unavailable_ = true;
  return static_cast<int>(fd);
}

std::shared_ptr<const std::string> ServedFiles::Fill(const Root& root, Kept& kept, const std::string& relative) {
  // Watched from the folder down, each before what is beneath it is looked up, and the file before it is
  // read: a change after a watch is in place is notified, one before it is what the look-up finds.
  if (!kept.folders.count({})) {
    if (!Watch(root.fd, kFolderMask)) return nullptr;
    kept.folders.insert({});
  }
  for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
    std::string folder = relative.substr(0, slash);
    if (kept.folders.count(folder)) continue;
    const int fd = Open(root.fd, folder, O_PATH | O_DIRECTORY);
    if (fd < 0) return nullptr;
    const bool watched = Watch(fd, kFolderMask);
    ::close(fd);
    if (!watched) return nullptr;
    kept.folders.insert(std::move(folder));
  }
  const int fd = Open(root.fd, relative, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return nullptr;
  std::string bytes, why;
  const bool read = Watch(fd, kFileMask) && io::ReadOpenFile(fd, relative, bytes, why, kMaxKeptBytes);
  ::close(fd);
  if (!read) return nullptr;
  auto shared = std::make_shared<const std::string>(std::move(bytes));
  kept.files.emplace(relative, shared);
  return shared;
}

}  // namespace eng
