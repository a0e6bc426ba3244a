#pragma once
// The cross-promotion catalogue: its records, reading a catalogue document into them, the checks that keep
// outside data away from file names, the pick and the display, and the weighted pick itself.
//
// Catalogue document: { "AppsList-Android": [ { "AppTitle": "...", "AppDescription": "...",
//   "IconUrl": ["http://.../a.png"], "Id": "com.maker.game", "m_Probability": { "m_ChanceWeight": 2 } } ] }
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace io { class Data; }
namespace eng { class RandomSource; }

// Kind of a slot.
enum class InHouse { Banner = 0, Icon = 1, Native = 2, InhouseAd = 3, AppOpen = 4 };
// Picture set of a slot; also names its cache files.
enum class InHouseImageType { Icon = 0, Render = 1 };
const char* InHouseImageTypeName(InHouseImageType type);

struct AdWeight {
  float m_ChanceWeight = 0;
  float m_ChancePercent = 0;
  float m_ChanceRangeFrom = 0;
  float m_ChanceRangeTo = 0;
};

struct AppItem {
  std::string AppTitle;
  std::string AppDescription;
  std::vector<std::string> IconUrl;
  std::string Id;
  AdWeight m_Probability;
};

struct CrossPromoDescriptor {
  int AppsCount = 0;  // items in the catalogue array, usable or not
  int Version = 0;    // never filled
  std::vector<AppItem> Items;
};

namespace crosspromo {

// Limits on what a catalogue may bring in.
struct Limits {
  size_t maxCatalogueBytes = 1u << 20;  // 1 MiB
  size_t maxPictureBytes = 2u << 20;    // 2 MiB per picture
  size_t maxIdLength = 128;
  size_t maxPicturesPerItem = 8;
  int maxTextureSize = 4096;  // largest picture side accepted for display
};
const Limits& DefaultLimits();

// Whether `id` may become part of a file name: 1 to maxIdLength characters of letters, digits, '.', '_' and
// '-', without "..". Anything else (separators, control characters, absolute paths) is refused with `why`.
bool IsSafeGameId(std::string_view id, std::string* why = nullptr);

// Reads one catalogue item; none (and `why`) when it must not reach the pick or the display: a missing or
// unsafe "Id", a missing or malformed "m_Probability", a negative or non-finite weight, no picture address.
// `logNull` runs when the item has no "m_Probability" object at all.
std::optional<AppItem> ParseItem(const io::Data& item, std::string& why, const std::function<void()>& logNull = {});

// Reads a catalogue document: the array under `listKey`, usable items in order. Unusable items, and items whose
// "Id" differs only in case from an earlier one (they would share files on some systems), are left out; `log`
// gets "Null" for an item without "m_Probability" and one "CrossPromo: item <n> skipped: <why>" line each. False (and `out` untouched) for text that is not JSON, is empty, is not an
// object or has no array under `listKey`, or is larger than the catalogue cap.
bool ParseCatalogue(std::string_view text, std::string_view listKey, CrossPromoDescriptor& out, std::string& error,
                    const std::function<void(const std::string&)>& log = {});

// `address` as written in a catalogue, made absolute against the catalogue's own address `base`: an address
// with a scheme stays as it is, "/x.png" is taken on the base's host, "x.png" next to the catalogue.
std::string ResolveAddress(std::string_view base, std::string_view address);

// The weighted pick over `apps`, in list order: refreshes every item's ranges and percentage, draws from 0 to
// the total (both ends included) and returns the index of the first item strictly inside its range; when
// none is (a draw on a boundary, all weights 0), reports `noPick` and returns 0. -1 for an empty list.
// `print` gets the negative-weight and no-pick messages.
int PickWeighted(std::vector<AppItem>& apps, eng::RandomSource& random,
                 const std::function<void(const std::string&)>& print = {});

}  // namespace crosspromo
