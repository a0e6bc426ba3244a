#pragma once
// The application's persistent data folder. Callers name files relative to its root ("Icon_MoreApps.json",
// "cache/a.png"); a name that could leave the root (absolute, "..", NUL, empty) is refused with an error.
// Writes are atomic: a crash or a failed write never leaves half a file, the previous content stays.
//
// Per-engine service, installed where the session is set up: Engine::Current().Service<eng::DataFolder>(). The
// operations may be called from any thread (SetRoot excepted).
#include <sys/stat.h>

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

class AppendFile;

class DataFolder {
 public:
  // Root "data" under the working directory until SetRoot says otherwise.
  DataFolder();
  explicit DataFolder(std::string root);

  void SetRoot(std::string root);
  const std::string& root() const { return root_; }

  // Whether `name` is a plain relative name under the root; explains why not in `error`.
  static bool IsValidName(std::string_view name, std::string* error = nullptr);
  // Full path of `name` under the root, or empty (and an error logged) when the name is refused.
  std::string PathOf(std::string_view name) const;

  // Whole file into `out`; false (out untouched) when missing, unreadable or refused.
  bool Read(std::string_view name, std::string& out) const;
  // How far a Write goes before it returns; either way the file is replaced whole or not at all.
  enum class Durability {
    Flushed,  // on disk, and its folder entry too
    // Left to the system to write back: after a power cut the file may be old, empty or gone. Only for
    // files that are fetched again when they are missing or unreadable (caches).
    Recreatable,
  };
  // Replaces the file with `bytes` through a temporary file in the same folder, renamed over the target.
  // Folders are created as needed.
  bool Write(std::string_view name, std::string_view bytes, Durability durability = Durability::Flushed);
  // Writes `bytes` unless the file holds them already (then it is left alone, modification time and all).
  // The bytes written or found are remembered: asking again with the same bytes costs one look at the file
  // while nothing has changed it (same inode, size and modification time). A file not there yet is placed
  // new (PlaceNewFile) rather than renamed over, with no look at its name when its folder did not hold it
  // at the first such write there. For caches that are written again and again with what they hold.
  bool WriteIfChanged(std::string_view name, std::string_view bytes, Durability durability = Durability::Flushed);
  // Adds `bytes` at the end of the file (created if needed). For logs: not atomic, a crash may cut the
  // last line short, but nothing written before is lost.
  bool Append(std::string_view name, std::string_view bytes);
  bool Exists(std::string_view name) const;
  // True when the file is gone afterwards (deleting a missing file succeeds).
  bool Delete(std::string_view name);
  // Names of the regular files directly in `folder` (relative to the root), sorted; unfinished
  // temporary files of Write are not listed.
  std::vector<std::string> List(std::string_view folder = {}) const;

 private:
  friend class AppendFile;
  // What identifies one version of a file.
  struct Stamp {
    unsigned long long device = 0, inode = 0;
    long long size = -1, mtimeNs = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct Known {
    std::string bytes;
    Stamp stamp;
  };
  bool Resolve(std::string_view name, std::string& path, const char* operation) const;
  bool ReadPath(const std::string& path, std::string_view name, std::string& out, Stamp* stamp) const;
  // `absent`: the file was not there a moment ago, so it is placed new rather than renamed over.
  bool WritePath(const std::string& path, std::string_view name, std::string_view bytes, Durability durability,
                 Stamp* stamp, bool absent = false);
  // PlaceNewFile with the folder's mode; false with errno when it could not.
  bool PlaceNew(const std::string& path, std::string_view bytes, bool flush, Stamp* stamp);
  // Whether `path`'s name was in its folder when WriteIfChanged first looked there. Only a hint: a file
  // placed new never replaces one that has come since.
  bool Listed(const std::string& path);
  std::string root_;
  std::mutex knownMutex_;  // also for listed_
  std::unordered_map<std::string, Known> known_;  // WriteIfChanged's files, by name
  std::unordered_map<std::string, std::unordered_set<std::string>> listed_;  // folder path -> names
};

// Puts a file holding `bytes` at `path`, whole or not at all, and never over another file: the bytes go to an
// unnamed file in that folder (flushed to the disk first when `sync`), which is only then given the name.
// `exactMode`: the file gets mode 0644 whatever the process's umask, as DataFolder's files do; otherwise
// the umask applies. The placed file's descriptor (the caller closes it), or -1 with errno: EEXIST when
// the name is taken, ENOENT when the folder is missing, another when the folder cannot hold unnamed files
// or the bytes could not be written. Nothing is left behind on failure. `placed`: the file's status.
int PlaceNewFile(const std::string& path, std::string_view bytes, bool sync, bool exactMode,
                 struct stat* placed = nullptr);

// A log that stays open between appends (DataFolder::Append opens and closes the file each time): each
// Append is one write handed to the kernel before it returns, as durable as reopening. Opened on first use,
// again after a failure and when the folder's root has changed.
class AppendFile {
 public:
  explicit AppendFile(std::string name) : name_(std::move(name)) {}
  ~AppendFile() { Close(); }
  AppendFile(AppendFile&& other) noexcept;
  AppendFile& operator=(AppendFile&& other) noexcept;

  // Adds `bytes` at the end of the file `name` in `folder`; false (reported) when it cannot.
  bool Append(const DataFolder& folder, std::string_view bytes);
  void Close();

 private:
  std::string name_;
  std::string root_;  // where the open file is
  int fd_ = -1;
};

}  // namespace eng
