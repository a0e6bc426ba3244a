#pragma once
// Fixture for the cross-promotion tests: an engine with a fresh data folder (inside a sandbox folder, so a
// test can tell that nothing was written beside it), a loopback server serving the sample catalogues and
// pictures of assets/web/crosspromo, a stand-in advertising manager, and slots built from scene text.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/core/AdsHost.h"
#include "crosspromo/InHouseManager.h"
#include "platform/engine/Component.h"
#include "platform/net/testserver/TestServer.h"
#include "tests/support/GameWorld.h"

namespace crosspromo_test {

// What the slots and views ask of the advertising manager, recorded.
class HostStandIn : public ads::AdsHost {
 public:
  void Init() override {}
  bool HaveMemory() const override { return true; }
  void LoadAd() override {}
  void ShowBanner() override { ++showBanner; }
  void ShowAppOpenAd() override {}
  bool NoAdsPurchased() const override { return false; }
  bool NoCPPurchased() const override { return removeCP; }
  void HideNetworkBanners() override { ++hideNetworkBanners; }
  bool removeCP = false;
  int showBanner = 0;
  int hideNetworkBanners = 0;
};

// Counts how often the window it sits on appears.
class AppearCounter : public eng::Component {
 public:
  void OnEnable() override { ++appeared; }
  int appeared = 0;
};

struct SlotOptions {
  std::string kind = "Banner";       // InHouse
  std::string imageType = "Icon";    // InHouseImageType
  std::string url = {};              // DescriptorUrl (default: the server's icon catalogue)
  bool showAdOnStart = true;
  bool useOldFile = false;
  bool debugging = true;
  float refreshTime = 5;
  std::string windowComponents = {}; // extra components of the window, JSON objects with a leading comma
  std::string windowChildren = {};   // extra children of the window, JSON objects with a leading comma
  std::string slotComponents = {};   // extra components of the slot object
  bool listTile = false;             // the slot is a tile in a scroll view's content, third of three
};

class SlotWorld {
 public:
  SlotWorld();
  ~SlotWorld();

  eng::TestServer server;  // outlives the engine
  testing_support::GameWorld world;
  HostStandIn* host = nullptr;
  std::string sandbox;  // the data folder's parent
  std::string data;     // the data folder

  std::string IconCatalogueUrl() const { return server.Url("/crosspromo/catalogue_icon.json"); }
  std::string RenderCatalogueUrl() const { return server.Url("/crosspromo/catalogue_render.json"); }
  // Loads a scene with one slot at "Canvas<n>/Slot" (or "Canvas<n>/List/Viewport/Content/Tile" for a list
  // tile), n counting from 1 for each slot added.
  InHouseManager* AddSlot(const SlotOptions& options);
  InHouseManager* Slot(const std::string& path);
  eng::GameObject* Find(const std::string& path);
  // Steps frames of 1/30 s; with `settleHttp` each frame first waits for loopback answers in flight, so
  // they arrive within one frame of virtual time.
  bool RunUntil(const std::function<bool()>& pred, double seconds, bool settleHttp = true);
  void Run(double seconds);
  void SettleHttp();
  // Runs until the slot has its catalogue and pictures (or `seconds` pass).
  bool Loaded(InHouseManager* slot, double seconds = 10);
  // Every file under the sandbox, relative to it, sorted.
  std::vector<std::string> SandboxFiles() const;
  static std::string ReadAsset(const std::string& path);

 private:
  int slots_ = 0;
};

}  // namespace crosspromo_test
