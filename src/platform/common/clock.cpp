/*
 * Reads the system clocks in microseconds and derives the program's date and time of day from UTC
 * plus the caller's offset. The floor quotient of that sum by a day's length is the day number,
 * and the remainder is the time of day. DaysFromCivil and CivilFromDays turn dates into day
 * numbers and back. The setters work out the wanted moment and store only its distance from the
 * machine's clock, so the program's time runs on from there.
 */
#include "platform/common/clock.h"

#include <cerrno>
#include <ctime>

namespace kal::platform {
namespace {

constexpr int64_t kMicrosPerSecond = 1'000'000;
constexpr int64_t kMicrosPerHour = 3600 * kMicrosPerSecond;
constexpr int64_t kMicrosPerDay = 24 * kMicrosPerHour;
constexpr int64_t kTicksPerHour = 65535;

// A failed call leaves the zeroed timespec, which gives 0; nanoseconds are cut to whole
// microseconds.
int64_t Micros(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<int64_t>(ts.tv_sec) * kMicrosPerSecond + ts.tv_nsec / 1000;
}

// Division and remainder rounding towards minus infinity, so moments before 1970 still
// fall on the right day.
int64_t FloorDiv(int64_t a, int64_t b) {
  // C++ division rounds towards zero, so a remainder with unlike signs needs one less:
  // FloorDiv(-1, 10) is -1 and FloorMod(-1, 10) is 9.
  return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}
int64_t FloorMod(int64_t a, int64_t b) {
  return a - FloorDiv(a, b) * b;
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; SetProgramDate tests it before calling.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar. The year is
// counted from March so that the leap day falls at its end; 400 years are 146097 days.
int64_t DaysFromCivil(int year, int month, int day) {
  int64_t y = month <= 2 ? year - 1 : year;
  int64_t era = FloorDiv(y, 400);
  int64_t yearOfEra = y - era * 400;                               // 0..399
  int64_t monthFromMarch = month > 2 ? month - 3 : month + 9;      // 0..11
  // The fraction gives the days before each month counted from March: 0, 31, 61, 92 and so on.
  int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + (day - 1);  // 0..365
  int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;  // 719468: days from 0000-03-01 to 1970-01-01
}

CalendarDate CivilFromDays(int64_t days) {
  int64_t shifted = days + 719468;
  int64_t era = FloorDiv(shifted, 146097);
  int64_t dayOfEra = shifted - era * 146097;  // 0..146096
  // The corrections take out the leap days so that the division by 365 stays exact: the last day,
  // 146096, gives (146096 - 100 + 4 - 1) / 365 = 399, not 400.
  int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // 0..399
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Inverts the month formula above: day 306 gives 1532 / 153 = 10, which is January.
  int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;  // 0..11
  CalendarDate date;
  date.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  date.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

int64_t ProgramMicros(Clock& clock, const ProgramTime& time) {
  return clock.UtcMicros() + time.offsetMicros;
}

}  // namespace

int64_t SystemClock::UtcMicros() {
  return Micros(CLOCK_REALTIME);
}

int64_t SystemClock::MonotonicMicros() {
  return Micros(CLOCK_MONOTONIC);
}

void SystemClock::SleepMicros(int64_t micros) {
  if (micros <= 0) return;
  timespec left{static_cast<time_t>(micros / kMicrosPerSecond),
                static_cast<long>((micros % kMicrosPerSecond) * 1000)};
  // A signal ends nanosleep early with the rest of the time stored in `left`, so the loop sleeps
  // only the remainder; another error ends it.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

uint32_t TickCountSinceMidnight(Clock& clock, const ProgramTime& time) {
  return TickCountSinceMidnightAt(clock.UtcMicros(), time);
}

uint32_t TickCountSinceMidnightAt(int64_t utcMicros, const ProgramTime& time) {
  int64_t microsOfDay = FloorMod(utcMicros + time.offsetMicros, kMicrosPerDay);
  // Multiplying first keeps the fraction of an hour; a day's product is below 6e15 and fits in 64
  // bits.
  return static_cast<uint32_t>(microsOfDay * kTicksPerHour / kMicrosPerHour);
}

CalendarDate ProgramDate(Clock& clock, const ProgramTime& time) {
  return CivilFromDays(FloorDiv(ProgramMicros(clock, time), kMicrosPerDay));
}

bool SetProgramTime(Clock& clock, ProgramTime& time, int hours, int minutes, int seconds) {
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59) {
    return false;
  }
  // One reading serves both the day and the offset; a second one could fall past midnight and
  // disagree with the first.
  int64_t machine = clock.UtcMicros();
  int64_t day = FloorDiv(machine + time.offsetMicros, kMicrosPerDay);
  int64_t wanted =
      day * kMicrosPerDay + (hours * 3600LL + minutes * 60LL + seconds) * kMicrosPerSecond;
  time.offsetMicros = wanted - machine;
  return true;
}

bool SetProgramDate(Clock& clock, ProgramTime& time, int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    return false;
  }
  int64_t machine = clock.UtcMicros();
  // The time of day on the program's clock is kept to the microsecond, so only the date changes.
  int64_t microsOfDay = FloorMod(machine + time.offsetMicros, kMicrosPerDay);
  int64_t wanted = DaysFromCivil(year, month, day) * kMicrosPerDay + microsOfDay;
  time.offsetMicros = wanted - machine;
  return true;
}

}  // namespace kal::platform
