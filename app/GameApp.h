#pragma once
// Boots one game session: the settings store of a data folder, the device profile, every registered
// type, the scene build list, then scene 0. Front ends (autoplay, scripts, later the browser view and the
// fleet simulator) drive it only through the world side.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/io/SceneFile.h"
#include "platform/web/WebHost.h"

namespace app {

struct Options {
  std::string dataDir;     // empty: the per-user default
  std::string assetsDir;   // empty: found from the executable or working directory
  std::string deviceFile;  // empty: the default phone profile
  std::string remoteFile;  // empty: the web host's remote-settings template; else this template instead
  std::string networksFile;  // empty: assets/ads/networks.json (the built-in profile when absent)
  uint64_t seed = 1;
  // How the session reaches the maker's web host: over loopback HTTP, or handed over in process (fleets).
  eng::WebHost::Wire webWire = eng::WebHost::Wire::Loopback;
};

// Registers every component, struct and asset type of the platform and the game (once per process).
void RegisterAllTypes();

class GameApp {
 public:
  explicit GameApp(Options options);
  ~GameApp();

  // Opens the store and loads configuration; false with a message naming the bad file.
  bool Boot(std::string& error);
  // Checks every scene file and every product catalogue a scene names; returns the problems found.
  std::vector<std::string> Validate();
  // Loads scene 0 (the splash) as application start does; false, with the load error, when it did not load.
  bool StartScene0(std::string* error = nullptr);

  eng::Engine& engine() { return *engine_; }
  io::SceneLibrary& scenes() { return library_; }
  const Options& options() const { return options_; }
  static std::string FindAssetsDir(const std::string& argv0);
  // Where the web host serves the remote-settings template.
  static constexpr const char* kRemoteTemplatePath = "/config/remote_config.json";

 private:
  // The maker's servers over assets/web/, the network gate of the device, the remote template.
  bool StartWebHost(std::string& error);
  // The simulated advertising networks: the session's seed and the behaviour profile file.
  bool LoadNetworkProfile(std::string& error);
  Options options_;
  std::unique_ptr<eng::Engine> engine_;
  io::SceneLibrary library_;
};

}  // namespace app
