#include "platform/store/Store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <system_error>
#include <unordered_map>
#include <variant>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "platform/engine/Log.h"
#include "platform/files/DataFolder.h"

namespace eng {

namespace {

// Index order matches ValueType.
using Value = std::variant<int, float, std::string>;

constexpr const char* kTable = "prefs";
constexpr int kBusyTimeoutMs = 2000;  // how long a write waits for another process to let go of the file
constexpr int kSwitchRetryMs = 5;     // between attempts to switch a file to the log
constexpr const char* kCreateTableSql =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";

// A few dozen short rows: small pages make each commit's log frame and the checkpoint a quarter of the
// default's size. Takes effect only on a file that holds nothing yet.
constexpr const char* kPageSizeSql = "PRAGMA page_size = 1024";

// One statement per kind of write.
constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM prefs";

std::string ColumnText(sqlite3_stmt* st, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

Store::ValueType TypeOf(const Value& v) { return static_cast<Store::ValueType>(v.index()); }

Store::Entry MakeEntry(const std::string& key, const Value& v) {
  Store::Entry e;
  e.key = key;
  e.type = TypeOf(v);
  switch (e.type) {
    case Store::ValueType::Int: e.i = std::get<int>(v); break;
    case Store::ValueType::Float: e.f = std::get<float>(v); break;
    case Store::ValueType::String: e.s = std::get<std::string>(v); break;
  }
  return e;
}

// Turns one stored row into a value; an empty result with `error` set means the row is not ours.
std::optional<Value> ReadRow(sqlite3_stmt* st, const std::string& key, std::string& error) {
  std::string typeName = ColumnText(st, 1);
  std::optional<Store::ValueType> type = ParseValueType(typeName);
  if (!type) {
    error = fmt::format("entry '{}' has an unknown type '{}'", key, typeName);
    return std::nullopt;
  }
  int column = sqlite3_column_type(st, 2);
  switch (*type) {
    case Store::ValueType::Int: {
      sqlite3_int64 v = sqlite3_column_int64(st, 2);
      if (column != SQLITE_INTEGER || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        break;
      return Value(std::in_place_index<0>, static_cast<int>(v));
    }
    case Store::ValueType::Float:
      // SQLite keeps NaN as NULL.
      if (column == SQLITE_NULL) return Value(std::in_place_index<1>, std::numeric_limits<float>::quiet_NaN());
      if (column != SQLITE_FLOAT && column != SQLITE_INTEGER) break;
      return Value(std::in_place_index<1>, static_cast<float>(sqlite3_column_double(st, 2)));
    case Store::ValueType::String:
      if (column != SQLITE_TEXT) break;
      return Value(std::in_place_index<2>, ColumnText(st, 2));
  }
  error = fmt::format("entry '{}' does not hold a valid {} value", key, typeName);
  return std::nullopt;
}

// The bytes of an empty store file: the table, and the header marked for the write-ahead log (read and
// write versions 2, what `PRAGMA journal_mode = WAL` writes). Made once per process.
const std::string& FreshFileImage() {
  static const std::string image = [] {
    std::string bytes;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, kPageSizeSql, nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, kCreateTableSql, nullptr, nullptr, nullptr) == SQLITE_OK) {
      sqlite3_int64 size = 0;
      if (unsigned char* data = sqlite3_serialize(db, "main", &size, 0)) {
        bytes.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
        sqlite3_free(data);
      }
    }
    sqlite3_close(db);
    if (bytes.size() < 100) return std::string();
    bytes[18] = bytes[19] = 2;
    return bytes;
  }();
  return image;
}

// SQLite counts the memory it allocates under one process-wide lock, which the stores of sessions on
// several threads then queue for; nothing here reads the count. Set before SQLite first starts.
void ConfigureSqlite() {
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
}

bool Absent(const std::string& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found;
}

// Creating the file in place costs five disk syncs (the switch to the log goes through a rollback journal,
// then the log's header and folder). Instead a complete empty store is written to an unnamed file in the
// folder, synced once and only then given its name, which fails when the name exists: a kill or a power
// cut leaves no file or the whole of it, and of processes starting at once one names it, the others open
// it. A leftover log or journal of a removed file must not be replayed onto the new one, so then, and
// wherever an unnamed file cannot be made, nothing happens here and SQLite creates the file in place.
// True when this call named the file: it holds the table, in the log's mode.
bool PlaceFreshFile(const std::string& file) {
  const std::string& image = FreshFileImage();
  if (image.empty() || !Absent(file) || !Absent(file + "-wal") || !Absent(file + "-journal")) return false;
  int fd = PlaceNewFile(file, image, true, false);
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}

}  // namespace

const char* ToString(Store::ValueType type) {
  switch (type) {
    case Store::ValueType::Int: return "int";
    case Store::ValueType::Float: return "float";
    case Store::ValueType::String: return "string";
  }
  return "int";
}

std::optional<Store::ValueType> ParseValueType(std::string_view name) {
  if (name == "int") return Store::ValueType::Int;
  if (name == "float") return Store::ValueType::Float;
  if (name == "string") return Store::ValueType::String;
  return std::nullopt;
}

struct Store::Impl {
  std::string file;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* removeAll = nullptr;
  // Reads are hash lookups; the sorted order of Entries() is made when it is asked for.
  std::unordered_map<std::string, Value> values;
  // Rows that hold no valid value: key -> why. Left on disk as they are until the key is written.
  std::map<std::string, std::string, std::less<>> unreadable;
  // Keys whose value in memory has not reached the file yet (a failed write), retried with the next write;
  // `clearAll` is a DeleteAll that has not reached it.
  std::set<std::string, std::less<>> unsynced;
  bool clearAll = false;
  int failedWrites = 0;
  std::string lastWriteError;

