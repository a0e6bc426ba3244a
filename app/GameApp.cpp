#include "app/GameApp.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <mutex>

#include "ads/RegisterAds.h"
#include "crosspromo/InHouseManager.h"
#include "ads/networks/RegisterNetworks.h"
#include "services/consent/Consent.h"
#include "level/LevelTypes.h"
#include "menu/MenuTypes.h"
#include "platform/device/Device.h"
#include "platform/engine/Random.h"
#include "platform/files/DataFolder.h"
#include "platform/io/DocumentCache.h"
#include "platform/io/File.h"
#include "platform/net/Http.h"
#include "platform/sdk/adsim/AdSim.h"
#include "platform/web/WebHost.h"
#include "platform/sdk/firebase/RemoteConfig.h"
#include "platform/sdk/iap/Purchasing.h"
#include "platform/store/PrefsTool.h"
#include "platform/store/Store.h"
#include "platform/types/PlatformTypes.h"
#include "services/RegisterServices.h"
#include "state/RegisterState.h"

namespace app {

void RegisterAllTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    io::Registry& r = io::Registry::Global();
    eng::RegisterPlatformTypes(r);
    RegisterStateTypes(r);
    RegisterServicesTypes(r);
    RegisterAdsTypes(r);
    RegisterCrossPromoTypes(r);
    RegisterNetworkTypes(r);
    RegisterConsentTypes(r);
    RegisterMenuTypes(r);
    RegisterLevelTypes(r);
  });
}

GameApp::GameApp(Options options) : options_(std::move(options)), engine_(std::make_unique<eng::Engine>()) {}

GameApp::~GameApp() {
  // Components may reach services while they are torn down, so the engine goes first.
  engine_.reset();
}

namespace {

// The executable's own tree first: an installed prefix keeps them in share/lifesim/ beside bin/, a build
// tree lies inside the source tree; the working directory only when neither has them. Empty when none has.
std::string SearchAssetsDir(const std::string& argv0, const std::filesystem::path& cwd) {
  namespace fs = std::filesystem;
  std::vector<fs::path> starts;
  std::error_code ec;
  fs::path exe = fs::canonical("/proc/self/exe", ec);
  if (!ec) starts.push_back(exe.parent_path());
  else if (!argv0.empty()) starts.push_back(fs::absolute(argv0, ec).parent_path());
  starts.push_back(cwd);
  for (const fs::path& start : starts)
    for (fs::path p = start; !p.empty(); p = p.parent_path()) {
      for (fs::path assets : {p / "share" / "lifesim" / "assets", p / "assets"})
        if (fs::exists(assets / "scenes" / "build.json", ec)) return assets.string();
      if (p == p.root_path()) break;
    }
  return {};
}

}  // namespace

std::string GameApp::FindAssetsDir(const std::string& argv0) {
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  // The answer depends only on where the executable and the working directory are: a process that boots
  // many sessions searches once. A miss is not kept, so assets that appear later are found then.
  static std::mutex mutex;
  static std::map<std::pair<std::string, std::string>, std::string> found;
  std::pair<std::string, std::string> key{argv0, cwd.string()};
  {
    std::lock_guard lock(mutex);
    if (auto it = found.find(key); it != found.end()) return it->second;
  }
  std::string dir = SearchAssetsDir(argv0, cwd);
  if (dir.empty()) return "assets";
  std::lock_guard lock(mutex);
  found.emplace(std::move(key), dir);
  return dir;
}

bool GameApp::Boot(std::string& error) {
  RegisterAllTypes();
  eng::Engine::Scope scope(*engine_);
  if (options_.dataDir.empty()) options_.dataDir = eng::DefaultDataDir();
  std::error_code ec;
  std::filesystem::create_directories(options_.dataDir, ec);
  if (ec) {
    error = "cannot create the data folder " + options_.dataDir + ": " + ec.message();
    return false;
  }
  auto store = eng::Store::Open(eng::StoreFileIn(options_.dataDir), error);
  if (!store) return false;
  engine_->InstallService<eng::Store>(std::shared_ptr<eng::Store>(std::move(store)));
  engine_->InstallService<eng::DataFolder>(std::make_shared<eng::DataFolder>(options_.dataDir));
  engine_->InstallService<eng::RandomSource>(std::make_shared<eng::RandomSource>(options_.seed));

  if (options_.assetsDir.empty()) options_.assetsDir = FindAssetsDir("");
  library_.SetAssets(std::make_shared<io::AssetDb>(options_.assetsDir));
  // Scene, prefab and asset documents are parsed once per process, whichever session reads them first.
  library_.assets()->ShareDocuments(io::DocumentCache::Process());
  if (!library_.LoadBuildList(options_.assetsDir + "/scenes/build.json", error)) return false;
  std::string device = options_.deviceFile.empty() ? options_.assetsDir + "/devices/phone-6gb.json" : options_.deviceFile;
  if (std::filesystem::exists(device) || !options_.deviceFile.empty()) {
    if (!eng::Device::Of(*engine_).LoadProfile(device, &error)) {
      error = "device profile '" + device + "': " + error;
      return false;
    }
  }
  if (!LoadNetworkProfile(error)) return false;
  if (!StartWebHost(error)) return false;
  library_.Install(*engine_);
  return true;
}

