/*
 * Runs one promotion slot from enable to click. Load fills Apps from the cached catalogue or
 * through a download, whose catalogue and pictures go to the data folder; ShowAd then picks an
 * item by weight, reads its picture back from that folder, fills the window and starts RefreshAd,
 * which calls ShowAd again. The routines share descriptor, Apps, pending_ and imageResult_, so one
 * loader runs at a time and requests go out one after another. Disabling the slot aborts the
 * request in flight.
 */
#include "crosspromo/InHouseManager.h"

#include <cctype>
#include <exception>

#include "ads/core/AdsHost.h"
#include "crosspromo/Utils.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/files/DataFolder.h"
#include "platform/io/Data.h"
#include "platform/io/Registry.h"
#include "platform/net/Http.h"
#include "platform/ui/Ui.h"
#include "services/StorePage.h"
#include "state/Keys.h"

namespace {

eng::DataFolder& Folder() { return eng::Engine::Current().Service<eng::DataFolder>(); }

// The live slots of one engine.
struct SlotRoster {
  std::vector<eng::Ref<InHouseManager>> slots;
};

// Slots download again at every enable and slots of one picture set share their files: a file that already
// holds these bytes is left alone. The cache is not flushed: a file that a power cut leaves damaged or
// empty is refused when read (catalogue unparsable, picture undecodable) and downloaded again.
bool WriteIfChanged(const std::string& name, std::string_view bytes) {
  return Folder().WriteIfChanged(name, bytes, eng::DataFolder::Durability::Recreatable);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// ---- logging ----------------------------------------------------------------------------------------

void InHouseManager::Print(const std::string& message) {
  if (Debugging) eng::Debug::Log(message);
}

// Takes the lines of the catalogue reader: the bare "Null" is logged as plain text, skipped items
// as warnings. Unlike Print, it does not depend on Debugging.
void InHouseManager::Report(const std::string& line) {
  if (line == "Null") eng::Debug::Log(line);
  else eng::Debug::LogWarning(line);
}

// Every platform other than the iPhone reads the Android list.
std::string InHouseManager::ListKey() const {
  const bool ios = eng::Device::Current().profile().platform == eng::RuntimePlatform::IPhonePlayer;
  return std::string(KEY_APPLIST) + (ios ? KEY_IOS : KEY_ANDROID);
}

// ---- loading ----------------------------------------------------------------------------------------

void InHouseManager::Awake() { eng::Engine::Current().EnsureService<SlotRoster>().slots.emplace_back(this); }

// Also drops references that have gone empty, so the roster does not grow with dead slots.
void InHouseManager::OnDestroy() {
  std::erase_if(eng::Engine::Current().EnsureService<SlotRoster>().slots,
                [this](const eng::Ref<InHouseManager>& s) { return !s || s.get() == this; });
}

// This is the live roster, not a copy: creating or destroying a slot while looping over it
// invalidates the iterators.
const std::vector<eng::Ref<InHouseManager>>& InHouseManager::All(eng::Engine& engine) {
  return engine.EnsureService<SlotRoster>().slots;
}

void InHouseManager::OnEnable() {
  // An earlier loader must end first, or two would fill the same Apps and overwrite each other's
  // pending_.
  StopCoroutine(loader_);
  loader_ = StartCoroutine(Load());
}

void InHouseManager::OnDisable() {
  // The routines stop with the object; the request in flight is not needed any more.
  if (pending_) pending_->Abort();
  pending_.reset();
  // A stopped Load never reaches its own reset of this flag. Apps and descriptor are kept until
  // the next Load.
  loading_ = false;
  shownGame_.clear();
  shownPicture_.clear();
}

eng::Routine InHouseManager::Load() {
  if (PromoWindow) PromoWindow->SetActive(false);
  shownGame_.clear();
  shownPicture_.clear();
  Apps.clear();
  loading_ = true;
  // The download is skipped only when the cached catalogue was wanted, found and readable. On that
  // path no pictures are fetched; ShowAd uses what earlier downloads left.
  if (!UseOldFile || !HandleResponseFromOldFile()) co_await DownloadJsonDescriptor();
  loading_ = false;
}

eng::Routine InHouseManager::DownloadJsonDescriptor() {
  eng::HttpOptions options;
  options.maxBodyBytes = crosspromo::DefaultLimits().maxCatalogueBytes;
  auto request = eng::Engine::Current().EnsureService<eng::HttpClient>().Get(DescriptorUrl, options);
  // Held only while the request is awaited, so that OnDisable has something to abort.
  pending_ = request;
  co_await eng::Await(request);
  pending_.reset();
  // After a failed request Apps stays empty, as Load left it, and nothing is shown.
  if (request->result() != eng::HttpResult::Success) {
    Print("CrossPromo: WWW error: " + request->error());
    co_return;
  }
  Print("CrossPromo: Descriptor downloaded");
  parsedjson = request->text();
  co_await HandleResponse(parsedjson);
}

// On refusal `out` is untouched and the reason is logged; the caller decides what to fall back on.
bool InHouseManager::ParseResponse(const std::string& text, CrossPromoDescriptor& out) {
  std::string error;
  if (crosspromo::ParseCatalogue(text, ListKey(), out, error, [this](const std::string& l) { Report(l); }))
    return true;
  eng::Debug::LogWarning("CrossPromo: " + error);
  return false;
}

std::optional<AppItem> InHouseManager::parseItem(const io::Data& item, std::string& why) {
  return crosspromo::ParseItem(item, why, [] { eng::Debug::Log("Null"); });
}

// `text` is taken by value because the routine is suspended during picture downloads and needs its
// own copy. The catalogue is parsed before it is written, so text that was refused never reaches
// the cache file.
eng::Routine InHouseManager::HandleResponse(std::string text) {
  CrossPromoDescriptor parsed;
  if (!ParseResponse(text, parsed)) {
    // A damaged download never replaces a good cache: the slot carries on from the cached catalogue.
    eng::Debug::LogWarning("CrossPromo: the downloaded catalogue is refused; the cached one is kept");
    // The result is not needed: if the cache is missing or damaged too, Apps simply stays empty.
    HandleResponseFromOldFile();
    co_return;
  }
  descriptor = std::move(parsed);
  // Written atomically: the old file stays whole until the new one is complete.
  if (!WriteIfChanged(Utils::SettingsFileName(ImageType), text))
    eng::Debug::LogWarning("CrossPromo: the catalogue could not be cached");
  if (descriptor.AppsCount == 0) co_return;
  for (int i = 0; i < static_cast<int>(descriptor.Items.size()); ++i) {
    // One item at a time, since each call reports through the single imageResult_, which must be
    // read before the next call resets it.
    co_await downloadImage(i);
    if (!imageResult_) {
      Print("CrossPromo: Failded to load image");
      continue;
    }
    const AppItem& item = descriptor.Items[static_cast<size_t>(i)];
    // Tested after the download, so pictures of installed games are cached as well; only the pick
    // leaves them out.
    if (!isAppInstalled(item.Id)) Apps.push_back(item);
  }
  if (ShowAdOnStart) ShowAd();
}

// False (no file, or an unreadable one) makes Load download. A valid catalogue with an empty list
// returns true, so no download follows and nothing is shown.
bool InHouseManager::HandleResponseFromOldFile() {
  std::string text;
  if (!Folder().Read(Utils::SettingsFileName(ImageType), text)) return false;
  CrossPromoDescriptor parsed;
  if (!ParseResponse(text, parsed)) {
    eng::Debug::LogWarning("CrossPromo: the cached catalogue is damaged and is not used");
    return false;
  }
  descriptor = std::move(parsed);
  Apps.clear();
  for (const AppItem& item : descriptor.Items)
    if (!isAppInstalled(item.Id)) Apps.push_back(item);
  if (descriptor.AppsCount >= 1 && ShowAdOnStart) ShowAd();
  return true;
}

// Fetches all pictures of one item in turn and carries on past a failure. imageResult_ ends up
// with the outcome of the last picture: if the first of three fails and the third is stored, it is
// true. An index out of range leaves it false.
eng::Routine InHouseManager::downloadImage(int index) {
  imageResult_ = false;
  if (index < 0 || index >= static_cast<int>(descriptor.Items.size())) co_return;
  // The item is copied: the descriptor may be replaced while a picture is on its way.
  const AppItem item = descriptor.Items[static_cast<size_t>(index)];
  eng::HttpOptions options;
  options.maxBodyBytes = crosspromo::DefaultLimits().maxPictureBytes;
  for (int p = 0; p < static_cast<int>(item.IconUrl.size()); ++p) {
    // The id becomes part of a file name here, which is why ParseItem lets only vetted ids into
    // the descriptor.
    const std::string file = Utils::ImageFileName(ImageType, item.Id, p);
    auto request = eng::Engine::Current().EnsureService<eng::HttpClient>().Get(
        crosspromo::ResolveAddress(DescriptorUrl, item.IconUrl[static_cast<size_t>(p)]), options);
    pending_ = request;
    co_await eng::Await(request);
    pending_.reset();
    if (request->result() != eng::HttpResult::Success) {
      Print("CrossPromo: WWW error: " + request->error());
      imageResult_ = false;
      Folder().Delete(file);  // a stale picture must not stand in for the one that failed
      continue;
    }
    std::string why;
    // Checked before writing, so bytes that cannot be used as a picture never replace a file; the
    // older file is deleted as after a failed request.
    if (!Utils::IsUsablePicture(request->data(), &why)) {
      eng::Debug::LogWarning("CrossPromo: picture " + std::to_string(p) + " of item " + std::to_string(index) +
                             " is refused: " + why);
      imageResult_ = false;
      Folder().Delete(file);
      continue;
    }
    imageResult_ = WriteIfChanged(file, request->data());
  }
}

// A game counts as installed when the device has a launch intent for it. An exception counts as
// not installed, so the game stays in the pick.
bool InHouseManager::isAppInstalled(const std::string& bundleID) {
  try {
    const eng::PackageManager& packages = eng::Device::Current().packageManager();
    Print(" ********LaunchOtherApp " + bundleID);
    return packages.GetLaunchIntentForPackage(bundleID).has_value();
  } catch (const std::exception& e) {
    Print(std::string("exception") + e.what());
    return false;
  }
}

// ---- showing ----------------------------------------------------------------------------------------

AppItem InHouseManager::GetRandomAd() {
  const int k = crosspromo::PickWeighted(Apps, eng::Engine::Current().Service<eng::RandomSource>(),
                                         [this](const std::string& m) { Print(m); });
  // A negative index comes only from an empty Apps and gives a blank item. The window is not
  // touched.
  return k < 0 ? AppItem{} : Apps[static_cast<size_t>(k)];
}

// Shows one game and restarts the refresh timer. The early returns do neither and leave the window
// as it is.
void InHouseManager::ShowAd() {
  ads::AdsHost* host = ads::AdsHost::Instance();
  if (host && host->DisableCPAds) {
    eng::Debug::Log("orvel => No CP Ads Show");
    return;
  }
  // Without a host the stored key decides whether promotions were bought off.
  const bool removed = host ? host->NoCPPurchased() : Keys::RemoveCP.Get() != 0;
  if (removed || !PromoWindow) return;
  eng::RandomSource& random = eng::Engine::Current().Service<eng::RandomSource>();
  // Each pass either shows a game and returns or removes one from Apps, so three games mean at
  // most three picks. Inside the loop the list is not empty, so the pick is never -1.
  while (!Apps.empty()) {
    const int k = crosspromo::PickWeighted(Apps, random, [this](const std::string& m) { Print(m); });
    const AppItem pick = Apps[static_cast<size_t>(k)];
    // ParseItem refuses items without a picture address, so the upper argument is never negative.
    const int picture = random.Range(0, static_cast<int>(pick.IconUrl.size()) - 1);
    auto sprite = Utils::GetPromoSprite(ImageType, pick.Id, picture);
    if (!sprite) {
      // The cached path does not download pictures, and a download may have failed on an earlier picture.
      eng::Debug::LogWarning("CrossPromo: picture " + std::to_string(picture) + " of " + pick.Id +
                             " is missing or unusable; the game is left out");
      // Gone until Apps is filled again; the remaining games are weighed anew on the next pass.
      Apps.erase(Apps.begin() + k);
      continue;
    }
    PromoWindow->SetActive(false);
    for (eng::Button* button : {PlayBtn.get(), OkBtn.get()})
      if (button) {
        // Without this, one click would also open the pages of the games shown before.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener(getBtnAction(pick.Id));
      }
    if (PromoImage) PromoImage->sprite = sprite;
    shownGame_ = pick.Id;
    shownPicture_ = Utils::ImageFileName(ImageType, pick.Id, picture);
    PromoWindow->SetActive(true);
    if (AppName) AppName->text = Upper(pick.AppTitle);
    if (AppDescription) AppDescription->text = Upper(pick.AppDescription);
    // ShowAd may run before the timer is due, after a click for example; the old timer must go or
    // two would run side by side.
    StopCoroutine(refresh_);
    refresh_ = gameObject()->activeInHierarchy() ? StartCoroutine(RefreshAd()) : eng::Coroutine{};
    return;
  }
  // Reached when no game is left with a usable picture, or when Apps was empty from the start.
  HideInhouseAd();
}

// The timer is stopped first, or it would bring the window back. Apps is kept, so a later ShowAd
// can pick again.
void InHouseManager::HideInhouseAd() {
  StopCoroutine(refresh_);
  refresh_ = {};
  if (PromoWindow) PromoWindow->SetActive(false);
  shownGame_.clear();
  shownPicture_.clear();
}

// Asks for activeInHierarchy, so a window under an inactive parent counts as not shown.
bool InHouseManager::IsShown() const { return PromoWindow && PromoWindow->activeInHierarchy(); }

// Waits once and ends; the repetition comes from ShowAd, which starts the next RefreshAd after
// each game it shows.
eng::Routine InHouseManager::RefreshAd() {
  co_await eng::WaitRealtime(RefreshTime);
  ShowAd();
}

// The listener outlives this call, so it owns a copy of the id and a reference that can be tested
// instead of a bare `this`. The store page opens even if the slot is gone by then.
std::function<void()> InHouseManager::getBtnAction(const std::string& gameId) {
  eng::Ref<InHouseManager> self(this);
  return [self, gameId] {
    eng::Device::Current().packageManager().StartActivity(eng::Intent::View(StorePageAddress(kStoreHost, gameId)));
    // Slots of the other kinds move on to a new pick after a click; an InhouseAd slot keeps its
    // game.
    if (self && self->inHouse != InHouse::InhouseAd) self->ShowAd();
  };
}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(InHouseManager) {
  r.Component<InHouseManager>("InHouseManager")
      IO_FIELDS(InHouseManager, ShowAdOnStart, RefreshTime, DescriptorUrl, PromoWindow, PlayBtn, OkBtn,
                                PromoImage, AppName, AppDescription, inHouse, ImageType, CanShowOverlay,
                                UseOldFile, Debugging)
      IO_OPS(InHouseManager, ShowAd, HideInhouseAd);
}
