/*
 * Moves identifiers from packaged text and from a downloaded JSON document into the AdsConfig
 * assets. Text lines go through SetField, which looks a field up by name and writes it. JSON
 * elements are first read into an AdIdsData and then copied over the Android asset as a block.
 * ApplyDocument validates the whole platform array before AssignIds touches the configuration.
 * After each copy, AssignIds asks the ad code to pick up the new values and reload.
 */
#include "ads/AdsConfigLoader.h"

#include <charconv>
#include <exception>

#include "ads/AdsManager.h"
#include "ads/core/AdNetworks.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/io/Data.h"
#include "platform/io/Registry.h"
#include "platform/net/Http.h"

namespace {

constexpr std::string_view kSeparator = "X:X";

// Returns a view into the caller's text, so the result must not outlive it. An all-blank input
// gives an empty view. For " a b\r" the first and last kept positions are 1 and 3, so the length
// is 3 - 1 + 1 = 3 and the result is "a b".
std::string_view Trim(std::string_view s) {
  const char* blanks = " \t\r\n\f\v";
  size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

// Every platform other than iPhonePlayer, an editor run included, reads the Android list.
std::string PlatformKey() {
  return eng::Application::platform() == eng::RuntimePlatform::IPhonePlayer ? AdsConfigLoader::KEY_IOS
                                                                              : AdsConfigLoader::KEY_ANDROID;
}

}  // namespace

// Null when no source exists or when the current one is of another type, so callers must test the
// result.
AdsConfigLoader* AdsConfigLoader::Instance() { return dynamic_cast<AdsConfigLoader*>(ads::AdsConfigSource::Instance()); }

void AdsConfigLoader::Start() {
  LoadIds();
  // The address is read from the Android asset on both platforms. Without that asset it is empty
  // and no download starts.
  AdIdsJson = adsConfigAndroid ? adsConfigAndroid->JsonLink : std::string();
  if (AdIdsJson.empty()) {
    LoadIds();
    return;
  }
  StartCoroutine(DownloadAdIdsFile());
}

void AdsConfigLoader::LoadIds() {
  LoadIdsFromTextFile(iOSIdsTextFile.get(), adsConfigIOS.get());
  LoadIdsFromTextFile(androidIdsTextFile.get(), adsConfigAndroid.get());
}

void AdsConfigLoader::LoadIdsFromTextFile(const TextAsset* textFile, AdsConfig* config) {
  if (!textFile || !config) return;
  std::string_view text = textFile->text;
  int lineNumber = 0;
  // The bound is inclusive so that the text after the last newline is handled too. For "a\n" the
  // second pass starts at 2, sees an empty line and moves start to 3, which ends the loop.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trim(text.substr(start, end - start));
    start = end + 1;
    // Counted before blank lines are skipped, so the number in a warning matches the line in the
    // file.
    ++lineNumber;
    if (line.empty()) continue;
    size_t sep = line.find(kSeparator);
    // The line's text is not repeated in the log: it may hold a secret.
    if (sep == std::string_view::npos || line.find(kSeparator, sep + kSeparator.size()) != std::string_view::npos) {
      eng::Debug::LogWarning("orvel => " + textFile->path + " line " + std::to_string(lineNumber) +
                             (sep == std::string_view::npos ? " has no \"X:X\" separator" : " has more than one \"X:X\"") +
                             "; ignored");
      continue;
    }
    // " Name X:X 12 \r" yields the name "Name" and the value "12". A value may be empty, which
    // clears a text field but is refused for a number.
    SetField(*config, Trim(line.substr(0, sep)), std::string(Trim(line.substr(sep + kSeparator.size()))));
  }
}

void AdsConfigLoader::SetField(AdsConfig& config, std::string_view fieldName, const std::string& value) {
  const std::string name(fieldName);
  try {
    AdsConfigField field = config.FindField(name);
    if (!field.found) {
      eng::Debug::LogError("Field " + name + " not found in AdsConfig");
    } else if (field.text) {
      *field.text = value;
    } else if (field.number) {
      int32_t parsed = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
      // The whole value has to be a number that fits in 32 bits: "12abc" stops early and "+5" does
      // not parse, and in both cases the field keeps its old value.
      if (ec == std::errc() && end == value.data() + value.size() && !value.empty()) *field.number = parsed;
      else eng::Debug::LogError("Failed to parse '" + value + "' as an integer for field " + name);
    }
  } catch (const std::exception& e) {
    eng::Debug::LogError("Error setting field " + name + ": " + e.what());
  }
}

