/*
 * Carries out one command on a settings store file and reports it as text or JSON with an exit
 * code. RunPrefsTool checks the arguments, then whether the file exists, and only then opens the
 * store. The list and get commands return from their own branches, while set and delete go on to a
 * shared check for write errors and a final Save. Rows the store could not read travel beside the
 * valid ones, so each command can deal with them. The path helpers at the end only build names and
 * create nothing.
 */
#include "platform/store/PrefsTool.h"

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/store/Store.h"

namespace eng {

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "usage: prefs list | get KEY | set KEY int|float|string VALUE | delete KEY";

std::string ValueText(const Store::Entry& e) {
  switch (e.type) {
    case Store::ValueType::Int: return std::to_string(e.i);
    // The shortest text that reads back as the same float, so 0.1f prints as 0.1.
    case Store::ValueType::Float: return fmt::format("{}", e.f);
    case Store::ValueType::String: return e.s;
  }
  return {};
}

nlohmann::json ToJson(const Store::Entry& e) {
  nlohmann::json value;
  switch (e.type) {
    case Store::ValueType::Int: value = e.i; break;
    // Through the shortest text of the float, so 0.1f shows as 0.1 rather than its double expansion.
    case Store::ValueType::Float:
      // JSON has no NaN or infinity, so those become null; the type field still says float.
      value = std::isfinite(e.f) ? nlohmann::json(std::stod(fmt::format("{}", e.f))) : nlohmann::json(nullptr);
      break;
    case Store::ValueType::String: value = e.s; break;
  }
  return {{"key", e.key}, {"type", ToString(e.type)}, {"value", std::move(value)}};
}

// Stored text need not be valid UTF-8; replace bad bytes rather than fail the whole listing.
void PrintJson(std::ostream& out, const nlohmann::json& j) {
  out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

void PrintEntry(std::ostream& out, const Store::Entry& e, bool json) {
  if (json) PrintJson(out, ToJson(e));
  else out << e.key << ' ' << ToString(e.type) << ' ' << ValueText(e) << '\n';
}

// Whole-text numbers only: "12abc", "" and out-of-range values are refused.
template <class T>
bool ParseNumber(const std::string& text, T& value) {
  const char* end = text.data() + text.size();
  // from_chars skips no spaces and takes no plus sign, so " 5" and "+5" are refused while "-5"
  // passes. For floats it also accepts "nan" and "inf".
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && ptr == end;
}

// Returns the exit code, so that a caller can report the problem and leave in one statement.
int Usage(std::ostream& err, std::string_view problem) {
  err << "prefs: " << problem << '\n' << kUsageText << '\n';
  return kUsage;
}

int NotFound(std::ostream& err, const std::string& key, const std::string& storeFile) {
  err << "prefs: no entry '" << key << "' in " << storeFile << '\n';
  return kFailed;
}

}  // namespace

int RunPrefsTool(const std::string& storeFile, const std::vector<std::string>& args, bool json, std::ostream& out,
                 std::ostream& err) {
  if (args.empty()) return Usage(err, "missing command");
  const std::string& command = args[0];
  // Counts the command word itself, and 0 marks an unknown command. The message below takes that
  // word off again: set expects 4 entries and is said to take 3 arguments.
  size_t expected = command == "list" ? 1 : command == "get" || command == "delete" ? 2 : command == "set" ? 4 : 0;
  if (expected == 0) return Usage(err, fmt::format("unknown command '{}'", command));
  if (args.size() != expected)
    return Usage(err, fmt::format("'{}' takes {} argument{}", command, expected - 1, expected == 2 ? "" : "s"));

  // Check the whole command before the store is touched.
  Store::Entry entry;
  if (command == "set") {
    entry.key = args[1];
    std::optional<Store::ValueType> type = ParseValueType(args[2]);
    if (!type) return Usage(err, fmt::format("unknown type '{}' (int, float or string)", args[2]));
    entry.type = *type;
    const std::string& text = args[3];
    if (entry.type == Store::ValueType::Int && !ParseNumber(text, entry.i))
      return Usage(err, fmt::format("'{}' is not a 32-bit integer", text));
    if (entry.type == Store::ValueType::Float && !ParseNumber(text, entry.f))
      return Usage(err, fmt::format("'{}' is not a 32-bit float", text));
    if (entry.type == Store::ValueType::String) entry.s = text;
  }

  // Reading commands never create a store that is not there.
  std::error_code ec;
  // An error while looking also reads as not there; set then goes on to Open, which reports what
  // is wrong.
  bool exists = std::filesystem::exists(storeFile, ec);
  if (!exists && command != "set") {
    // A missing file lists as an empty store and succeeds, while get and delete fail because their
    // key cannot be found.
    if (command == "list") {
      if (json) PrintJson(out, nlohmann::json::array());
      return kOk;
    }
    return NotFound(err, args[1], storeFile);
  }

  std::string error;
  // Open creates a missing folder and file, which is why only set may get this far without one.
  std::unique_ptr<Store> store = Store::Open(storeFile, error);
  if (!store) {
    err << "prefs: " << error << '\n';
    return kFailed;
  }

  // Rows the game cannot read are listed too, so that they can be found, deleted or overwritten.
  const auto unreadable = store->Unreadable();
  // The pointer leads into the unreadable list above and is valid as long as that list; null means
  // the key has no bad row.
  auto unreadableReason = [&](const std::string& key) -> const std::string* {
    for (const auto& [k, why] : unreadable)
      if (k == key) return &why;
    return nullptr;
  };

  if (command == "list") {
    std::vector<Store::Entry> entries = store->Entries();
    nlohmann::json list = nlohmann::json::array();
    // Both lists are sorted by key, so one pass merges them: valid a and c with unreadable b and d
    // come out as a, b, c, d. Changing the order of either would break this.
    auto bad = unreadable.begin();
    auto printBad = [&](const std::pair<std::string, std::string>& row) {
      if (json) list.push_back({{"key", row.first}, {"invalid", row.second}});
      else out << row.first << " invalid " << row.second << '\n';
    };
    for (const Store::Entry& e : entries) {
      for (; bad != unreadable.end() && bad->first < e.key; ++bad) printBad(*bad);
      if (json) list.push_back(ToJson(e));
      else PrintEntry(out, e, false);
    }
    // What remains sorts after the last valid entry, or is everything when there are no valid
    // entries.
    for (; bad != unreadable.end(); ++bad) printBad(*bad);
    if (json) PrintJson(out, list);
    return kOk;
  }

  if (command == "get") {
    std::optional<Store::Entry> found = store->Find(args[1]);
    if (!found) {
      // Find knows only valid values, so a key with a bad row has to be looked up separately to
      // explain why it cannot be shown.
      if (const std::string* why = unreadableReason(args[1])) {
        err << "prefs: " << *why << " (set or delete it to repair it)\n";
        return kFailed;
      }
      return NotFound(err, args[1], storeFile);
    }
    // The value alone, for scripts; --json keeps the typed entry.
    if (json) PrintEntry(out, *found, true);
    else out << ValueText(*found) << '\n';
    return kOk;
  }

  if (command == "delete") {
    // HasKey is false for an unreadable row, so without the second test such a row could not be
    // deleted.
    if (!store->HasKey(args[1]) && !unreadableReason(args[1])) return NotFound(err, args[1], storeFile);
    store->DeleteKey(args[1]);
  } else {
    // Only set arrives here, with the entry already parsed by the checks at the top.
    switch (entry.type) {
      case Store::ValueType::Int: store->SetInt(entry.key, entry.i); break;
      case Store::ValueType::Float: store->SetFloat(entry.key, entry.f); break;
      case Store::ValueType::String: store->SetString(entry.key, entry.s); break;
    }
  }
  // The setters and DeleteKey return nothing, so this text is the only sign that a write failed,
  // for example on a read-only file. The change would then exist only in this process's memory and
  // end with it.
  if (!store->lastWriteError().empty()) {
    err << "prefs: " << store->lastWriteError() << '\n';
    return kFailed;
  }
  // The change is committed by now; Save moves it from the write-ahead log into the main file.
  store->Save();
  // Shows the value as parsed, not as typed: 0.10 given as a float comes back as 0.1. A plain
  // delete prints nothing.
  if (command == "set") PrintEntry(out, entry, json);
  else if (json) PrintJson(out, {{"key", args[1]}, {"deleted", true}});
  return kOk;
}

std::string DefaultDataDir() {
  // Relative values are to be ignored, as the XDG base-directory rules say.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // "/data" gives "/data/lifesim"; an unset, empty or relative value falls through to the home
  // folder.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/lifesim";
  const char* home = std::getenv("HOME");
  std::string base = home && home[0] ? home : "";
  if (base.empty()) {
    // Covers a process started without HOME; getpwuid gives null when the user has no entry.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) base = pw->pw_dir;
  }
  // As a last resort the path is relative to the working folder.
  if (base.empty()) base = ".";
  return base + "/.local/share/lifesim";
}

// Only joins the names; Store::Open makes the folder if needed.
std::string StoreFileIn(const std::string& dataDir) { return dataDir + "/prefs.sqlite"; }

}  // namespace eng
