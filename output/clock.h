// The wall clock of reports: date, time and elapsed-time texts.
//
// When the environment variable TREVISK_CLOCK holds "YYYY-MM-DD HH:MM:SS" every reading comes from
// it (and elapsed times are then 0), so that reports are reproducible; a malformed value is ignored.
#pragma once

#include <cstdint>
#include <string>

struct TClockTime {
  int16_t Year = 0;
  int16_t Month = 0;      // 1..12
  int16_t Day = 0;        // 1..31
  int16_t DayOfWeek = 0;  // 0 = Sunday
  int16_t Hour = 0;
  int16_t Minute = 0;
  int16_t Second = 0;
  int16_t Hundredths = 0;
};

// The current local time, or the fixed time of TREVISK_CLOCK.
TClockTime ClockNow();
// Parses "YYYY-MM-DD HH:MM:SS" (the day of week is computed); false when the text is malformed.
bool ParseClockText(const char* text, TClockTime& time);
// Seconds from `start` to `stop`, dates included, so a command running across midnight is timed
// right; 0 when the clock went backwards.
int32_t SecondsBetween(const TClockTime& start, const TClockTime& stop);

// "Mon, 21 December 2026"
std::string DateText(const TClockTime& time);
// "12:05 PM"
std::string TimeText(const TClockTime& time);
// DateText + ", " + TimeText of the current clock.
std::string DateTimeLine();
// The elapsed-time text: "[h hour(s), ]m:ss minute(s)".
std::string ElapsedText(int hours, int minutes, int seconds);
// The elapsed-time text of the time from `start` to `stop`.
std::string ElapsedText(const TClockTime& start, const TClockTime& stop);
