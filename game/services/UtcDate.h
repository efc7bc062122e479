// Calendar dates in UTC from seconds since 1970, and whole day numbers that keep counting across new years.
#pragma once

#include <cstdint>

// A moment in UTC broken into its calendar parts.
struct UtcDate {
  int32_t year = 1970;
  int32_t month = 1;      // 1 to 12
  int32_t day = 1;        // 1 to 31
  int32_t dayOfYear = 0;  // 0 to 365
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
};

// The calendar parts of a time in seconds since 1970 (earlier times count backwards).
UtcDate UtcDateOf(int64_t seconds);

// Whole days since 1 January 1970 (UTC); it never wraps, so day comparisons hold across the new year.
int32_t UtcDayNumber(int64_t seconds);

// The current time in seconds since 1970.
int64_t CurrentUtcSeconds();
