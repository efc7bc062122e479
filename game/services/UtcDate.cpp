// Civil dates from day counts (proleptic Gregorian calendar), without the C library's time-zone state.
#include "game/services/UtcDate.h"

#include <ctime>

namespace {

constexpr int64_t kSecondsPerDay = 86400;

int64_t FloorDivide(int64_t value, int64_t divisor) {
  const int64_t quotient = value / divisor;
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

UtcDate UtcDateOf(int64_t seconds) {
  const int64_t days = FloorDivide(seconds, kSecondsPerDay);
  const int64_t secondOfDay = seconds - days * kSecondsPerDay;
  // Days counted from 1 March of year 0, in eras of 400 years, so the leap day ends each counted year.
  const int64_t shifted = days + 719468;
  const int64_t era = FloorDivide(shifted, 146097);
  const int64_t dayOfEra = shifted - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfMarchYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthFromMarch = (5 * dayOfMarchYear + 2) / 153;
  UtcDate date;
  date.day = static_cast<int32_t>(dayOfMarchYear - (153 * monthFromMarch + 2) / 5 + 1);
  date.month = static_cast<int32_t>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  const int64_t year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
  date.year = static_cast<int32_t>(year);
  // Day of the year from 1 January: March-based days shifted by January and February.
  const int64_t janFeb = IsLeapYear(year) ? 60 : 59;
  date.dayOfYear = static_cast<int32_t>(date.month <= 2 ? dayOfMarchYear - 306 : dayOfMarchYear + janFeb);
  date.hour = static_cast<int32_t>(secondOfDay / 3600);
  date.minute = static_cast<int32_t>(secondOfDay / 60 % 60);
  date.second = static_cast<int32_t>(secondOfDay % 60);
  return date;
}

int32_t UtcDayNumber(int64_t seconds) { return static_cast<int32_t>(FloorDivide(seconds, kSecondsPerDay)); }

int64_t CurrentUtcSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
