/*
 * Turns a JSON device profile into the live state of a simulated device and offers that state to
 * game code through free functions. Data flows one way: DeviceProfile::Parse checks a document,
 * LoadProfile hands the result to ApplyProfile, and ApplyProfile copies it and resets the
 * reachability, resolution, quality level and installed packages kept beside it. Later setters
 * change those live values and leave the stored profile as it was loaded. The facades look up the
 * current engine's device on each call, so they follow a change of engine and hold no state
 * themselves.
 */
#include "platform/device/Device.h"

#include "platform/engine/Engine.h"
#include "platform/io/Data.h"
#include "platform/io/DocumentCache.h"
#include "platform/io/File.h"
#include "platform/io/Registry.h"

namespace eng {

namespace {
// One spelling serves three uses: the name lookup below, the "platform" member of a profile and
// the registered enum. A platform missing here would print as "?" and be refused in a profile.
constexpr std::pair<RuntimePlatform, const char*> kPlatforms[] = {
    {RuntimePlatform::Android, "Android"},         {RuntimePlatform::IPhonePlayer, "IPhonePlayer"},
    {RuntimePlatform::LinuxEditor, "LinuxEditor"}, {RuntimePlatform::LinuxPlayer, "LinuxPlayer"},
    {RuntimePlatform::WindowsEditor, "WindowsEditor"}, {RuntimePlatform::WindowsPlayer, "WindowsPlayer"},
    {RuntimePlatform::OSXEditor, "OSXEditor"},     {RuntimePlatform::OSXPlayer, "OSXPlayer"},
    {RuntimePlatform::WebGLPlayer, "WebGLPlayer"}};
// The names are also written out by hand in the error text of DeviceProfile::Parse, so a new value
// has to be added in both places.
constexpr std::pair<NetworkReachability, const char*> kReachability[] = {
    {NetworkReachability::NotReachable, "NotReachable"},
    {NetworkReachability::ReachableViaCarrierDataNetwork, "ReachableViaCarrierDataNetwork"},
    {NetworkReachability::ReachableViaLocalAreaNetwork, "ReachableViaLocalAreaNetwork"}};
}  // namespace

const char* RuntimePlatformName(RuntimePlatform p) {
  for (auto& [v, n] : kPlatforms)
    if (v == p) return n;
  // A value outside the table, such as one cast from a number, gives "?" instead of null, so the
  // result can go straight into a string.
  return "?";
}

const char* NetworkReachabilityName(NetworkReachability r) {
  for (auto& [v, n] : kReachability)
    if (v == r) return n;
  return "?";
}

// ---- profile ------------------------------------------------------------------------------------

bool DeviceProfile::Parse(const std::string& text, DeviceProfile& out, std::string& error) {
  io::Data doc;
  if (!io::Data::Parse(text, doc, error)) return false;
  if (!doc.isObject()) {
    error = "expected a JSON object";
    return false;
  }
  // Settings go into a copy that starts from the caller's values: a member the document leaves out
  // keeps what `out` held, and a failure halfway leaves `out` untouched.
  DeviceProfile p = out;
  // Returns false so that a check can report and leave in one statement; a dpi of 0 gives "'dpi'
  // must be positive".
  auto fail = [&](const std::string& key, const std::string& what) {
    error = "'" + key + "' " + what;
    return false;
  };
  for (auto& [key, v] : doc.members()) {
    // The last else of the inner chain takes whatever name is left, so a string setting added to
    // this condition also needs its own branch, or its value would land in deviceModel.
    if (key == "name" || key == "identifier" || key == "version" || key == "productName" ||
        key == "companyName" || key == "deviceModel") {
      if (!v.isString()) return fail(key, "must be a string");
      const std::string& s = v.asString();
      if (key == "name") p.name = s;
      else if (key == "identifier") p.identifier = s;
      else if (key == "version") p.version = s;
      else if (key == "productName") p.productName = s;
      else if (key == "companyName") p.companyName = s;
      else p.deviceModel = s;
    } else if (key == "systemMemorySize" || key == "screenWidth" || key == "screenHeight") {
      if (!v.isInt()) return fail(key, "must be a whole number");
      int64_t n = v.asInt();
      // The range is checked on the 64-bit value, before the cast to int could cut a huge number
      // down to a plausible one.
      if (n <= 0 || n > 1'000'000) return fail(key, "must be between 1 and 1000000");
      int value = static_cast<int>(n);
      if (key == "systemMemorySize") p.systemMemorySize = value;
      else if (key == "screenWidth") p.screenWidth = value;
      else p.screenHeight = value;
    } else if (key == "dpi") {
      if (!v.isNumber()) return fail(key, "must be a number");
      double d = v.asDouble();
      // Written as a negated "in range" test so that NaN, which fails every comparison, is refused
      // too.
      if (!(d > 0 && d < 10000)) return fail(key, "must be positive");
      p.dpi = static_cast<float>(d);
    } else if (key == "internetReachability") {
      bool found = false;
      // A value that is not a string leaves `found` false and gets the same message as an unknown
      // name. Names match exactly, case included.
      if (v.isString())
        for (auto& [r, n] : kReachability)
          if (v.asString() == n) { p.internetReachability = r; found = true; }
      if (!found)
        return fail(key, "must be NotReachable, ReachableViaCarrierDataNetwork or ReachableViaLocalAreaNetwork");
    } else if (key == "platform") {
      bool found = false;
      if (v.isString())
        for (auto& [pl, n] : kPlatforms)
          if (v.asString() == n) { p.platform = pl; found = true; }
      if (!found) return fail(key, "is not a known platform");
    } else if (key == "isEditor") {
      if (!v.isBool()) return fail(key, "must be true or false");
      p.isEditor = v.asBool();
    } else if (key == "qualityLevels") {
      if (!v.isArray() || v.items().empty()) return fail(key, "must be a non-empty list of names");
      // Collected aside and then moved in, so the document's list replaces the default names
      // instead of adding to them.
      std::vector<std::string> names;
      for (auto& n : v.items()) {
        if (!n.isString()) return fail(key, "must hold only names");
        names.push_back(n.asString());
      }
      p.qualityLevels = std::move(names);
    } else if (key == "installedPackages") {
      // An empty list is accepted here, unlike qualityLevels: a device may have no other
      // applications.
      if (!v.isArray()) return fail(key, "must be a list of package names");
      std::vector<std::string> names;
      for (auto& n : v.items()) {
        if (!n.isString() || n.asString().empty()) return fail(key, "must hold only package names");
        names.push_back(n.asString());
      }
      p.installedPackages = std::move(names);
    } else if (key == "qualityLevel") {
      if (!v.isInt()) return fail(key, "must be a whole number");
      int64_t n = v.asInt();
      if (n < 0 || n > 1000) return fail(key, "is out of range");
      p.qualityLevel = static_cast<int>(n);
    } else {
      // An unknown member fails the whole document, so a misspelt "screenwidth" is reported rather
      // than leaving the default width in place.
      return fail(key, "is not a device profile setting");
    }
  }
  // Checked after the loop because the level and the list may come in either order. It also covers
  // a level that was not given: a document with two qualityLevels and no qualityLevel keeps the
  // default 2 and fails, since 2 >= 2.
  if (p.qualityLevel >= static_cast<int>(p.qualityLevels.size()))
    return fail("qualityLevel", "is beyond the " + std::to_string(p.qualityLevels.size()) + " quality levels");
  out = std::move(p);
  return true;
}

// ---- device -------------------------------------------------------------------------------------

Device& Device::Of(Engine& engine) { return engine.EnsureService<Device>(); }
Device& Device::Current() { return Of(Engine::Current()); }

bool Device::LoadProfile(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    Debug::LogError("Device profile '" + path + "': " + why);
    if (error) *error = why;
    return false;
  };
  // Sessions starting on the same profile parse it once.
  std::string why;
  // Starts from the defaults, not from the device's present profile, so nothing of the earlier
  // device shows through where the file is silent.
  DeviceProfile p;
  if (!io::DocumentCache::Process()->Parsed(path, p, why, DeviceProfile::Parse)) return fail(why);
  ApplyProfile(p);
  return true;
}

