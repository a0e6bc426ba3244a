#pragma once
// Persistent key-value settings: 32-bit int, 32-bit float or text entries under case-sensitive keys.
// Reads are served from memory; every write is committed to one SQLite file before the call returns,
// so a process killed right after a write keeps it.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class Store {
 public:
  enum class ValueType { Int, Float, String };
  struct Entry {
    std::string key;
    ValueType type = ValueType::Int;
    int i = 0;
    float f = 0;
    std::string s;
  };

  // Opens the store kept in `file`, creating the file (and its folder) when absent. A file that cannot be
  // read as a settings store gives null and an error naming it; the file is left exactly as it was.
  static std::unique_ptr<Store> Open(const std::string& file, std::string& error);
  // Same behaviour, nothing on disk.
  static std::unique_ptr<Store> InMemory();

  // An in-memory store, so that an engine can default-construct its settings service.
  Store();
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Absent keys and keys holding another type read as the default.
  bool HasKey(const std::string& key) const;
  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0) const;
  std::string GetString(const std::string& key, const std::string& def = "") const;

  // A set replaces whatever the key held, whatever its type.
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes are already durable against a killed process; this folds the write-ahead log into the main
  // file and syncs it to the disk.
  void Save();

  // Every entry, sorted by key.
  std::vector<Entry> Entries() const;
  std::optional<Entry> Find(const std::string& key) const;

  // The file behind the store; empty for an in-memory store.
  const std::string& file() const;
  // Why the last write did not reach the file, or empty when it did. A failed write is logged as an
  // error and its value still holds in memory; the next write tries again to bring the file up to date.
  const std::string& lastWriteError() const;
  // How many writes of this run did not reach the file.
  int failedWrites() const;
  // Rows of the file that hold no valid value of their type, with the reason. Such a key reads as absent
  // (the default); its row stays on disk untouched until the key is written or deleted.
  std::vector<std::pair<std::string, std::string>> Unreadable() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// "int", "float", "string": the names the store file and the prefs tool use.
const char* ToString(Store::ValueType type);
std::optional<Store::ValueType> ParseValueType(std::string_view name);

}  // namespace eng
