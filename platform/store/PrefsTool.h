#pragma once
// The save inspector behind `game prefs`: list, read, write and delete entries of a settings store file.
#include <iosfwd>
#include <string>
#include <vector>

namespace eng {

// args: "list" | "get KEY" | "set KEY int|float|string VALUE" | "delete KEY".
// "list" prints a table of "key type value" lines, "get" the value alone (as configuration tools do);
// `json` switches the output to JSON (list: an array of {key,type,value}; get and set: one such object).
// Returns 0 on success, 1 when the key is missing or the store fails, 2 on a usage error. Messages go to
// `err`; nothing is written unless the whole command is valid.
int RunPrefsTool(const std::string& storeFile, const std::vector<std::string>& args, bool json, std::ostream& out,
                 std::ostream& err);

// $XDG_DATA_HOME/lifesim, else ~/.local/share/lifesim.
std::string DefaultDataDir();
// The settings store file inside a data folder.
std::string StoreFileIn(const std::string& dataDir);

}  // namespace eng
