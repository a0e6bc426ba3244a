/*
 * Checks how reward times are written as text and read back. The written form must survive a round
 * trip, older culture-dependent forms must give the same number of seconds as their ISO
 * equivalent, and anything else must be refused. No menu or clock is needed, since the functions
 * work on their arguments alone.
 */
#include <gtest/gtest.h>

#include "menu/RewardTime.h"

namespace {

// Takes any readable form, not just ISO. An unreadable text is reported as a failure and gives 0.
long long Iso(const char* text) {
  long long t = 0;
  EXPECT_TRUE(menu::ParseRewardDateTime(text, t)) << text;
  return t;
}

}  // namespace

TEST(RewardTimeTest, WrittenFormRoundTrips) {
  // Includes a leap day and the last second of a day, where date arithmetic slips most easily.
  for (const char* iso : {"2026-12-23T16:05:00", "2024-02-29T00:00:00", "1999-01-01T23:59:59"}) {
    long long t = Iso(iso);
    EXPECT_EQ(menu::RewardDateTimeText(t), iso);
  }
}

TEST(RewardTimeTest, OlderCultureFormsReadAsTheSameTime) {
  struct Case {
    const char* text;
    const char* same;
  } cases[] = {
      {"12/23/2026 4:05:00 PM", "2026-12-23T16:05:00"},
      {"12/23/2026 4:05:00 pm", "2026-12-23T16:05:00"},
      {"23/12/2026 16:05:00", "2026-12-23T16:05:00"},
      {"23.12.2026 16:05:00", "2026-12-23T16:05:00"},
      {"23-12-2026 16:05", "2026-12-23T16:05:00"},
      {"2026/12/23 16:05:00", "2026-12-23T16:05:00"},
      {"2026-12-23 16:05:00", "2026-12-23T16:05:00"},
      {"12/23/2026 16:05:00", "2026-12-23T16:05:00"},  // an earlier build's fixed month-first form
      {"1/2/2026 12:00:00 AM", "2026-01-02T00:00:00"},  // midnight on a 12-hour clock; month first (earlier)
      {"1/2/2026 12:30:00 PM", "2026-01-02T12:30:00"},
      {"  12/23/2026 4:05:00 PM  ", "2026-12-23T16:05:00"},
      {"2026-12-23T16:05:00.1234567", "2026-12-23T16:05:00"},
  };
  // 12 AM becomes hour 0, 12:30 PM stays 12:30, and fractions of a second are dropped.
  for (const Case& c : cases) EXPECT_EQ(Iso(c.text), Iso(c.same)) << c.text;
}

TEST(RewardTimeTest, DayOrMonthFirstTakesTheEarlierDate) {
  // 04/05/2026 is 5 April month first, 4 May day first.
  EXPECT_EQ(Iso("04/05/2026 10:00:00"), Iso("2026-04-05T10:00:00"));
  // The same pair swapped: 4 May month first, 5 April day first, so April wins again.
  EXPECT_EQ(Iso("05/04/2026 10:00:00"), Iso("2026-04-05T10:00:00"));
  // Only one reading is a date: 13 cannot be a month.
  EXPECT_EQ(Iso("05/13/2026 10:00:00"), Iso("2026-05-13T10:00:00"));
  EXPECT_EQ(Iso("13/05/2026 10:00:00"), Iso("2026-05-13T10:00:00"));
}

TEST(RewardTimeTest, TextsThatAreNoDateTimeAreRefused) {
  for (const char* bad : {"", "garbage", "12/23/2026", "16:05:00", "31/02/2026 10:00:00", "02/30/2026 10:00:00",
                          "12/23/2026 25:00:00", "12/23/2026 13:05:00 PM", "12/23/2026 0:05:00 AM",
                          "12/23/2026 4:5:00 PM", "12/23/26 4:05:00 PM", "12-23/2026 16:05:00",
                          "12/23/2026 16:05:00 XM", "2026-12-23T16:05:00Z", "99999/12/23 16:05:00",
                          "12/23/2026 16:05:60"}) {
    // A value that no parse produced, to show that a refused text leaves the output untouched.
    long long t = 42;
    EXPECT_FALSE(menu::ParseRewardDateTime(bad, t)) << bad;
    EXPECT_EQ(t, 42) << bad;
  }
}
