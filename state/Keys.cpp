#include "state/Keys.h"

#include <ctime>
#include <ostream>

#include <fmt/format.h>

#include "platform/store/PlayerPrefs.h"

namespace Keys {

namespace PP = eng::PlayerPrefs;

bool IntKey::Has() const { return PP::HasKey(name); }
int IntKey::Get() const { return PP::GetInt(name, def); }
void IntKey::Set(int value) const { PP::SetInt(name, value); }
void IntKey::Delete() const { PP::DeleteKey(name); }

bool FloatKey::Has() const { return PP::HasKey(name); }
float FloatKey::Get() const { return PP::GetFloat(name, def); }
void FloatKey::Set(float value) const { PP::SetFloat(name, value); }

bool TextKey::Has() const { return PP::HasKey(name); }
std::string TextKey::Get() const { return PP::GetString(name, def); }
void TextKey::Set(const std::string& value) const { PP::SetString(name, value); }

bool operator==(const IntKey& k, std::string_view name) { return k.name == name; }
bool operator==(const FloatKey& k, std::string_view name) { return k.name == name; }
bool operator==(const TextKey& k, std::string_view name) { return k.name == name; }
std::ostream& operator<<(std::ostream& os, const IntKey& k) { return os << k.name; }
std::ostream& operator<<(std::ostream& os, const FloatKey& k) { return os << k.name; }
std::ostream& operator<<(std::ostream& os, const TextKey& k) { return os << k.name; }

IntKey MenuItem(int character, std::string_view kind, int item) {
  return IntKey{fmt::format("p{}{}{}", character, kind, item), 0};
}
IntKey MenuHair(int character, int item) { return MenuItem(character, "hair", item); }
IntKey MenuEye(int character, int item) { return MenuItem(character, "eye", item); }
IntKey MenuCloth(int character, int item) { return MenuItem(character, "cloth", item); }

IntKey WardrobeItem(std::string_view kind, int item) { return IntKey{fmt::format("{}{}", kind, item), 0}; }
IntKey WardrobeHair(int item) { return WardrobeItem("hair", item); }
IntKey WardrobeEye(int item) { return WardrobeItem("eye", item); }
IntKey WardrobeCloth(int item) { return WardrobeItem("cloth", item); }

IntKey PetBuy(int pet) { return IntKey{fmt::format("Pet{}buy", pet), 0}; }

std::string RewardsCompletionDateTimeGet() {
  return PP::GetString(RewardsCompletionDateTime.name, NowDateTimeText());
}

std::string DateTimeText(long long unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", local.tm_mon + 1, local.tm_mday,
                     local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
}

std::string NowDateTimeText() { return DateTimeText(static_cast<long long>(std::time(nullptr))); }

bool ParseDateTimeText(std::string_view text, long long& unixSeconds) {
  // Exactly "MM/dd/yyyy HH:mm:ss".
  if (text.size() != 19) return false;
  static constexpr std::string_view shape = "00/00/0000 00:00:00";
  for (size_t i = 0; i < shape.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == '0' ? !digit : text[i] != shape[i]) return false;
  }
  auto num = [&](size_t at, size_t len) {
    int v = 0;
    for (size_t i = at; i < at + len; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  std::tm local{};
  local.tm_mon = num(0, 2) - 1;
  local.tm_mday = num(3, 2);
  local.tm_year = num(6, 4) - 1900;
  local.tm_hour = num(11, 2);
  local.tm_min = num(14, 2);
  local.tm_sec = num(17, 2);
  local.tm_isdst = -1;
  if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1 || local.tm_mday > 31 || local.tm_hour > 23 ||
      local.tm_min > 59 || local.tm_sec > 60)
    return false;
  std::tm check = local;
  std::time_t t = std::mktime(&check);
  if (t == static_cast<std::time_t>(-1)) return false;
  // mktime normalises 31 February into March; such a text is not a date.
  if (check.tm_mday != local.tm_mday || check.tm_mon != local.tm_mon) return false;
  unixSeconds = static_cast<long long>(t);
  return true;
}

}  // namespace Keys