  ~Impl() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    sqlite3_finalize(removeAll);
    if (db) sqlite3_close(db);
  }

  const Value* Get(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
  }

  // Steps a bound write statement once; false (with the reason in lastWriteError) when it does not complete.
  bool Run(sqlite3_stmt* st, std::string_view what) {
    int rc = st ? sqlite3_step(st) : SQLITE_READONLY;
    bool ok = rc == SQLITE_DONE;
    if (!ok)
      lastWriteError = fmt::format("settings store '{}': could not {}: {}", file, what,
                                   st ? sqlite3_errmsg(db) : "the file is read-only");
    if (st) {
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
    }
    return ok;
  }

  bool Write(const std::string& key) {
    const Value* v = Get(key);
    if (!v) {
      if (remove) sqlite3_bind_text64(remove, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
      return Run(remove, fmt::format("delete '{}'", key));
    }
    if (upsert) {
      sqlite3_bind_text64(upsert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
      sqlite3_bind_text(upsert, 2, ToString(TypeOf(*v)), -1, SQLITE_STATIC);
      switch (TypeOf(*v)) {
        case ValueType::Int: sqlite3_bind_int(upsert, 3, std::get<int>(*v)); break;
        case ValueType::Float: sqlite3_bind_double(upsert, 3, std::get<float>(*v)); break;
        case ValueType::String: {
          const std::string& s = std::get<std::string>(*v);
          sqlite3_bind_text64(upsert, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
          break;
        }
      }
    }
    return Run(upsert, fmt::format("write '{}'", key));
  }

  // Brings the file up to the values in memory: earlier failed writes first, in one transaction, so a
  // full disk that frees up catches up with the next write. Counts and logs a write that fails.
  void Sync() {
    if (!db) {
      unsynced.clear();
      clearAll = false;
      return;
    }
    bool batch = clearAll || unsynced.size() > 1;
    if (batch) sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    bool ok = true;
    if (clearAll) {
      ok = Run(removeAll, "delete all entries");
      if (ok)
        for (const auto& [key, v] : values) unsynced.insert(key);
    }
    for (auto it = unsynced.begin(); ok && it != unsynced.end(); ++it) ok = Write(*it);
    if (batch && ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      ok = false;
      lastWriteError = fmt::format("settings store '{}': could not commit: {}", file, sqlite3_errmsg(db));
    }
    if (batch && !ok) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (ok) {
      clearAll = false;
      unsynced.clear();
      lastWriteError.clear();
    } else {
      ++failedWrites;
      Debug::LogError(lastWriteError);
    }
  }

  void Put(const std::string& key, Value v) {
    values.insert_or_assign(key, std::move(v));
    unreadable.erase(key);
    unsynced.insert(key);
    Sync();
  }
};

Store::Store() : impl_(std::make_unique<Impl>()) {}
Store::~Store() = default;

std::unique_ptr<Store> Store::InMemory() { return std::make_unique<Store>(); }

std::unique_ptr<Store> Store::Open(const std::string& file, std::string& error) {
  auto fail = [&](std::string_view why) {
    error = fmt::format("settings store '{}' could not be opened: {}", file, why);
    return nullptr;
  };
  if (file.empty()) return fail("no file name given");

  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(file).parent_path();
  if (!parent.empty() && !std::filesystem::exists(parent, ec)) {
    std::filesystem::create_directories(parent, ec);
    if (ec) return fail(fmt::format("cannot create folder '{}': {}", parent.string(), ec.message()));
  }

  ConfigureSqlite();
  const bool placed = PlaceFreshFile(file);
  auto store = std::make_unique<Store>();
  Impl& impl = *store->impl_;
  impl.file = file;
  // The file name is never read as a URI, so no query in it can change how the file is opened.
  if (sqlite3_open_v2(file.c_str(), &impl.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    return fail(impl.db ? sqlite3_errmsg(impl.db) : "out of memory");
  sqlite3_extended_result_codes(impl.db, 1);
  // The prefs tool may write while a game holds the file.
  sqlite3_busy_timeout(impl.db, kBusyTimeoutMs);

  auto exec = [&](const char* sql) { return sqlite3_exec(impl.db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
  auto sqliteError = [&] {
    int code = sqlite3_errcode(impl.db);
    if (code == SQLITE_NOTADB) return std::string("the file is not a settings store (not an SQLite database)");
    if (code == SQLITE_CORRUPT) return std::string("the file is damaged (SQLite reports it corrupt)");
    return std::string(sqlite3_errmsg(impl.db));
  };

  // Reading the schema first: a file that is not a database fails here, before anything is written to it.
  // The file placed just now is known to hold the table and to be in the log's mode.
  bool hasTable = placed;
  std::vector<std::string> otherTables;
  if (!placed) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(impl.db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr) !=
        SQLITE_OK)
      return fail(sqliteError());
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      if (ColumnText(st, 0) == kTable) hasTable = true;
      else otherTables.push_back(ColumnText(st, 0));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail(sqliteError());
  }
  if (!hasTable && !otherTables.empty())
    return fail(fmt::format("the database holds other data ({}), not settings", fmt::join(otherTables, ", ")));

  if (hasTable && !placed) {
    // The layout is checked by name, so a table of another shape says so rather than failing on a column.
    std::vector<std::string> columns;
    {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(impl.db, "SELECT name FROM pragma_table_info('prefs')", -1, &st, nullptr) != SQLITE_OK)
        return fail(sqliteError());
      while (sqlite3_step(st) == SQLITE_ROW) columns.push_back(ColumnText(st, 0));
      sqlite3_finalize(st);
    }
    for (const char* needed : {"key", "type", "value"})
      if (std::find(columns.begin(), columns.end(), needed) == columns.end())
        return fail(fmt::format("its table 'prefs' has the columns ({}), not the settings layout (key, type, value)",
                                fmt::join(columns, ", ")));
  }

  bool readOnly = sqlite3_db_readonly(impl.db, "main") == 1;
  if (!readOnly) {
    // In WAL mode a commit is one append to the log, handed to the kernel before the call returns, so a
    // killed process loses nothing. NORMAL leaves the disk sync to checkpoints (Save, auto-checkpoint):
    // FULL would also survive power loss but costs an fsync per write, several times the write itself.
    // NORMAL is set first so that switching a fresh file to WAL does not sync a rollback journal too.
    if (!hasTable) exec(kPageSizeSql);
    if (!exec("PRAGMA synchronous = NORMAL")) return fail(sqliteError());
    std::string mode = placed ? "wal" : "";
    // Two processes switching one empty file at once: the switch needs the file to itself, and SQLite
    // refuses at once rather than wait while both hold it. Asked again once the other has let go, it
    // finds the file in the log's mode already.
    for (int waitedMs = 0; !placed && mode.empty(); waitedMs += kSwitchRetryMs) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(impl.db, "PRAGMA journal_mode = WAL", -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW)
        mode = ColumnText(st, 0);
      sqlite3_finalize(st);
      if (!mode.empty() || (sqlite3_errcode(impl.db) & 0xff) != SQLITE_BUSY || waitedMs >= kBusyTimeoutMs) break;
      sqlite3_sleep(kSwitchRetryMs);
    }
    if (mode != "wal")
      Debug::LogWarning(fmt::format("settings store '{}': write-ahead log unavailable ({}), using a rollback journal",
                                    file, mode.empty() ? sqlite3_errmsg(impl.db) : mode));
    if (!hasTable) {
      // Two processes may open a fresh folder at once: whichever takes the write lock first creates the
      // table, the other finds it there.
      if (!exec("BEGIN IMMEDIATE")) return fail(sqliteError());
      if (!exec(kCreateTableSql) || !exec("COMMIT")) {
        std::string why = sqliteError();
        exec("ROLLBACK");
        return fail(why);
      }
      hasTable = true;
    }
  } else {
    Debug::LogWarning(fmt::format("settings store '{}' is read-only: changes will last for this run only", file));
  }

  if (hasTable) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(impl.db, "SELECT key, type, value FROM prefs", -1, &st, nullptr) != SQLITE_OK)
      return fail(sqliteError());
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::string key = ColumnText(st, 0);
      std::string rowError;
      if (std::optional<Value> v = ReadRow(st, key, rowError)) {
        impl.values.insert_or_assign(std::move(key), std::move(*v));
      } else {
        // One bad row must not lock the player out: the entry reads as its default until it is written.
        Debug::LogWarning(fmt::format("settings store '{}': {}; it reads as the default until it is next written",
                                      file, rowError));
        impl.unreadable.insert_or_assign(std::move(key), std::move(rowError));
      }
    }
    std::string readError = rc == SQLITE_DONE ? std::string() : sqliteError();
    sqlite3_finalize(st);
    if (!readError.empty()) return fail(readError);

    if (!readOnly) {
      if (sqlite3_prepare_v3(impl.db, kUpsertSql, -1, SQLITE_PREPARE_PERSISTENT, &impl.upsert, nullptr) != SQLITE_OK ||
          sqlite3_prepare_v3(impl.db, kDeleteSql, -1, SQLITE_PREPARE_PERSISTENT, &impl.remove, nullptr) != SQLITE_OK ||
          sqlite3_prepare_v3(impl.db, kDeleteAllSql, -1, SQLITE_PREPARE_PERSISTENT, &impl.removeAll, nullptr) !=
              SQLITE_OK)
        return fail(sqliteError());
    }
  }
  return store;
}

