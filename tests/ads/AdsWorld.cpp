/*
 * Builds a small running engine that holds the ads manager and, unless told otherwise, scripted
 * network adapters and in-house slots. The constructor fixes the device and the source of the
 * remote settings first, and creates the objects afterwards, so both are in place before anything
 * wakes. A test then calls StartUp and reads the outcome from the manager's request list through
 * Last, or from the adapters' shared call list through Mark and Since.
 */
#include "AdsWorld.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>


#include "ads/core/NativeAdsManager.h"
#include "app/GameApp.h"
#include "platform/net/Http.h"
#include "platform/types/PlatformTypes.h"
#include "ads/StoreConfig.h"
#include "services/LabAnalytics.h"
#include "services/PopupView.h"

namespace fs = std::filesystem;

AdsWorld::AdsWorld(Options options) {
  app::RegisterAllTypes();
  eng::DeviceProfile profile;
  profile.systemMemorySize = options.deviceMemory;
  eng::Device::Of(engine).ApplyProfile(profile);
  auto& remote = sdk::firebase::RemoteConfig::Get();
  if (!options.remoteTemplate.empty()) {
    // The process id and this counter keep file names apart, between worlds in one test program
    // and between programs running at once.
    static std::atomic<int> counter{0};
    templateFile_ = (fs::temp_directory_path() /
                     ("ads_remote_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".json"))
                        .string();
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // path is handed over.
    std::ofstream(templateFile_) << options.remoteTemplate;
    remote.SetTemplateSource(templateFile_);
  }
  remote.SetFetchLatency(options.fetchLatency);
  if (options.offline) {
    eng::Device::Of(engine).SetInternetReachability(eng::NetworkReachability::NotReachable);
    eng::Engine* e = &engine;
    // Reads the device each time it is asked, so a test that restores the network later needs no
    // new callback.
    engine.EnsureService<eng::HttpClient>().SetReachability([e] {
      return eng::Device::Of(*e).internetReachability() != eng::NetworkReachability::NotReachable;
    });
    // Comes after the template file is set, so offline wins when both options are given.
    remote.SetTemplateSource("http://maker.test/config/remote_config.json");
  }

  eng::GameObject* root = Create("AdsManager");
  {
    // Everything exists before anything wakes, as in a scene load.
    eng::Engine::AwakeBatch batch(engine);
    ads = root->AddComponent<AdsManager>();
    ads->Memory = options.memory;
    auto store = std::make_shared<StoreConfig>();
    store->PackageName = "com.orvel.pregnant.mother";
    ads->storeConfig = store;
    // Without adapters, admob, max and levelPlay stay null.
    if (options.adapters) {
      admob = Create("GoogleAdsManager", &root->transform())->AddComponent<testing_support::ScriptedGoogle>();
      max = Create("MaxAdsManager", &root->transform())->AddComponent<testing_support::ScriptedMax>();
      levelPlay = Create("LevelPlayAdsManager", &root->transform())->AddComponent<testing_support::ScriptedLevelPlay>();
      Create("AppTracking", &root->transform())->AddComponent<testing_support::ScriptedTracking>();
      eng::GameObject* inHouse = Create("InHouse", &root->transform());
      auto* holder = inHouse->AddComponent<testing_support::ScriptedInHouse>();
      auto slot = [&](const char* name) {
        return eng::Ref<ads::InHouseSlot>(
            Create(name, &inHouse->transform())->AddComponent<testing_support::ScriptedSlot>());
      };
      holder->AppOpen = slot("AppOpen");
      holder->NativeInHouse = slot("NativeInHouse");
      holder->BannerInHouse = slot("BannerInHouse");
      holder->LargeBannerInHouse = slot("LargeBannerInHouse");
      holder->InHouseAd = slot("InHouseAd");
    }
    Create("NativeAdsManager", &root->transform())->AddComponent<NativeAdsManager>();
    Create("PopupView", &root->transform())->AddComponent<PopupView>();
    Create("LabAnalytics", &root->transform())->AddComponent<LabAnalytics>();
  }
}

AdsWorld::~AdsWorld() {
  if (!templateFile_.empty()) fs::remove(templateFile_);
}

// About 244 steps, ending just past the twelfth second.
void AdsWorld::StartUp() { engine.RunFor(12.2, 0.05); }

const AdRequest& AdsWorld::Last(AdRequestKind kind) const {
  // Static, so the reference stays valid when no request of that kind exists.
  static const AdRequest none;
  const auto& all = ads->requests();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (it->kind == kind) return *it;
  return none;
}

std::vector<std::string> AdsWorld::Since() {
  auto& all = calls();
  // If the list was cleared after Mark, the clamp gives an empty result: mark 5 with 3 calls
  // starts at the end.
  return std::vector<std::string>(all.begin() + static_cast<long>(std::min(mark_, all.size())), all.end());
}
