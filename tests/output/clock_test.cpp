/*
 * Checks the conversion between clock texts, time fields and the wording shown to users, and then
 * the reading of the current time. The text tests turn fixed strings into TClockTime values,
 * mostly through At, and compare the formatted or subtracted results, so they do not depend on the
 * real time. The last two tests set or unset TREVISK_CLOCK in the process environment, which
 * ClockNow consults, and each declares a ClockVariable before touching it.
 */
#include "output/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "../clock_variable.h"

namespace {

// Uses EXPECT because an ASSERT cannot return from a function that gives back a value. A text that
// fails to parse is reported, and the test goes on with whatever the fields hold.
TClockTime At(const char* text) {
  TClockTime time;
  EXPECT_TRUE(ParseClockText(text, time)) << text;
  return time;
}

TEST(ClockTextTest, WellFormedTextsGiveTheirFieldsAndDayOfWeek) {
  struct Case {
    const char* text;
    int year, month, day, dayOfWeek, hour, minute, second;
  };
  // The day of the week counts from Sunday as 0: 2023-01-01 gives 0 and Monday 2026-12-21 gives 1.
  // The dates around the end of February test the century rule, as 2000 is a leap year and 1900 is
  // not.
  const Case cases[] = {
      {"2026-12-21 12:05:00", 2026, 12, 21, 1, 12, 5, 0},  {"2000-02-29 00:00:00", 2000, 2, 29, 2, 0, 0, 0},
      {"2024-02-29 23:59:59", 2024, 2, 29, 4, 23, 59, 59}, {"1970-01-01 06:07:08", 1970, 1, 1, 4, 6, 7, 8},
      {"2023-01-01 11:59:30", 2023, 1, 1, 0, 11, 59, 30},  {"1900-03-01 01:02:03", 1900, 3, 1, 4, 1, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TClockTime time;
    ASSERT_TRUE(ParseClockText(c.text, time));
    EXPECT_EQ(time.Year, c.year);
    EXPECT_EQ(time.Month, c.month);
    EXPECT_EQ(time.Day, c.day);
    EXPECT_EQ(time.DayOfWeek, c.dayOfWeek);
    EXPECT_EQ(time.Hour, c.hour);
    EXPECT_EQ(time.Minute, c.minute);
    EXPECT_EQ(time.Second, c.second);
    // The text form stops at seconds, so the hundredths must be set to 0 and not left over.
    EXPECT_EQ(time.Hundredths, 0);
  }
}

TEST(ClockTextTest, MalformedTextsAreRefused) {
  // The form is exact: two digits in every field after the year, one space, and nothing behind the
  // seconds. The days are checked against the month and year, so 29 February is refused for 2023
  // and 1900, and year 0 is refused too.
  for (const char* text :
       {"", "2026-12-21", "2026-12-21 12:05", "2026-12-21 12:05:00 ", "2026-12-21T12:05:00",
        "2026/12/21 12:05:00", "2026-13-01 00:00:00", "2026-00-10 00:00:00", "2026-04-31 00:00:00",
        "2023-02-29 00:00:00", "1900-02-29 00:00:00", "2026-12-21 24:00:00", "2026-12-21 12:60:00",
        "2026-12-21 12:05:60", "0000-01-01 00:00:00", "2026-1-21 12:05:00", "2026-12-21 +1:05:00"}) {
    TClockTime time;
    EXPECT_FALSE(ParseClockText(text, time)) << text;
  }
  TClockTime time;
  EXPECT_FALSE(ParseClockText(nullptr, time));
}

TEST(ClockTextTest, DateTextNamesDayAndMonth) {
  // The day has no leading zero, but the year is filled up to four digits, as 0999 shows.
  EXPECT_EQ(DateText(At("2026-12-21 12:05:00")), "Mon, 21 December 2026");
  EXPECT_EQ(DateText(At("2023-01-01 00:00:00")), "Sun, 1 January 2023");
  EXPECT_EQ(DateText(At("2024-02-29 00:00:00")), "Thu, 29 February 2024");
  EXPECT_EQ(DateText(At("0999-07-04 00:00:00")), "Thu, 4 July 0999");
}

TEST(ClockTextTest, TimeTextUsesTheTwelveHourClock) {
  struct Case {
    const char* time;
    const char* text;
  };
  // Hours 0 and 12 both show as 12, with AM and PM telling them apart. Seconds are dropped and not
  // rounded, so 12:05:59 stays 12:05.
  const Case cases[] = {
      {"2026-12-21 12:05:59", "12:05 PM"}, {"2026-12-21 00:05:00", "12:05 AM"},
      {"2026-12-21 00:00:00", "12:00 AM"}, {"2026-12-21 11:59:00", "11:59 AM"},
      {"2026-12-21 13:00:00", "1:00 PM"},  {"2026-12-21 23:07:00", "11:07 PM"},
      {"2026-12-21 09:03:00", "9:03 AM"},
  };
  for (const Case& c : cases) EXPECT_EQ(TimeText(At(c.time)), c.text) << c.time;
}

TEST(ClockTextTest, ElapsedTextShowsHoursOnlyWhenThereAreAny) {
  struct Case {
    const char* start;
    const char* stop;
    const char* text;
  };
  // From 11:59:30 to 12:01:05 is 95 seconds, shown as 1:35. Seconds always take two digits, while
  // minutes are not padded even behind an hour count.
  const Case cases[] = {
      {"2026-12-21 11:59:30", "2026-12-21 12:01:05", "1:35 minute(s)"},
      {"2026-12-21 10:00:00", "2026-12-21 12:03:04", "2 hour(s), 3:04 minute(s)"},
      {"2026-12-21 10:00:00", "2026-12-21 10:00:00", "0:00 minute(s)"},
      {"2026-12-21 10:00:00", "2026-12-21 11:00:00", "1 hour(s), 0:00 minute(s)"},
      {"2026-12-21 10:00:00", "2026-12-21 10:59:59", "59:59 minute(s)"},
      // Across midnight and the end of a month and a year.
      {"2026-12-31 23:59:50", "2027-01-01 00:00:10", "0:20 minute(s)"},
      {"2026-12-21 22:00:00", "2026-12-22 01:30:00", "3 hour(s), 30:00 minute(s)"},
      // A clock set back gives no negative time.
      {"2026-12-21 12:00:00", "2026-12-21 11:00:00", "0:00 minute(s)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(ElapsedText(At(c.start), At(c.stop)), c.text);
  }
  // This overload takes hours, minutes and seconds that are already split.
  EXPECT_EQ(ElapsedText(2, 3, 4), "2 hour(s), 3:04 minute(s)");
  EXPECT_EQ(ElapsedText(0, 1, 35), "1:35 minute(s)");
}

TEST(ClockTextTest, SecondsBetweenCountsWholeDays) {
  // The same two calendar days are 48 hours apart in 2024, which has a 29 February, and 24 hours
  // apart in 2023.
  EXPECT_EQ(SecondsBetween(At("2024-02-28 12:00:00"), At("2024-03-01 12:00:00")), 2 * 86400);
  EXPECT_EQ(SecondsBetween(At("2023-02-28 12:00:00"), At("2023-03-01 12:00:00")), 86400);
  EXPECT_EQ(SecondsBetween(At("2026-12-21 11:59:30"), At("2026-12-21 12:01:05")), 95);
}

TEST(ClockNowTest, TheVariableFixesEveryReading) {
  ClockVariable restore;
  setenv("TREVISK_CLOCK", "2026-12-21 12:05:00", 1);
  const TClockTime now = ClockNow();
  EXPECT_EQ(DateText(now), "Mon, 21 December 2026");
  EXPECT_EQ(TimeText(now), "12:05 PM");
  EXPECT_EQ(DateTimeLine(), "Mon, 21 December 2026, 12:05 PM");
  EXPECT_EQ(SecondsBetween(now, ClockNow()), 0);

  // Changing the variable in the middle of the process must show in the next call, so its value
  // may not be kept from an earlier reading.
  setenv("TREVISK_CLOCK", "2027-01-02 00:10:00", 1);
  EXPECT_EQ(DateTimeLine(), "Sat, 2 January 2027, 12:10 AM");
}

TEST(ClockNowTest, WithoutAUsableVariableTheSystemClockIsRead) {
  ClockVariable restore;
  // An unset variable and one that does not parse must both fall back to the system clock.
  for (bool set : {false, true}) {
    if (set) {
      setenv("TREVISK_CLOCK", "tomorrow", 1);
    } else {
      unsetenv("TREVISK_CLOCK");
    }
    const TClockTime now = ClockNow();
    EXPECT_GE(now.Year, 2024);
    EXPECT_GE(now.Month, 1);
    EXPECT_LE(now.Month, 12);
    EXPECT_GE(now.Hundredths, 0);
    EXPECT_LE(now.Hundredths, 99);
    char text[64];
    // Writes the reading in the form ParseClockText accepts. Parsing it again checks the range of
    // every field and works out the day of the week from the date alone, for comparison with the
    // one ClockNow gave.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.Year, now.Month, now.Day, now.Hour,
                  now.Minute, now.Second);
    TClockTime parsed;
    ASSERT_TRUE(ParseClockText(text, parsed)) << text;
    EXPECT_EQ(parsed.DayOfWeek, now.DayOfWeek);
  }
}

}  // namespace