// Also runs from the constructor and for profiles built in code, which have not been through
// Parse, hence the repairs below. Full screen, sleep, frame pacing and the recorded counts are
// left alone.
void Device::ApplyProfile(const DeviceProfile& p) {
  profile_ = p;
  // Keeps at least one preset, so that level 0 is always valid.
  if (profile_.qualityLevels.empty()) profile_.qualityLevels = DeviceProfile{}.qualityLevels;
  reachability_ = p.internetReachability;
  resolution_ = {p.screenWidth, p.screenHeight, 60};
  const int levels = static_cast<int>(profile_.qualityLevels.size());
  // Tested against the repaired list: level 7 of six presets becomes 0, while level 2 with an
  // empty list stays 2 of the six default names.
  qualityLevel_ = p.qualityLevel >= 0 && p.qualityLevel < levels ? p.qualityLevel : 0;
  packages_.SetInstalledPackages(p.installedPackages);
}

void Device::OpenURL(const std::string& address) {
  // Recorded before the hook runs, so the hook already finds the address in openedUrls().
  openedUrls_.push_back(address);
  if (onOpenURL) onOpenURL(address);
}

void Device::Quit() {
  // Does nothing when there is no current engine.
  if (Engine* e = Engine::CurrentOrNull()) e->Quit();
}

