/*
 * Supplies the time for reports, either from the system or from a fixed text in the environment,
 * and turns it into date, time and duration texts. ClockNow tries ParseClockText first and falls
 * back to SystemNow; both fill a TClockTime, which the text functions format. Weekdays of parsed
 * dates and the seconds between two times rest on one day count, DaysFromCivil, so they work
 * across months and years.
 */
#include "output/clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

// Starts with Sunday to match tm_wday and DayOfWeek, which both use 0 for it.
constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table.
int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // January and February count as the end of the previous year, which puts a leap day last and
  // keeps it from shifting other months.
  year -= month <= 2;
  // Rounds down for negative years too: year -1 gives era -1 and year 399 within it.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // For 1970-01-01 the era is 4 and the day within it 135080, so 584388 + 135080 - 719468 gives 0.
  return era * 146097 + dayOfEra - 719468;
}

int DayOfWeek(int year, int month, int day) {
  const int64_t days = DaysFromCivil(year, month, day);  // 1970-01-01 was a Thursday
  // Day 0 gives 4, Thursday. The second remainder handles dates before 1970: day -5 gives -1, then
  // 6, Saturday.
  return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

bool ReadDigits(const char* text, int count, int& value) {
  value = 0;
  for (int i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

TClockTime SystemNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  TClockTime time;
  time.Year = static_cast<int16_t>(local.tm_year + 1900);
  time.Month = static_cast<int16_t>(local.tm_mon + 1);
  time.Day = static_cast<int16_t>(local.tm_mday);
  time.DayOfWeek = static_cast<int16_t>(local.tm_wday);
  time.Hour = static_cast<int16_t>(local.tm_hour);
  time.Minute = static_cast<int16_t>(local.tm_min);
  time.Second = static_cast<int16_t>(std::min(local.tm_sec, 59));  // a leap second reads as :59
  // Taken from the same reading as the seconds, so the two agree; 123456789 nanoseconds give 12.
  time.Hundredths = static_cast<int16_t>(now.tv_nsec / 10'000'000);
  return time;
}

}  // namespace

TClockTime ClockNow() {
  // Read every time, so that a test can set and unset the variable.
  if (const char* fixed = std::getenv("TREVISK_CLOCK")) {
    TClockTime time;
    if (ParseClockText(fixed, time)) return time;
  }
  return SystemNow();
}

bool ParseClockText(const char* text, TClockTime& time) {
  if (text == nullptr) return false;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The tests run left to right and stop at the first mismatch, so a short text fails at its
  // terminator and nothing beyond it is read.
  if (!ReadDigits(text, 4, year) || text[4] != '-' || !ReadDigits(text + 5, 2, month) || text[7] != '-' ||
      !ReadDigits(text + 8, 2, day) || text[10] != ' ' || !ReadDigits(text + 11, 2, hour) ||
      text[13] != ':' || !ReadDigits(text + 14, 2, minute) || text[16] != ':' ||
      !ReadDigits(text + 17, 2, second) || text[19] != '\0') {
    return false;
  }
  // The month is checked before DaysInMonth uses it. Digits cannot give negative values, so hours,
  // minutes and seconds need just an upper bound. `time` is unchanged on failure.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    return false;
  }
  time.Year = static_cast<int16_t>(year);
  time.Month = static_cast<int16_t>(month);
  time.Day = static_cast<int16_t>(day);
  time.DayOfWeek = static_cast<int16_t>(DayOfWeek(year, month, day));
  time.Hour = static_cast<int16_t>(hour);
  time.Minute = static_cast<int16_t>(minute);
  time.Second = static_cast<int16_t>(second);
  time.Hundredths = 0;
  return true;
}

int32_t SecondsBetween(const TClockTime& start, const TClockTime& stop) {
  auto seconds = [](const TClockTime& t) {
    return DaysFromCivil(t.Year, t.Month, t.Day) * 86400 + t.Hour * 3600 + t.Minute * 60 + t.Second;
  };
  // Hundredths are ignored; 23:59:50 to 00:00:10 on the next day gives 20.
  const int64_t elapsed = seconds(stop) - seconds(start);
  return static_cast<int32_t>(std::clamp<int64_t>(elapsed, 0, std::numeric_limits<int32_t>::max()));
}

std::string DateText(const TClockTime& time) {
  // A field out of range yields an empty name instead of an access outside the table.
  const char* day = time.DayOfWeek >= 0 && time.DayOfWeek < 7 ? kDayNames[time.DayOfWeek] : "";
  const char* month = time.Month >= 1 && time.Month <= 12 ? kMonthNames[time.Month - 1] : "";
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d %s %04d", day, time.Day, month, time.Year);
  return text;
}

std::string TimeText(const TClockTime& time) {
  // Hours 0 and 12 both show as 12, and 13 as 1, so 00:05 reads "12:05 AM".
  const int hour = time.Hour % 12 == 0 ? 12 : time.Hour % 12;
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d %s", hour, time.Minute, time.Hour < 12 ? "AM" : "PM");
  return text;
}

std::string DateTimeLine() {
  // One reading serves both texts, so they cannot fall on different sides of midnight.
  const TClockTime now = ClockNow();
  return DateText(now) + ", " + TimeText(now);
}

std::string ElapsedText(int hours, int minutes, int seconds) {
  char text[96];
  if (hours != 0) {
    std::snprintf(text, sizeof text, "%d hour(s), %d:%02d minute(s)", hours, minutes, seconds);
  } else {
    std::snprintf(text, sizeof text, "%d:%02d minute(s)", minutes, seconds);
  }
  return text;
}

std::string ElapsedText(const TClockTime& start, const TClockTime& stop) {
  const int32_t seconds = SecondsBetween(start, stop);
  // 3725 seconds split into 1, 2 and 5, giving "1 hour(s), 2:05 minute(s)".
  return ElapsedText(seconds / 3600, seconds % 3600 / 60, seconds % 60);
}