bool Store::HasKey(const std::string& key) const { return impl_->Get(key) != nullptr; }

int Store::GetInt(const std::string& key, int def) const {
  const Value* v = impl_->Get(key);
  const int* i = v ? std::get_if<int>(v) : nullptr;
  return i ? *i : def;
}

float Store::GetFloat(const std::string& key, float def) const {
  const Value* v = impl_->Get(key);
  const float* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : def;
}

std::string Store::GetString(const std::string& key, const std::string& def) const {
  const Value* v = impl_->Get(key);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : def;
}

void Store::SetInt(const std::string& key, int value) { impl_->Put(key, Value(std::in_place_index<0>, value)); }
void Store::SetFloat(const std::string& key, float value) { impl_->Put(key, Value(std::in_place_index<1>, value)); }
void Store::SetString(const std::string& key, const std::string& value) {
  impl_->Put(key, Value(std::in_place_index<2>, value));
}

void Store::DeleteKey(const std::string& key) {
  impl_->values.erase(key);
  impl_->unreadable.erase(key);
  impl_->unsynced.insert(key);
  impl_->Sync();
}

void Store::DeleteAll() {
  impl_->values.clear();
  impl_->unreadable.clear();
  impl_->unsynced.clear();
  impl_->clearAll = true;
  impl_->Sync();
}

void Store::Save() {
  if (!impl_->db || sqlite3_db_readonly(impl_->db, "main") == 1) return;
  int rc = sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  // A reader holding the log (the prefs tool) only delays the checkpoint; the data is committed already.
  if (rc != SQLITE_OK && rc != SQLITE_BUSY)
    Debug::LogWarning(fmt::format("settings store '{}': checkpoint failed: {}", impl_->file, sqlite3_errmsg(impl_->db)));
}

std::vector<Store::Entry> Store::Entries() const {
  std::vector<Entry> out;
  out.reserve(impl_->values.size());
  for (const auto& [key, v] : impl_->values) out.push_back(MakeEntry(key, v));
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  return out;
}

std::optional<Store::Entry> Store::Find(const std::string& key) const {
  const Value* v = impl_->Get(key);
  if (!v) return std::nullopt;
  return MakeEntry(key, *v);
}

const std::string& Store::file() const { return impl_->file; }
const std::string& Store::lastWriteError() const { return impl_->lastWriteError; }
int Store::failedWrites() const { return impl_->failedWrites; }

std::vector<std::pair<std::string, std::string>> Store::Unreadable() const {
  return {impl_->unreadable.begin(), impl_->unreadable.end()};
}

}  // namespace eng
