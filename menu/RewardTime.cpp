/*
 * Writes and reads the reward cycle's completion time as local date-time text. RewardDateTimeText
 * produces one fixed form, and ParseRewardDateTime accepts that form and several regional ones.
 * The parser walks the text once with Scanner, collects the possible year, month and day orders,
 * and lets LocalToUnix drop those that are no real date. Both directions use the local time zone,
 * so a text carried to another zone reads as a different moment.
 */
#include "menu/RewardTime.h"

#include <fmt/format.h>

#include <array>
#include <cctype>
#include <cmath>
#include <ctime>
#include <optional>
#include <vector>

#include "platform/sdk/rewards/Rewards.h"

namespace menu {

long long NowUnixSeconds() { return static_cast<long long>(std::floor(sdk::rewards::RewardClock::Get().Now())); }

std::string RewardDateTimeText(long long unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 print as 2026-12.
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour, local.tm_min, local.tm_sec);
}

namespace {

// A run of digits: its value and how many digits it had.
struct Number {
  int value = 0;
  // Kept because the value loses leading zeros, and the parser tells the year from the day by the
  // number of digits.
  size_t digits = 0;
};

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}
  bool done() const { return at_ >= text_.size(); }
  // The '\0' at the end matches no separator, so callers can compare without testing done() first.
  char peek() const { return done() ? '\0' : text_[at_]; }
  void skip() { ++at_; }
  void skipSpaces() {
    while (!done() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  std::optional<Number> number(size_t maxDigits) {
    Number n;
    while (!done() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      // A run that is too long fails as a whole instead of being split. The limits used below, at
      // most 7, also keep the value well within int.
      if (++n.digits > maxDigits) return std::nullopt;
      n.value = n.value * 10 + (text_[at_] - '0');
      ++at_;
    }
    if (n.digits == 0) return std::nullopt;
    return n;
  }
  std::string_view rest() const { return text_.substr(at_); }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// Local calendar time to unix seconds; nullopt for a date that does not exist (31 February).
std::optional<long long> LocalToUnix(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59)
    return std::nullopt;
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // -1 leaves it to mktime to work out whether daylight saving applies on that date.
  local.tm_isdst = -1;
  // mktime works on a copy because it normalises its argument: 31 February comes back as a day in
  // early March, and comparing day and month exposes it.
  std::tm check = local;
  std::time_t t = std::mktime(&check);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  if (check.tm_mday != day || check.tm_mon != month - 1) return std::nullopt;
  return static_cast<long long>(t);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

bool ParseRewardDateTime(std::string_view text, long long& unixSeconds) {
  Scanner s(text);
  s.skipSpaces();

  // Date: three numbers with one separator; the year is the four-digit one, first or last.
  std::optional<Number> first = s.number(4);
  if (!first) return false;
  char sep = s.peek();
  if (sep != '/' && sep != '.' && sep != '-') return false;
  s.skip();
  std::optional<Number> second = s.number(2);
  if (!second || s.peek() != sep) return false;
  s.skip();
  std::optional<Number> third = s.number(4);
  if (!third) return false;
  if (s.peek() == '.') s.skip();  // "23.12.2026." in some regions

  // (year, month, day) readings of the date.
  std::vector<std::array<int, 3>> dates;
  // Four digits mark the year, so a date such as 05/06/07 names none and is refused.
  if (first->digits == 4 && third->digits <= 2) {
    dates.push_back({first->value, second->value, third->value});
  } else if (third->digits == 4 && first->digits <= 2) {
    // 05/06/2026 may be 6 May or 5 June, so both readings are kept. For 23.12.2026 the first has
    // month 23, which LocalToUnix rejects.
    dates.push_back({third->value, first->value, second->value});  // month first
    dates.push_back({third->value, second->value, first->value});  // day first
  } else {
    return false;
  }

  // Time: "T" or spaces, then H:mm with optional :ss (and a fraction of a second), then AM/PM.
  if (s.peek() == 'T') s.skip();
  s.skipSpaces();
  std::optional<Number> hour = s.number(2);
  if (!hour || s.peek() != ':') return false;
  s.skip();
  std::optional<Number> minute = s.number(2);
  if (!minute || minute->digits != 2) return false;
  int secondValue = 0;
  if (s.peek() == ':') {
    s.skip();
    std::optional<Number> sec = s.number(2);
    if (!sec || sec->digits != 2) return false;
    secondValue = sec->value;
    if (s.peek() == '.' || s.peek() == ',') {
      s.skip();
      // Up to seven fraction digits are accepted and dropped.
      if (!s.number(7)) return false;
    }
  }
  s.skipSpaces();
  std::string_view suffix = s.rest();
  while (!suffix.empty() && std::isspace(static_cast<unsigned char>(suffix.back()))) suffix.remove_suffix(1);
  int hourValue = hour->value;
  if (!suffix.empty()) {
    bool pm = EqualsIgnoreCase(suffix, "PM");
    if (!pm && !EqualsIgnoreCase(suffix, "AM")) return false;
    if (hourValue < 1 || hourValue > 12) return false;
    // The remainder turns 12 into 0, so 12 AM is hour 0, 12 PM is 12 and 3 PM is 15.
    hourValue = hourValue % 12 + (pm ? 12 : 0);
  }

  std::optional<long long> earliest;
  for (auto& [year, month, day] : dates) {
    std::optional<long long> t = LocalToUnix(year, month, day, hourValue, minute->value, secondValue);
    // The earlier reading wins, so an ambiguous date can make the cool-down seem further along but
    // never lengthen it.
    if (t && (!earliest || *t < *earliest)) earliest = t;
  }
  if (!earliest) return false;
  // Written only on success; after a failed read the caller's value is unchanged.
  unixSeconds = *earliest;
  return true;
}

}  // namespace menu
