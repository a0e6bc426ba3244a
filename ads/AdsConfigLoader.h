#pragma once
// Fills the identifier configuration in three layers, each overriding the one before: the asset values,
// the packaged text files ("Name X:X value" lines), and, when the Android asset names a JsonLink, the
// downloaded identifier document. A bad line, a bad document or a failed download is logged and keeps
// the identifiers already in force.
#include <memory>
#include <string>
#include <string_view>

#include "ads/core/AdsConfig.h"
#include "platform/engine/Coroutine.h"

namespace io { class Data; }

// One element of the downloaded document's platform array.
struct AdIdsData {
#define ADS_ID_MEMBER(f) std::string f;
  ADS_IDENTIFIER_FIELDS(ADS_ID_MEMBER)
#undef ADS_ID_MEMBER
  std::string DisableAdsVersion;  // carried, consulted by nothing
  std::string DisableCPAds;       // carried, consulted by nothing
};

class AdsConfigLoader : public ads::AdsConfigSource {
 public:
  static AdsConfigLoader* Instance();

  std::shared_ptr<TextAsset> iOSIdsTextFile;      // may be absent
  std::shared_ptr<TextAsset> androidIdsTextFile;  // may be absent
  static constexpr const char* KEY_IOS = "iOS";
  static constexpr const char* KEY_ANDROID = "Android";
  std::string AdIdsJson;  // the download address in use
  // Answers above this size are refused: an identifier document is a few kilobytes.
  static constexpr size_t kMaxDocumentBytes = 1024 * 1024;

  void Start() override;

  void LoadIds();
  void LoadIdsFromTextFile(const TextAsset* textFile, AdsConfig* config);
  // Assigns one field by its name; errors are logged, nothing propagates.
  static void SetField(AdsConfig& config, std::string_view fieldName, const std::string& value);
  eng::Routine DownloadAdIdsFile();
  static AdIdsData parseIDs(const io::Data& element);
  void AssignIds(const AdIdsData& data);
  // Applies a downloaded document: every element of the platform array in order, or nothing when the
  // document is not one (the reason goes to `error`).
  bool ApplyDocument(std::string_view text, std::string& error);
};

// An empty component, kept for scenes that carry it.
class AdsSettings : public eng::Component {};
