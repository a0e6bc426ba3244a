#pragma once
// The advertising object of scene 0 as the manager's tests need it: AdsManager with the scripted network
// adapters, tracking, popups, analytics and the five in-house slots under it.
#include <string>

#include "ads/AdsManager.h"
#include "platform/device/Device.h"
#include "platform/sdk/firebase/RemoteConfig.h"
#include "platform/sdk/popup/NativePopups.h"
#include "tests/support/GameWorld.h"
#include "tests/support/ScriptedAdapters.h"

class AdsWorld : public testing_support::GameWorld {
 public:
  struct Options {
    bool adapters = true;
    int deviceMemory = 4096;  // MB
    Ram memory = Ram::RAM_1024;
    std::string remoteTemplate = {};  // a template text in place of the maker's
    double fetchLatency = 0;     // real seconds before the fetch completes
    bool offline = false;        // the device has no network; the template is fetched over HTTP
  };
  AdsWorld() : AdsWorld(Options{}) {}
  explicit AdsWorld(Options options);
  ~AdsWorld();

  // Runs the start-up sequence to its end (12 s of game time) and the remote fall-backs.
  void StartUp();
  // The newest request of that kind.
  const AdRequest& Last(AdRequestKind kind) const;
  size_t Logged(const std::string& text) { return log().Count(text); }
  std::vector<sdk::popup::PendingPopup> Popups() { return sdk::popup::NativePopups::Get().pending(); }
  void DismissPopups() {
    for (const auto& p : Popups()) sdk::popup::NativePopups::Get().Answer(p.id, 0);
  }
  std::vector<std::string>& calls() { return testing_support::Calls().calls; }
  int Count(const std::string& call) { return testing_support::Calls().Count(call); }
  // The calls made since the last Mark().
  std::vector<std::string> Since();
  void Mark() { mark_ = calls().size(); }

  AdsManager* ads = nullptr;
  testing_support::ScriptedGoogle* admob = nullptr;
  testing_support::ScriptedMax* max = nullptr;
  testing_support::ScriptedLevelPlay* levelPlay = nullptr;

 private:
  std::string templateFile_;
  size_t mark_ = 0;
};
