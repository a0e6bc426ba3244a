/*
 * Turns untrusted catalogue text into checked AppItems and picks one of them by weight.
 * ParseCatalogue is the way in: it caps the size, looks in a small process-wide cache guarded by a
 * mutex, and on a miss runs Read, which parses the JSON and hands each array element to ParseItem;
 * that in turn has IsSafeGameId vet the id. A bad element costs only itself, a bad document fails
 * as a whole. PickWeighted runs later on the caller's own list and writes its ranges and
 * percentages into it.
 */
#include "crosspromo/CrossPromo.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <unordered_set>

#include "platform/engine/Random.h"
#include "platform/io/Data.h"
#include "platform/io/Registry.h"

// Any value other than Render gives "Icon", so the result is never null. The strings are the same
// as the enum names registered at the end.
const char* InHouseImageTypeName(InHouseImageType type) {
  return type == InHouseImageType::Render ? "Render" : "Icon";
}

namespace crosspromo {

const Limits& DefaultLimits() {
  static const Limits limits;
  return limits;
}

// Checks run in order and the first failure fills `why`; on success `why` is untouched.
bool IsSafeGameId(std::string_view id, std::string* why) {
  auto fail = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (id.empty()) return fail("the id is empty");
  if (id.size() > DefaultLimits().maxIdLength)
    return fail("the id is longer than " + std::to_string(DefaultLimits().maxIdLength) + " characters");
  for (char c : id) {
    const auto u = static_cast<unsigned char>(c);
    // Tested before the general character check, whose message quotes the character: a control
    // character is thus never copied into a log line.
    if (u < 0x20 || u == 0x7f) return fail("the id holds a control character");
    if (c == '/' || c == '\\') return fail("the id holds a path separator");
    if (!std::isalnum(u) && c != '.' && c != '_' && c != '-') return fail(std::string("the id holds '") + c + "'");
  }
  // Single dots pass the loop ("com.maker.game"), so a pair such as "a..b" needs its own search.
  if (id.find("..") != std::string_view::npos) return fail("the id holds \"..\"");
  return true;
}

// The first failed check sets `why` and ends the read. The id comes first, so an item with a bad
// id never runs `logNull`, even if its "m_Probability" is absent too.
std::optional<AppItem> ParseItem(const io::Data& item, std::string& why, const std::function<void()>& logNull) {
  if (!item.isObject()) {
    why = "the item is not an object";
    return std::nullopt;
  }
  AppItem app;
  app.AppTitle = item.GetString("AppTitle");
  app.AppDescription = item.GetString("AppDescription");
  app.Id = item.GetString("Id");
  std::string idWhy;
  if (!IsSafeGameId(app.Id, &idWhy)) {
    why = idWhy;
    return std::nullopt;
  }
  // An absent key and a JSON null count as the same. A value of another type, say a plain number,
  // goes on to the next check and is refused without `logNull`.
  const io::Data* probability = item.Get("m_Probability");
  if (!probability || probability->isNull()) {
    if (logNull) logNull();
    why = "it has no \"m_Probability\"";
    return std::nullopt;
  }
  const io::Data* weight = probability->isObject() ? probability->Get("m_ChanceWeight") : nullptr;
  if (!weight || !weight->isNumber()) {
    why = "its \"m_Probability\" has no numeric \"m_ChanceWeight\"";
    return std::nullopt;
  }
  const double w = weight->asDouble();
  // Compared as a double, before the cast: 1e39 is finite here but does not fit a float, and
  // casting it would be undefined.
  if (!std::isfinite(w) || w > std::numeric_limits<float>::max()) {
    why = "its weight is not a finite number";
    return std::nullopt;
  }
  // Zero is accepted: such an item stays in the list with an empty range, which no draw can fall
  // inside.
  if (w < 0) {
    why = "its weight is negative";
    return std::nullopt;
  }
  app.m_Probability.m_ChanceWeight = static_cast<float>(w);
  const io::Data* urls = item.Get("IconUrl");
  if (urls && urls->isArray())
    for (const io::Data& u : urls->items()) {
      // One bad entry refuses the whole item instead of being skipped, so a position in IconUrl is
      // also the position in the catalogue.
      if (!u.isString() || u.asString().empty()) {
        why = "its \"IconUrl\" holds something that is not an address";
        return std::nullopt;
      }
      app.IconUrl.push_back(u.asString());
    }
  // Also reached when "IconUrl" is absent or not an array, since the loop above then adds nothing.
  if (app.IconUrl.empty()) {
    why = "it has no picture address";
    return std::nullopt;
  }
  if (app.IconUrl.size() > DefaultLimits().maxPicturesPerItem) {
    why = "it has more than " + std::to_string(DefaultLimits().maxPicturesPerItem) + " pictures";
    return std::nullopt;
  }
  return app;
}

namespace {

// What one catalogue text reads as, with the lines logged on the way.
struct ReadCatalogue {
  // The lookup key of the cache: the full text is compared, not a hash, together with the list
  // key.
  std::string text, listKey;
  bool ok = false;
  CrossPromoDescriptor descriptor;
  std::string error;
  std::vector<std::string> lines;
};

bool Read(std::string_view text, std::string_view listKey, CrossPromoDescriptor& out, std::string& error,
          const std::function<void(const std::string&)>& log);

}  // namespace

bool ParseCatalogue(std::string_view text, std::string_view listKey, CrossPromoDescriptor& out, std::string& error,
                    const std::function<void(const std::string&)>& log) {
  // Comes before the cache lookup, so an oversized text is neither compared nor stored.
  if (text.size() > DefaultLimits().maxCatalogueBytes) {
    error = "the catalogue is larger than " + std::to_string(DefaultLimits().maxCatalogueBytes) + " bytes";
    return false;
  }
  // Every slot of a session reads the same catalogue, and so does every session of a fleet: the last few
  // texts are read once for the process, and what they logged is logged again in order.
  static std::mutex mutex;
  // Each caller holds its own shared_ptr, so a record replaced by another thread lives on until
  // its last reader is done.
  static std::vector<std::shared_ptr<const ReadCatalogue>> recent;
  // Advances only once the cache is full: the fifth record replaces slot 0, the sixth slot 1, and
  // so on round.
  static size_t next = 0;
  constexpr size_t kRecent = 4;
  std::shared_ptr<const ReadCatalogue> read;
  {
    std::lock_guard lock(mutex);
    for (const auto& r : recent)
      if (r->listKey == listKey && r->text == text) read = r;
  }
  if (!read) {
    // Parsing happens outside the lock. Two threads that miss on the same text both parse and
    // store it, which costs a slot but gives the same result.
    auto made = std::make_shared<ReadCatalogue>();
    made->text = text;
    made->listKey = listKey;
    // Failures are stored like successes, so a damaged text is not parsed again. Lines are
    // collected instead of logged, because the replay below serves hits and misses alike.
    made->ok = Read(text, listKey, made->descriptor, made->error,
                    [&](const std::string& line) { made->lines.push_back(line); });
    read = made;
    std::lock_guard lock(mutex);
    if (recent.size() < kRecent) recent.push_back(read);
    else recent[next++ % kRecent] = read;
  }
  if (log)
    for (const std::string& line : read->lines) log(line);
  if (!read->ok) {
    error = read->error;
    return false;
  }
  // A copy: the caller may change weights and ranges without touching the cached record.
  out = read->descriptor;
  return true;
}

namespace {

bool Read(std::string_view text, std::string_view listKey, CrossPromoDescriptor& out, std::string& error,
          const std::function<void(const std::string&)>& log) {
  io::Data doc;
  if (!io::Data::Parse(text, doc, error)) {
    error = "the catalogue is not valid JSON: " + error;
    return false;
  }
  if (!doc.isObject()) {
    error = "the catalogue is not a JSON object";
    return false;
  }
  const io::Data* list = doc.Get(listKey);
  if (!list || !list->isArray()) {
    error = "the catalogue has no \"" + std::string(listKey) + "\" list";
    return false;
  }
  // Filled on the side and moved to `out` at the end, so the failures above leave `out` as it was.
  CrossPromoDescriptor d;
  // Counted before filtering: five entries with two refused give AppsCount 5 and three Items.
  d.AppsCount = static_cast<int>(list->items().size());
  std::unordered_set<std::string> folded;  // ids in lower case, to catch names that differ only in case
  for (size_t i = 0; i < list->items().size(); ++i) {
    std::string why;
    auto app = ParseItem(list->items()[i], why, [&] { if (log) log("Null"); });
    if (app) {
      std::string lower = app->Id;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Only items that passed ParseItem enter the set, so a refused item does not reserve its id.
      // An exact repeat is caught here as well.
      if (!folded.insert(lower).second) {
        app.reset();
        why = "its id differs only in case from an earlier item's";
      }
    }
    if (!app) {
      if (log) log("CrossPromo: item " + std::to_string(i) + " skipped: " + why);
      continue;
    }
    d.Items.push_back(std::move(*app));
  }
  out = std::move(d);
  return true;
}

}  // namespace

std::string ResolveAddress(std::string_view base, std::string_view address) {
  if (address.find("://") != std::string_view::npos) return std::string(address);
  const size_t scheme = base.find("://");
  if (scheme == std::string_view::npos) return std::string(address);
  // The search starts past "://". Without a path hostEnd is npos and the origin below is the whole
  // base.
  const size_t hostEnd = base.find('/', scheme + 3);
  const std::string_view origin = base.substr(0, hostEnd);
  if (!address.empty() && address.front() == '/') return std::string(origin) + std::string(address);
  // The query is cut first, so a slash inside it is not taken for the end of the folder: path
  // "/promo/list.json?v=1/2" with "x.png" gives "/promo/x.png".
  std::string_view folder = base.substr(0, base.find_first_of("?#"));
  folder = hostEnd == std::string_view::npos ? origin : folder.substr(0, folder.rfind('/'));
  return std::string(folder) + "/" + std::string(address);
}

// Lays the weights end to end: 2, 3 and 5 give the ranges 0-2, 2-5 and 5-10 and 20, 30 and 50
// percent, so a draw of 4.1 returns index 1. The percentages need a second loop because the total
// is known only after the first.
int PickWeighted(std::vector<AppItem>& apps, eng::RandomSource& random,
                 const std::function<void(const std::string&)>& print) {
  if (apps.empty()) return -1;
  float total = 0;
  for (AppItem& app : apps) {
    AdWeight& w = app.m_Probability;
    if (w.m_ChanceWeight < 0) {
      if (print) print("You can't have negative weight on an item. Reseting item's weight to 0.");
      w.m_ChanceWeight = 0;
    } else {
      w.m_ChanceRangeFrom = total;
      total += w.m_ChanceWeight;
      w.m_ChanceRangeTo = total;
    }
  }
  for (AppItem& app : apps)
    app.m_Probability.m_ChancePercent = total > 0 ? app.m_Probability.m_ChanceWeight / total * 100.0f : 0.0f;
  // Both ends included, as the draw is specified.
  float draw = 0;
  // The distribution leaves out its upper bound, so the bound is moved one float up to let the
  // total itself be drawn. With a total of 0 the generator is not advanced.
  if (total > 0)
    draw = std::uniform_real_distribution<float>(0.0f, std::nextafter(total, std::numeric_limits<float>::max()))(
        random.generator());
  for (size_t i = 0; i < apps.size(); ++i) {
    const AdWeight& w = apps[i].m_Probability;
    // Strict on both sides: with the weights 2, 3 and 5, a draw of exactly 5 lies in no range and
    // falls through to index 0.
    if (w.m_ChanceRangeFrom < draw && w.m_ChanceRangeTo > draw) return static_cast<int>(i);
  }
  if (print) print("Item couldn't be picked... Be sure that you have at least one Promo Game");
  return 0;
}

}  // namespace crosspromo

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(InHouse) {
  r.Enum<InHouse>("InHouse", {IO_ENUM_VALUES(InHouse, Banner, Icon, Native, InhouseAd, AppOpen)});
}

IO_REGISTER(InHouseImageType) {
  r.Enum<InHouseImageType>("InHouseImageType", {IO_ENUM_VALUES(InHouseImageType, Icon, Render)});
}
