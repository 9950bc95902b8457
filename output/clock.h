// The wall clock of reports: date, time and elapsed-time texts.
//
// When the environment variable TREVISK_CLOCK holds "YYYY-MM-DD HH:MM:SS" every reading comes from
// it (and elapsed times are then 0), so that reports are reproducible.
#pragma once

#include <cstdint>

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
