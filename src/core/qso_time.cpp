/*
 * Turns timer ticks and the program's date into the fixed-width texts a contact stores, and reads
 * such texts back into minutes. Both tick texts go through the same split into hour, minute and
 * second, so the running clock and a contact's time agree for the same tick count. In the other
 * direction date and time are parsed separately into optionals, and a text that is no real date or
 * time gives no value.
 */
#include "core/qso_time.h"

#include <array>

namespace kal::core {
namespace {

// The tick arithmetic of the PC timer: 65535 ticks an hour, 1092 a minute.
constexpr uint32_t kTicksPerHour = 65535;
constexpr uint32_t kTicksPerMinute = 1092;
constexpr double kTicksPerSecond = 18.21;
constexpr uint32_t kTicksPerDay = 24 * kTicksPerHour;  // 1,572,840

struct HourMinuteSecond {
  uint32_t h, m, s;
};

// Splits a tick count into hours, minutes and seconds. The arithmetic gives minute 60 for
// the last 15 ticks of each hour and hour 24 for the last 200 ticks of the day; those
// moments are the last second of the hour and of the day, and are shown as such
// (mm:ss = 59:59, 23:59:59), so the clock never shows a time that goes back.
HourMinuteSecond SplitTicks(uint32_t ticks) {
  if (ticks >= kTicksPerDay) return {23, 59, 59};
  uint32_t h = ticks / kTicksPerHour;
  uint32_t r = ticks % kTicksPerHour;
  uint32_t m = r / kTicksPerMinute;
  if (m >= 60) return {h, 59, 59};
  // The remainder is at most 1091, and 1091 / 18.21 is 59.9, so the cut-off value never reaches
  // 60.
  auto s = static_cast<uint32_t>(static_cast<double>(r % kTicksPerMinute) / kTicksPerSecond);
  return {h, m, s};
}

std::string TwoDigits(uint32_t value) {
  // Only the last two digits are kept: 123 gives "23".
  return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

uint8_t BcdByte(int value) {
  // The century is dropped here: 2024 becomes 24 and then the byte 0x24, which BcdPairText shows
  // as "24".
  int v = value % 100;
  return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}

std::optional<int> DecimalPair(std::string_view text, std::size_t pos) {
  if (text.size() < pos + 2) return std::nullopt;
  char tens = text[pos], ones = text[pos + 1];
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return std::nullopt;
  return (tens - '0') * 10 + (ones - '0');
}

// Days since 1 January 1970 of a proleptic Gregorian date.
int64_t DaysFromCivil(int year, int month, int day) {
  // January and February count as months 10 and 11 of the year before, which puts the leap day at
  // the end of the counted year. 1 January 1970 becomes year 1969, era 4, year 369 of the era and
  // day 306 of the year; 584388 + 135080 - 719468 gives day 0.
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 13> kDays = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month)];
}

std::optional<int64_t> DayOf(std::string_view ddmmyy) {
  auto day = DecimalPair(ddmmyy, 0), month = DecimalPair(ddmmyy, 2), yy = DecimalPair(ddmmyy, 4);
  // DecimalPair looks only at its two characters, so the size test is what refuses a text with
  // something after the sixth.
  if (!day || !month || !yy || ddmmyy.size() != 6) return std::nullopt;
  // 91 means 1991, while 90 means 2090.
  int year = (*yy > 90 ? 1900 : 2000) + *yy;
  // The month must be tested before DaysInMonth is called, because it is the index into a table of
  // 13 entries.
  if (*month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(year, *month)) {
    return std::nullopt;
  }
  return DaysFromCivil(year, *month, *day);
}

std::optional<int> MinuteOfDay(std::string_view hhmm) {
  auto hours = DecimalPair(hhmm, 0), mins = DecimalPair(hhmm, 2);
  if (!hours || !mins || hhmm.size() != 4 || *hours > 23 || *mins > 59) return std::nullopt;
  return *hours * 60 + *mins;
}

}  // namespace

std::optional<int64_t> QsoMinute(std::string_view ddmmyy, std::string_view hhmm) {
  std::optional<int64_t> day = DayOf(ddmmyy);
  std::optional<int> minute = MinuteOfDay(hhmm);
  if (!day || !minute) return std::nullopt;
  // 010100 at 0000 is day 10957, so minute 15778080.
  return *day * 24 * 60 + *minute;
}

bool IsQsoTime(std::string_view hhmm) {
  return MinuteOfDay(hhmm).has_value();
}

bool IsQsoDate(std::string_view ddmmyy) {
  return DayOf(ddmmyy).has_value();
}

std::string ClockTextForTicks(uint32_t ticks) {
  HourMinuteSecond t = SplitTicks(ticks);
  return TwoDigits(t.h) + ":" + TwoDigits(t.m) + ":" + TwoDigits(t.s);
}

std::string ClockText(platform::Clock& clock, const platform::ProgramTime& time) {
  return ClockTextForTicks(platform::TickCountSinceMidnight(clock, time));
}

std::string QsoTimeTextForTicks(uint32_t ticks) {
  HourMinuteSecond t = SplitTicks(ticks);
  return TwoDigits(t.h) + TwoDigits(t.m);
}

std::string QsoTimeText(platform::Clock& clock, const platform::ProgramTime& time) {
  return QsoTimeTextForTicks(platform::TickCountSinceMidnight(clock, time));
}

std::string BcdPairText(uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string{kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

std::string QsoDateText(platform::Clock& clock, const platform::ProgramTime& time) {
  // The date is fetched once, so day, month and year belong to the same day even around midnight.
  platform::CalendarDate date = platform::ProgramDate(clock, time);
  return BcdPairText(BcdByte(date.day)) + BcdPairText(BcdByte(date.month)) +
         BcdPairText(BcdByte(date.year));
}

}  // namespace kal::core
