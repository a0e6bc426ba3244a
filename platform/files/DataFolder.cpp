#include "platform/files/DataFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/engine/Log.h"

namespace fs = std::filesystem;

namespace eng {

namespace {

// Unfinished writes live next to their target under this prefix until they are renamed over it.
constexpr std::string_view kTempPrefix = ".~";
constexpr std::string_view kTempSuffix = ".tmp";

bool IsTempName(std::string_view file) {
  return file.size() > kTempPrefix.size() && file.substr(0, kTempPrefix.size()) == kTempPrefix &&
         file.find(kTempSuffix) != std::string_view::npos;
}

void Fail(const char* operation, std::string_view name, std::string_view why) {
  std::string line = "DataFolder: cannot ";
  line += operation;
  line += " '";
  line += name;
  line += "': ";
  line += why;
  Debug::LogError(line);
}

void FailErrno(const char* operation, std::string_view name, int err) {
  Fail(operation, name, std::strerror(err));
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool MakeParent(const std::string& path, std::string_view name, const char* operation) {
  fs::path parent = fs::path(path).parent_path();
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) {
    Fail(operation, name, ec.message());
    return false;
  }
  return true;
}

// Runs `open` (a descriptor, or -1 with errno); when the folder it would create the file in is missing,
// makes it and tries once more. Most writes go to folders that exist, and making sure first costs a lookup
// per path component every time. -1 when it failed, reported.
template <typename Open>
int OpenMakingParent(const std::string& path, std::string_view name, const char* operation, Open open) {
  int fd = open();
  if (fd < 0 && errno == ENOENT) {
    if (!MakeParent(path, name, operation)) return -1;
    fd = open();
  }
  if (fd < 0) FailErrno(operation, name, errno);
  return fd;
}

// A rename is only durable once the folder that holds the entry is flushed too.
void SyncFolder(const std::string& path) {
  std::string folder = fs::path(path).parent_path().string();
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

DataFolder::DataFolder() : root_((fs::current_path() / "data").string()) {}

DataFolder::DataFolder(std::string root) : root_(std::move(root)) {}

void DataFolder::SetRoot(std::string root) {
  root_ = std::move(root);
  std::lock_guard lock(knownMutex_);
  known_.clear();
  listed_.clear();
}

bool DataFolder::IsValidName(std::string_view name, std::string* error) {
  auto refuse = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (name.empty()) return refuse("empty name");
  if (name.find('\0') != std::string_view::npos) return refuse("name contains a NUL character");
  if (name.front() == '/') return refuse("absolute names are not allowed");
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty()) return refuse("empty path segment");
    if (part == "." || part == "..") return refuse("'.' and '..' segments are not allowed");
    start = end + 1;
  }
  return true;
}

bool DataFolder::Resolve(std::string_view name, std::string& path, const char* operation) const {
  std::string why;
  if (!IsValidName(name, &why)) {
    Fail(operation, name, why);
    return false;
  }
  path = root_;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return true;
}

std::string DataFolder::PathOf(std::string_view name) const {
  std::string path;
  if (!Resolve(name, path, "resolve")) return {};
  return path;
}

namespace {

template <typename Stamp>
void StampFrom(const struct stat& st, Stamp& stamp) {
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

bool DataFolder::Read(std::string_view name, std::string& out) const {
  std::string path;
  return Resolve(name, path, "read") && ReadPath(path, name, out, nullptr);
}

bool DataFolder::ReadPath(const std::string& path, std::string_view name, std::string& out, Stamp* stamp) const {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file is an ordinary answer (first run, empty cache), not an error.
    if (errno != ENOENT) FailErrno("read", name, errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Fail("read", name, "not a regular file");
    return false;
  }
  if (stamp) StampFrom(st, *stamp);
  std::string bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      FailErrno("read", name, err);
      return false;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  out = std::move(bytes);
  return true;
}

bool DataFolder::Write(std::string_view name, std::string_view bytes, Durability durability) {
  std::string path;
  return Resolve(name, path, "write") && WritePath(path, name, bytes, durability, nullptr);
}

namespace {

// Naming the file by its descriptor needs a privilege (CAP_DAC_READ_SEARCH) that naming it through /proc
// does not; the descriptor is tried while it works, as it skips the lookup in /proc.
bool NameUnnamedFile(int fd, const std::string& path) {
  static std::atomic<bool> byDescriptor{true};
  if (byDescriptor.load(std::memory_order_relaxed)) {
    if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno != ENOENT) return false;
  }
  if (::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), AT_FDCWD, path.c_str(),
               AT_SYMLINK_FOLLOW) != 0)
    return false;
  byDescriptor.store(false, std::memory_order_relaxed);
  return true;
}

}  // namespace

int PlaceNewFile(const std::string& path, std::string_view bytes, bool sync, bool exactMode, struct stat* placed) {
  std::string folder = fs::path(path).parent_path().string();
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  // Looked at once the bytes are in: the mode, and what the caller is told (naming it changes neither
  // the size nor the modification time).
  struct stat st {};
  bool ok = WriteAll(fd, bytes) && (!(exactMode || placed) || ::fstat(fd, &st) == 0) &&
            (!exactMode || (st.st_mode & 07777) == 0644 || ::fchmod(fd, 0644) == 0) &&
            (!sync || ::fdatasync(fd) == 0);
  ok = ok && NameUnnamedFile(fd, path);
  if (ok && placed) *placed = st;
  if (ok) return fd;
  int err = errno;
  ::close(fd);
  errno = err;
  return -1;
}