void Device::SetResolution(int width, int height, bool fullscreen) {
  if (width <= 0 || height <= 0) {
    Debug::LogWarning("Screen.SetResolution: refused " + std::to_string(width) + "x" + std::to_string(height));
    return;
  }
  resolution_.width = width;
  resolution_.height = height;
  fullScreen_ = fullscreen;
  // Counts accepted calls, even when the size stays the same; a refused call changes neither the
  // mode nor the count.
  ++resolutionChanges_;
}

void Device::SetQualityLevel(int level, bool applyExpensiveChanges) {
  if (level < 0 || level >= static_cast<int>(profile_.qualityLevels.size())) {
    Debug::LogWarning("QualitySettings.SetQualityLevel: level " + std::to_string(level) + " is not one of the " +
                      std::to_string(profile_.qualityLevels.size()) + " presets");
    return;
  }
  qualityLevel_ = level;
  lastExpensive_ = applyExpensiveChanges;
}

void Device::SendToBackground(Engine& engine) { engine.SetFocus(false); }
void Device::ReturnToForeground(Engine& engine) { engine.SetFocus(true); }

// ---- facades ------------------------------------------------------------------------------------

namespace Application {
// Reads the live value, so a later SetInternetReachability shows here while profile() still has
// the loaded one.
NetworkReachability internetReachability() { return Device::Current().internetReachability(); }
// Returned by value, so a caller's string outlives a later ApplyProfile.
std::string identifier() { return Device::Current().profile().identifier; }
std::string version() { return Device::Current().profile().version; }
std::string productName() { return Device::Current().profile().productName; }
std::string companyName() { return Device::Current().profile().companyName; }
RuntimePlatform platform() { return Device::Current().profile().platform; }
bool isEditor() { return Device::Current().profile().isEditor; }
// Goes by the platform alone; isEditor is a separate flag and does not affect it.
bool isMobilePlatform() {
  RuntimePlatform p = platform();
  return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}
void OpenURL(const std::string& address) { Device::Current().OpenURL(address); }
int targetFrameRate() { return Device::Current().targetFrameRate(); }
void SetTargetFrameRate(int fps) { Device::Current().SetTargetFrameRate(fps); }
}  // namespace Application

namespace SystemInfo {
int systemMemorySize() { return Device::Current().systemMemorySize(); }
std::string deviceModel() { return Device::Current().profile().deviceModel; }
}  // namespace SystemInfo

namespace Screen {
int width() { return Device::Current().screenWidth(); }
int height() { return Device::Current().screenHeight(); }
// Comes from the profile, unlike width and height: SetResolution(540, 1200) on the default device
// still leaves 420.
float dpi() { return Device::Current().dpi(); }
Resolution currentResolution() { return Device::Current().currentResolution(); }
void SetResolution(int w, int h, bool fullscreen) { Device::Current().SetResolution(w, h, fullscreen); }
bool fullScreen() { return Device::Current().fullScreen(); }
void SetFullScreen(bool value) { Device::Current().SetFullScreen(value); }
int sleepTimeout() { return Device::Current().sleepTimeout(); }
void SetSleepTimeout(int value) { Device::Current().SetSleepTimeout(value); }
}  // namespace Screen

namespace QualitySettings {
std::vector<std::string> names() { return Device::Current().qualityNames(); }
int GetQualityLevel() { return Device::Current().GetQualityLevel(); }
void SetQualityLevel(int level, bool applyExpensiveChanges) {
  Device::Current().SetQualityLevel(level, applyExpensiveChanges);
}
int vSyncCount() { return Device::Current().vSyncCount(); }
// The device clamps the count to 0..4, so 7 reads back as 4 and -1 as 0.
void SetVSyncCount(int value) { Device::Current().SetVSyncCount(value); }
}  // namespace QualitySettings

namespace Handheld {
void Vibrate() { Device::Current().Vibrate(); }
}  // namespace Handheld

namespace Cursor {
bool visible() { return Device::Current().cursorVisible(); }
void SetVisible(bool value) { Device::Current().SetCursorVisible(value); }
CursorLockMode lockState() { return Device::Current().cursorLockState(); }
void SetLockState(CursorLockMode mode) { Device::Current().SetCursorLockState(mode); }
}  // namespace Cursor

}  // namespace eng

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(eng::NetworkReachability) {
  // The table holds value then name and the registry takes name then value, so each pair is
  // swapped.
  std::vector<std::pair<std::string, eng::NetworkReachability>> values;
  for (auto& [v, n] : eng::kReachability) values.emplace_back(n, v);
  r.Enum<eng::NetworkReachability>("NetworkReachability", std::move(values));
}

IO_REGISTER(eng::RuntimePlatform) {
  std::vector<std::pair<std::string, eng::RuntimePlatform>> values;
  for (auto& [v, n] : eng::kPlatforms) values.emplace_back(n, v);
  r.Enum<eng::RuntimePlatform>("RuntimePlatform", std::move(values));
}

IO_REGISTER_TYPES(eng::RegisterDeviceTypes, eng::NetworkReachability, eng::RuntimePlatform)
