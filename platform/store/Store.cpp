#include "platform/store/Store.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>
#include <variant>

#include <fmt/format.h>

#include "platform/engine/Log.h"

namespace eng {

namespace {

// Index order matches ValueType.
using Value = std::variant<int, float, std::string>;

constexpr const char* kTable = "prefs";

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
  std::map<std::string, Value, std::less<>> values;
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

  // Steps a bound write statement once; records and logs the reason when it does not complete.
  void Run(sqlite3_stmt* st, std::string_view what) {
    if (!db) return;
    int rc = st ? sqlite3_step(st) : SQLITE_READONLY;
    if (rc == SQLITE_DONE) {
      lastWriteError.clear();
    } else {
      lastWriteError = fmt::format("settings store '{}': could not {}: {}", file, what,
                                   st ? sqlite3_errmsg(db) : "the file is read-only");
      Debug::LogError(lastWriteError);
    }
    if (st) {
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
    }
  }

  void Put(const std::string& key, Value v) {
    auto& slot = values[key];
    slot = std::move(v);
    if (!db) return;
    if (upsert) {
      sqlite3_bind_text64(upsert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
      sqlite3_bind_text(upsert, 2, ToString(TypeOf(slot)), -1, SQLITE_STATIC);
      switch (TypeOf(slot)) {
        case ValueType::Int: sqlite3_bind_int(upsert, 3, std::get<int>(slot)); break;
        case ValueType::Float: sqlite3_bind_double(upsert, 3, std::get<float>(slot)); break;
        case ValueType::String: {
          const std::string& s = std::get<std::string>(slot);
          sqlite3_bind_text64(upsert, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
          break;
        }
      }
    }
    Run(upsert, fmt::format("write '{}'", key));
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

  auto store = std::make_unique<Store>();
  Impl& impl = *store->impl_;
  impl.file = file;
  // The file name is never read as a URI, so no query in it can change how the file is opened.
  if (sqlite3_open_v2(file.c_str(), &impl.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    return fail(impl.db ? sqlite3_errmsg(impl.db) : "out of memory");
  sqlite3_extended_result_codes(impl.db, 1);
  // The prefs tool may write while a game holds the file.
  sqlite3_busy_timeout(impl.db, 2000);

  auto exec = [&](const char* sql) { return sqlite3_exec(impl.db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };

  // Reading the schema first: a file that is not a database fails here, before anything is written to it.
  bool hasTable = false;
  bool hasOtherTables = false;
  {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(impl.db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr) !=
        SQLITE_OK)
      return fail(sqlite3_errmsg(impl.db));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      if (ColumnText(st, 0) == kTable) hasTable = true;
      else hasOtherTables = true;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail(sqlite3_errmsg(impl.db));
  }
  if (!hasTable && hasOtherTables) return fail("the database holds other data, not settings");

  bool readOnly = sqlite3_db_readonly(impl.db, "main") == 1;
  if (!readOnly) {
    // In WAL mode a commit is one append to the log, handed to the kernel before the call returns, so a
    // killed process loses nothing. NORMAL leaves the disk sync to checkpoints (Save, auto-checkpoint):
    // FULL would also survive power loss but costs an fsync per write, several times the write itself.
    sqlite3_stmt* st = nullptr;
    std::string mode;
    if (sqlite3_prepare_v2(impl.db, "PRAGMA journal_mode = WAL", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      mode = ColumnText(st, 0);
    sqlite3_finalize(st);
    if (mode != "wal")
      Debug::LogWarning(fmt::format("settings store '{}': write-ahead log unavailable ({}), using a rollback journal",
                                    file, mode.empty() ? sqlite3_errmsg(impl.db) : mode));
    if (!exec("PRAGMA synchronous = NORMAL")) return fail(sqlite3_errmsg(impl.db));
    if (!hasTable) {
      if (!exec("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)"))
        return fail(sqlite3_errmsg(impl.db));
      hasTable = true;
    }
  } else {
    Debug::LogWarning(fmt::format("settings store '{}' is read-only: changes will last for this run only", file));
  }

  if (hasTable) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(impl.db, "SELECT key, type, value FROM prefs", -1, &st, nullptr) != SQLITE_OK)
      return fail(fmt::format("not a settings table: {}", sqlite3_errmsg(impl.db)));
    int rc;
    std::string rowError;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::string key = ColumnText(st, 0);
      std::optional<Value> v = ReadRow(st, key, rowError);
      if (!v) break;
      impl.values.insert_or_assign(std::move(key), std::move(*v));
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) rowError = sqlite3_errmsg(impl.db);
    sqlite3_finalize(st);
    if (!rowError.empty()) return fail(rowError);

    if (!readOnly) {
      if (sqlite3_prepare_v3(impl.db, kUpsertSql, -1, SQLITE_PREPARE_PERSISTENT, &impl.upsert, nullptr) != SQLITE_OK ||
          sqlite3_prepare_v3(impl.db, kDeleteSql, -1, SQLITE_PREPARE_PERSISTENT, &impl.remove, nullptr) != SQLITE_OK ||
          sqlite3_prepare_v3(impl.db, kDeleteAllSql, -1, SQLITE_PREPARE_PERSISTENT, &impl.removeAll, nullptr) !=
              SQLITE_OK)
        return fail(sqlite3_errmsg(impl.db));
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
  if (impl_->remove) sqlite3_bind_text64(impl_->remove, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  impl_->Run(impl_->remove, fmt::format("delete '{}'", key));
}

void Store::DeleteAll() {
  impl_->values.clear();
  impl_->Run(impl_->removeAll, "delete all entries");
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
  return out;
}

std::optional<Store::Entry> Store::Find(const std::string& key) const {
  const Value* v = impl_->Get(key);
  if (!v) return std::nullopt;
  return MakeEntry(key, *v);
}

const std::string& Store::file() const { return impl_->file; }
const std::string& Store::lastWriteError() const { return impl_->lastWriteError; }

}  // namespace eng
