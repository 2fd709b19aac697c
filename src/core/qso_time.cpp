#include "core/qso_time.h"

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
  auto s = static_cast<uint32_t>(static_cast<double>(r % kTicksPerMinute) / kTicksPerSecond);
  return {h, m, s};
}

std::string TwoDigits(uint32_t value) {
  return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

uint8_t BcdByte(int value) {
  int v = value % 100;
  return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}

}  // namespace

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
  platform::CalendarDate date = platform::ProgramDate(clock, time);
  return BcdPairText(BcdByte(date.day)) + BcdPairText(BcdByte(date.month)) +
         BcdPairText(BcdByte(date.year));
}

}  // namespace kal::core
