#include "tests/crosspromo/SlotWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unistd.h>

#include "app/GameApp.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/files/DataFolder.h"
#include "platform/net/Http.h"
#include "platform/types/PlatformTypes.h"
#include "platform/io/Registry.h"

namespace crosspromo_test {

namespace fs = std::filesystem;

namespace {
// The type registry is shared by the whole process while each test builds its own world, so
// registration happens once. AppearCounter has to be in it because the scene text of every slot
// window names that type.
void RegisterOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    app::RegisterAllTypes();
    io::Registry::Global().Component<AppearCounter>("AppearCounter");
  });
}
// Together with the process id this gives each world its own folder, even when several test
// processes run at once.
std::atomic<int> sandboxes{0};
}  // namespace

std::string SlotWorld::ReadAsset(const std::string& path) {
  std::ifstream in(testing_support::GameWorld::RepoRoot() + "/assets/" + path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

SlotWorld::SlotWorld() {
  RegisterOnce();
  sandbox = (fs::temp_directory_path() / ("crosspromo_" + std::to_string(getpid()) + "_" +
                                          std::to_string(sandboxes++))).string();
  // An earlier process may have had the same id and left its folder behind.
  fs::remove_all(sandbox);
  data = sandbox + "/data";
  fs::create_directories(data);
  world.engine.InstallService<eng::DataFolder>(std::make_shared<eng::DataFolder>(data));
  const std::string web = testing_support::GameWorld::RepoRoot() + "/assets/web";
  for (const char* name : {"catalogue_icon.json", "catalogue_render.json"})
    server.ServeFile(std::string("/crosspromo/") + name, web + "/crosspromo/" + name, "application/json");
  for (const auto& entry : fs::directory_iterator(web + "/crosspromo/pictures"))
    server.ServeFile("/crosspromo/pictures/" + entry.path().filename().string(), entry.path().string(), "image/png");
  host = world.Create("Ads")->AddComponent<HostStandIn>();
}

SlotWorld::~SlotWorld() {
  // The error_code overload reports failure without throwing, which matters in a destructor.
  std::error_code ec;
  fs::remove_all(sandbox, ec);
}

// The options are pasted into the JSON unescaped, so a quote or backslash in one would break the
// scene. The extra components and children each start with a comma because they follow an existing
// list element.
InHouseManager* SlotWorld::AddSlot(const SlotOptions& o) {
  // The default is the icon catalogue whatever the image type, so a "Render" slot has to pass its
  // own address.
  const std::string url = o.url.empty() ? IconCatalogueUrl() : o.url;
  const std::string slot = R"({"type": "InHouseManager", "inHouse": ")" + o.kind + R"(", "ImageType": ")" +
                           o.imageType + R"(", "DescriptorUrl": ")" + url + R"(", "ShowAdOnStart": )" +
                           (o.showAdOnStart ? "true" : "false") + R"(, "UseOldFile": )" +
                           (o.useOldFile ? "true" : "false") + R"(, "Debugging": )" +
                           (o.debugging ? "true" : "false") + R"(, "RefreshTime": )" +
                           std::to_string(o.refreshTime) + R"(,
      "PromoWindow": "./Window", "PromoImage": "./Window/Picture", "PlayBtn": "./Window/Play",
      "OkBtn": "./Window/Ok", "AppName": "./Window/Name", "AppDescription": "./Window/Description"})";
  // The window starts inactive, so AppearCounter starts at zero and counts the times something
  // switches the window on.
  const std::string window = R"({"name": "Window", "active": false,
      "components": [{"type": "RectTransform"}, {"type": "AppearCounter"})" + o.windowComponents + R"(],
      "children": [
        {"name": "Picture", "components": [{"type": "Image"}]},
        {"name": "Play", "components": [{"type": "Button"}]},
        {"name": "Ok", "components": [{"type": "Button"}]},
        {"name": "Name", "components": [{"type": "Text"}]},
        {"name": "Description", "components": [{"type": "Text"}]})" + o.windowChildren + "]}";
  const std::string slotObject = std::string(R"({"name": ")") + (o.listTile ? "Tile" : "Slot") +
                                 R"(", "components": [)" + slot + o.slotComponents + R"(], "children": [)" +
                                 window + "]}";
  std::string canvasChildren;
  // The tile stands between Row1 and Row3, at sibling index 2, and three rows remain once it is
  // gone.
  if (o.listTile)
    canvasChildren = R"({"name": "List", "components": [{"type": "ScrollRect", "content": "./Viewport/Content"}],
        "children": [{"name": "Viewport", "children": [{"name": "Content", "children": [
          {"name": "Row0"}, {"name": "Row1"}, )" + slotObject + R"(, {"name": "Row3"}]}]}]})";
  else
    canvasChildren = slotObject;
  const std::string canvas = "Canvas" + std::to_string(++slots_);
  const std::string scene =
      R"({"objects": [{"name": ")" + canvas + R"(", "components": [{"type": "Canvas"}], "children": [)" + canvasChildren + "]}]}";
  auto errors = world.LoadSceneText(scene);
  // Load errors fail the test without stopping it. The slot returned below can still be null, for
  // instance when a tile removes itself, so callers that need it must check.
  for (const auto& e : errors) ADD_FAILURE() << e;
  return Slot(canvas + (o.listTile ? "/List/Viewport/Content/Tile" : "/Slot"));
}

eng::GameObject* SlotWorld::Find(const std::string& path) { return world.engine.FindByPath(path); }

InHouseManager* SlotWorld::Slot(const std::string& path) {
  eng::GameObject* go = Find(path);
  return go ? go->GetComponent<InHouseManager>() : nullptr;
}

void SlotWorld::SettleHttp() {
  // Loopback answers take no virtual time: wait (a bounded real time) for those in flight.
  eng::HttpClient& http = world.engine.EnsureService<eng::HttpClient>();
  // The limit is in real time because engine time stands still here. After five seconds it gives
  // up without an error and the caller's own expectations decide.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (http.inFlight() > 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

bool SlotWorld::RunUntil(const std::function<bool()>& pred, double seconds, bool settleHttp) {
  const double dt = 1.0 / 30.0;
  // The length is rounded up to whole frames: 0.05 s runs at t = 0 and t = 0.033, so two frames or
  // about 0.067 s pass.
  for (double t = 0; t < seconds; t += dt) {
    if (pred()) return true;
    if (settleHttp) SettleHttp();
    world.engine.Step(static_cast<float>(dt));
  }
  // The last frame may have made the condition true, so it is tested once more. With zero seconds
  // this is the only test and no frame runs.
  return pred();
}

void SlotWorld::Run(double seconds) { RunUntil([] { return false; }, seconds); }

// The slot must not be null. False means it was still loading when the time ran out.
bool SlotWorld::Loaded(InHouseManager* slot, double seconds) {
  return RunUntil([&] { return !slot->loading(); }, seconds);
}

std::vector<std::string> SlotWorld::SandboxFiles() const {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(sandbox))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), sandbox).string());
  // Directory iteration has no fixed order; sorting lets tests compare the list directly.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace crosspromo_test