eng::Routine AdsConfigLoader::DownloadAdIdsFile() {
  eng::HttpOptions options;
  options.maxBodyBytes = kMaxDocumentBytes;
  auto request = eng::Engine::Current().EnsureService<eng::HttpClient>().Get(AdIdsJson, options);
  co_await eng::Await(request);
  if (request->result() != eng::HttpResult::Success) {
    // The packaged files are applied again, so a failed download ends with their values in force.
    LoadIds();
    std::string why = request->error();
    if (request->result() == eng::HttpResult::DataProcessingError)
      why += " (larger than " + std::to_string(kMaxDocumentBytes) + " bytes)";
    eng::Debug::LogError("Error downloading JSON file: " + why);
    co_return;
  }
  std::string error;
  if (!ApplyDocument(request->text(), error))
    eng::Debug::LogError("orvel => Ad ids from " + AdIdsJson + " not applied: " + error +
                         "; the identifiers in force stay");
}

bool AdsConfigLoader::ApplyDocument(std::string_view text, std::string& error) {
  io::Data doc;
  if (Trim(text).empty()) {
    error = "the document is empty";
    return false;
  }
  if (!io::Data::Parse(text, doc, error)) return false;
  if (!doc.isObject()) {
    error = std::string("the document is ") + io::Data::KindName(doc.kind()) + ", not an object";
    return false;
  }
  const std::string key = PlatformKey();
  const io::Data* list = doc.Get(key);
  // A missing key counts as success, so the caller logs nothing.
  if (!list) return true;  // nothing for this platform: nothing assigned, loading not restarted
  if (!list->isArray()) {
    error = "\"" + key + "\" is " + io::Data::KindName(list->kind()) + ", not an array";
    return false;
  }
  // Every element is checked before any is applied, so a bad one leaves everything as it was.
  for (size_t i = 0; i < list->items().size(); ++i) {
    const io::Data& element = list->items()[i];
    if (!element.isObject()) {
      error = "\"" + key + "\"[" + std::to_string(i) + "] is not an object";
      return false;
    }
    // Null members pass the check along with strings; numbers, booleans and nested values reject
    // the whole document.
    for (const auto& [name, value] : element.members())
      if (!value.isString() && !value.isNull()) {
        error = "\"" + key + "\"[" + std::to_string(i) + "]." + name + " is " + io::Data::KindName(value.kind()) +
                ", not a string";
        return false;
      }
  }
  // Each element overwrites the same fields, so the last one decides the final identifiers. Each
  // also calls LoadAd, which replaces a reload still waiting, so several elements lead to one
  // loading pass.
  for (const io::Data& element : list->items()) AssignIds(parseIDs(element));
  return true;
}

AdIdsData AdsConfigLoader::parseIDs(const io::Data& element) {
  AdIdsData d;
// The macro turns the field's own name into the JSON key, so renaming a field in the list also
// changes the key expected in the document.
#define ADS_READ_MEMBER(f) d.f = element.GetString(#f);
  ADS_IDENTIFIER_FIELDS(ADS_READ_MEMBER)
  ADS_READ_MEMBER(DisableAdsVersion)
  ADS_READ_MEMBER(DisableCPAds)
#undef ADS_READ_MEMBER
  return d;
}

void AdsConfigLoader::AssignIds(const AdIdsData& data) {
  if (adsConfigAndroid) {
#define ADS_COPY_MEMBER(f) adsConfigAndroid->f = data.f;
    ADS_IDENTIFIER_FIELDS(ADS_COPY_MEMBER)
#undef ADS_COPY_MEMBER
  }
  // Runs after the copy, so GetIds and the reload below start with the new identifiers already in
  // the asset.
  if (ads::MaxAdsContract* max = ads::MaxAdsContract::Instance()) max->GetIds();
  if (AdsManager* manager = AdsManager::Instance()) {
    manager->LoadAd();
    manager->CheckAds();
  }
}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(AdsConfigLoader) {
  r.Component<AdsConfigLoader>("AdsConfigLoader")
      IO_FIELDS(AdsConfigLoader, adsConfigIOS, adsConfigAndroid, iOSIdsTextFile, androidIdsTextFile);
}

IO_REGISTER(AdsSettings) { r.Component<AdsSettings>("AdsSettings"); }
