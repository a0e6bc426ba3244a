#pragma once
// One place that can show an in-house advert (a slot): it downloads the catalogue and its pictures into the
// data folder (or starts from the cached catalogue), drops the games installed on the device and, when
// asked, shows one game picked by weight, rotating to another pick every `RefreshTime` seconds of real time
// while shown. Outside data (the catalogue, its pictures) passes the checks of crosspromo/CrossPromo.h
// before it names a file, reaches the pick or is displayed.
#include <memory>
#include <string>
#include <vector>

#include "ads/core/InHouseSlot.h"
#include "crosspromo/CrossPromo.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Object.h"

namespace eng { class Button; class Engine; class Image; class Text; class HttpRequest; class GameObject; }
namespace io { class Registry; }

class InHouseManager : public ads::InHouseSlot {
 public:
  // ---- scene values ----
  bool ShowAdOnStart = false;
  float RefreshTime = 5;
  std::string DescriptorUrl;
  eng::Ref<eng::GameObject> PromoWindow;
  eng::Ref<eng::Button> PlayBtn;
  eng::Ref<eng::Button> OkBtn;
  eng::Ref<eng::Image> PromoImage;
  eng::Ref<eng::Text> AppName;
  eng::Ref<eng::Text> AppDescription;
  // The games that may be shown.
  std::vector<AppItem> Apps;
  InHouse inHouse = InHouse::Banner;
  InHouseImageType ImageType = InHouseImageType::Icon;
  bool CanShowOverlay = false;  // consulted by nothing
  bool UseOldFile = false;
  bool Debugging = false;

  static constexpr const char* KEY_VERSION = "Version";
  static constexpr const char* KEY_APPLIST = "AppsList";
  static constexpr const char* KEY_IOS = "-iOS";
  static constexpr const char* KEY_ANDROID = "-Android";

  std::string parsedjson;
  CrossPromoDescriptor descriptor;

  // ---- operations ----
  void ShowAd() override;
  void HideInhouseAd() override;
  AppItem GetRandomAd();
  void Print(const std::string& message);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The slots of `engine` that have woken, in waking order (the world side looks through them instead of
  // searching every object, and often finds none shown); an empty one was just destroyed.
  static const std::vector<eng::Ref<InHouseManager>>& All(eng::Engine& engine);

  // ---- what a person sees (world side) ----
  // The window is on screen.
  bool IsShown() const;
  // The catalogue or its pictures are still on their way.
  bool loading() const { return loading_; }
  // The game on screen and its picture file (relative to the data folder); empty while hidden.
  const std::string& shownGame() const { return shownGame_; }
  const std::string& shownPicture() const { return shownPicture_; }

 private:
  eng::Routine Load();
  eng::Routine DownloadJsonDescriptor();
  eng::Routine HandleResponse(std::string text);
  // False when there is no usable cached catalogue (missing or damaged); `download` then takes the download
  // path, else the slot stays empty.
  bool HandleResponseFromOldFile();
  bool ParseResponse(const std::string& text, CrossPromoDescriptor& out);
  static std::optional<AppItem> parseItem(const io::Data& item, std::string& why);
  eng::Routine downloadImage(int index);
  std::function<void()> getBtnAction(const std::string& gameId);
  bool isAppInstalled(const std::string& bundleID);
  eng::Routine RefreshAd();
  std::string ListKey() const;
  // Logs what the catalogue reader reports: "Null" and skipped items always, they are bad data.
  void Report(const std::string& line);

  eng::Coroutine refresh_;
  eng::Coroutine loader_;
  std::shared_ptr<eng::HttpRequest> pending_;
  bool loading_ = false;
  bool imageResult_ = false;
  std::string shownGame_;
  std::string shownPicture_;
};

// InHouseManager with its enums, and the cross-promotion views.
void RegisterCrossPromoTypes(io::Registry& r);