bool GameApp::LoadNetworkProfile(std::string& error) {
  auto& sim = sdk::adsim::AdSim::Of(*engine_);
  sim.Seed(options_.seed);
  std::string file = options_.networksFile.empty() ? options_.assetsDir + "/ads/networks.json" : options_.networksFile;
  if (options_.networksFile.empty() && !std::filesystem::exists(file)) return true;
  // Parsed once per process while the file stays as it is.
  sdk::adsim::Profile profile;
  std::string why;
  if (!io::DocumentCache::Process()->Parsed(file, profile, why, sdk::adsim::Profile::Parse)) {
    error = "advertising network profile '" + file + "': " + why;
    return false;
  }
  sim.SetProfile(std::move(profile));
  return true;
}

bool GameApp::StartWebHost(std::string& error) {
  // A phone without a network gets no answer from any server.
  eng::Engine* engine = engine_.get();
  engine_->EnsureService<eng::HttpClient>().SetReachability([engine] {
    return eng::Device::Of(*engine).internetReachability() != eng::NetworkReachability::NotReachable;
  });
  std::string remote;
  if (!options_.remoteFile.empty()) {
    std::string why;
    if (!io::ReadFile(options_.remoteFile, remote, why)) {
      error = "remote settings template '" + options_.remoteFile + "': " + why;
      return false;
    }
    std::map<std::string, std::string> values;
    if (!sdk::firebase::RemoteConfig::ParseTemplate(remote, values, why)) {
      error = "remote settings template '" + options_.remoteFile + "': " + why;
      return false;
    }
  }
  std::string webRoot = options_.assetsDir + "/web";
  if (!std::filesystem::is_directory(webRoot)) return true;  // an asset folder without the maker's servers
  eng::WebHost& host = engine_->EnsureService<eng::WebHost>();
  if (!host.Start(*engine_, webRoot, &error, options_.webWire)) return false;
  if (!remote.empty()) host.Override(kRemoteTemplatePath, remote);
  sdk::firebase::RemoteConfig::Get().SetTemplateSource(eng::WebHost::Url(kRemoteTemplatePath));
  return true;
}

namespace {
// The catalogue paths that IAPCatalogLoader components name in a scene's objects and their children.
void CollectCatalogues(const io::Data& objects, std::set<std::string>& out) {
  if (!objects.isArray()) return;
  for (const io::Data& object : objects.items()) {
    if (const io::Data* components = object.Get("components"); components && components->isArray())
      for (const io::Data& c : components->items())
        if (c.GetString("type") == "IAPCatalogLoader" && !c.GetString("catalog").empty()) out.insert(c.GetString("catalog"));
    if (const io::Data* children = object.Get("children")) CollectCatalogues(*children, out);
  }
}
}  // namespace

std::vector<std::string> GameApp::Validate() {
  std::vector<std::string> problems = library_.Validate();
  // A catalogue is read only when its scene runs, so a bad one would otherwise pass unnoticed here.
  io::Data build;
  std::string error;
  if (!io::Data::ParseFile(options_.assetsDir + "/scenes/build.json", build, error)) return problems;
  std::set<std::string> catalogues;
  if (const io::Data* files = build.Get("files"))
    for (const auto& [name, file] : files->members())
      if (const io::Data* doc = library_.Document(name, error))
        if (const io::Data* objects = doc->Get("objects")) CollectCatalogues(*objects, catalogues);
  eng::Engine scratch;
  eng::Engine::Scope scope(scratch);
  scratch.log().SetEchoLevel(eng::LogLevel::Off);
  scratch.InstallService<io::AssetDb>(library_.assets());
  for (const std::string& catalogue : catalogues)
    if (!sdk::iap::Purchasing::Get().LoadCatalog(catalogue, &error)) problems.push_back(error);
  return problems;
}

bool GameApp::StartScene0(std::string* error) {
  eng::Engine::Scope scope(*engine_);
  const size_t logged = engine_->log().lines().size();
  eng::SceneManager::LoadScene(0);
  engine_->Step(0);  // the load happens at the end of this first frame
  if (eng::SceneManager::GetActiveScene()) return true;
  if (error) {
    *error = "scene 0 could not be loaded";
    const auto& lines = engine_->log().lines();
    for (size_t i = std::min(logged, lines.size()); i < lines.size(); ++i)
      if (lines[i].level == eng::LogLevel::Error && lines[i].text.rfind("Scene '", 0) == 0) *error = lines[i].text;
  }
  return false;
}

}  // namespace app