bool DataFolder::PlaceNew(const std::string& path, std::string_view bytes, bool flush, Stamp* stamp) {
  struct stat st {};
  int fd = PlaceNewFile(path, bytes, flush, true, &st);
  if (fd < 0) return false;
  if (stamp) StampFrom(st, *stamp);
  ::close(fd);
  if (flush) SyncFolder(path);
  return true;
}

bool DataFolder::WritePath(const std::string& path, std::string_view name, std::string_view bytes,
                           Durability durability, Stamp* stamp, bool absent) {
  const bool flush = durability == Durability::Flushed;
  // One step fewer than a temporary name renamed over the target, which is not there to replace. Made
  // meanwhile, a folder to make, or no unnamed files here: the temporary file below.
  if (absent && PlaceNew(path, bytes, flush, stamp)) return true;
  fs::path target(path);
  const std::string pattern = (target.parent_path() / (std::string(kTempPrefix) + target.filename().string() +
                                                       ".XXXXXX" + std::string(kTempSuffix)))
                                  .string();
  std::string temp;
  int fd = OpenMakingParent(path, name, "write", [&] {
    temp = pattern;  // a failed attempt may have changed the Xs
    return ::mkstemps(temp.data(), static_cast<int>(kTempSuffix.size()));
  });
  if (fd < 0) return false;
  ::fchmod(fd, 0644);
  bool ok = WriteAll(fd, bytes) && (!flush || ::fsync(fd) == 0);
  int err = errno;
  if (ok && stamp) {
    // The renamed file keeps its inode and modification time.
    struct stat st {};
    if (::fstat(fd, &st) == 0) StampFrom(st, *stamp);
    else *stamp = Stamp{};
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    FailErrno("write", name, err);
    return false;
  }
  if (flush) SyncFolder(path);
  return true;
}

bool DataFolder::WriteIfChanged(std::string_view name, std::string_view bytes, Durability durability) {
  std::string path;
  if (!Resolve(name, path, "write")) return false;
  const std::string key(name);
  {
    std::lock_guard lock(knownMutex_);
    auto it = known_.find(key);
    if (it != known_.end() && it->second.bytes == bytes) {
      struct stat st {};
      Stamp now;
      if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        StampFrom(st, now);
        if (now == it->second.stamp) return true;
      }
    }
  }
  Known known{std::string(bytes), {}};
  // Not in its folder when that was first looked at (a fresh install's cache): placed new with no look at
  // the name, unless it has come since, which the placing finds.
  if (!Listed(path) && PlaceNew(path, bytes, durability == Durability::Flushed, &known.stamp)) {
    std::lock_guard lock(knownMutex_);
    known_.insert_or_assign(key, std::move(known));
    return true;
  }
  std::string existing;
  const bool read = ReadPath(path, name, existing, &known.stamp);
  // Only a hint: a file placed new never replaces one that is there after all.
  const bool absent = !read && errno == ENOENT;
  const bool same = read && existing == bytes;
  if (!same && !WritePath(path, name, bytes, durability, &known.stamp, absent)) {
    std::lock_guard lock(knownMutex_);
    known_.erase(key);
    return false;
  }
  std::lock_guard lock(knownMutex_);
  known_.insert_or_assign(key, std::move(known));
  return true;
}

bool DataFolder::Listed(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string folder = path.substr(0, slash);
  std::lock_guard lock(knownMutex_);
  auto it = listed_.find(folder);
  if (it == listed_.end()) {
    std::unordered_set<std::string> names;  // none when the folder is not there yet
    std::error_code ec;
    for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec))
      names.insert(entry->path().filename().string());
    it = listed_.emplace(std::move(folder), std::move(names)).first;
  }
  return it->second.count(path.substr(slash + 1)) > 0;
}

bool DataFolder::Append(std::string_view name, std::string_view bytes) {
  return AppendFile(std::string(name)).Append(*this, bytes);
}

AppendFile::AppendFile(AppendFile&& other) noexcept
    : name_(std::move(other.name_)), root_(std::move(other.root_)), fd_(std::exchange(other.fd_, -1)) {}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
  if (this != &other) {
    Close();
    name_ = std::move(other.name_);
    root_ = std::move(other.root_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void AppendFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool AppendFile::Append(const DataFolder& folder, std::string_view bytes) {
  if (fd_ >= 0 && root_ != folder.root()) Close();
  if (fd_ < 0) {
    std::string path;
    if (!folder.Resolve(name_, path, "append to")) return false;
    fd_ = OpenMakingParent(path, name_, "append to",
                           [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644); });
    if (fd_ < 0) return false;
    root_ = folder.root();
  }
  if (WriteAll(fd_, bytes)) return true;
  FailErrno("append to", name_, errno);
  Close();
  return false;
}

bool DataFolder::Exists(std::string_view name) const {
  std::string path;
  if (!Resolve(name, path, "check")) return false;
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool DataFolder::Delete(std::string_view name) {
  std::string path;
  if (!Resolve(name, path, "delete")) return false;
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(path, ec))) {
    Fail("delete", name, "is a folder");
    return false;
  }
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    FailErrno("delete", name, errno);
    return false;
  }
  std::lock_guard lock(knownMutex_);
  known_.erase(std::string(name));
  return true;
}

std::vector<std::string> DataFolder::List(std::string_view folder) const {
  std::vector<std::string> names;
  std::string path = root_;
  if (!folder.empty()) {
    if (!Resolve(folder, path, "list")) return names;
  }
  std::error_code ec;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    std::string file = it->path().filename().string();
    if (IsTempName(file)) continue;
    names.push_back(std::move(file));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace eng
