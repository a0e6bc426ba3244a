#pragma once
// The wall clock and the date-time text of the reward box's completion time.
//
// Written form: local time as ISO 8601 without a zone, "yyyy-MM-ddTHH:mm:ss" ("2026-12-23T16:05:00"),
// the same on every device language and region.
//
// Read back: that form, a space instead of the "T", and the culture-dependent forms that older builds
// wrote: day, month and year separated by "/", "." or "-" in either order ("12/23/2026 4:05:00 PM",
// "23/12/2026 16:05:00", "23.12.2026 16:05:00"), year first ("2026/12/23 16:05:00"), a 12-hour clock
// with "AM"/"PM", and seconds left out. When a text fits both day-first and month-first (04/05/2026), the
// earlier date is taken, so a cool-down read from it never lasts longer than it should.
#include <string>
#include <string_view>

namespace menu {

// Unix seconds now, on the reward package's clock (the system clock at start-up plus the session's real
// time), so that the world side moves every reward timer of a session with one clock.
long long NowUnixSeconds();

std::string RewardDateTimeText(long long unixSeconds);
// False, leaving `unixSeconds` unchanged, for a text of no known form or not a real date-time.
bool ParseRewardDateTime(std::string_view text, long long& unixSeconds);

}  // namespace menu
