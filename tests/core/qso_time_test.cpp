/*
 * Checks the clock, time and date texts made for contacts. A FakeClock set to chosen UTC moments
 * drives the full path, where the seconds may be off by one because time is counted in ticks of
 * about 1/18.21 second. The functions that take a tick count directly are held to exact texts.
 * Dates follow UTC until SetProgramDate gives the program a date of its own.
 */
#include "core/qso_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "clock_support.h"
#include "platform/common/clock.h"

namespace kal::core {
namespace {

using test::kSecond;
using test::kTestMidnight;

// Takes the text as HH:MM:SS with fixed positions and gives the second of the day, so "01:00:05"
// is 3605.
int SecondsOfText(const std::string& text) {
  return std::stoi(text.substr(0, 2)) * 3600 + std::stoi(text.substr(3, 2)) * 60 +
         std::stoi(text.substr(6, 2));
}

TEST(ClockText, AgreesWithTheUtcClock) {
  platform::FakeClock clock;
  platform::ProgramTime time;
  struct Case {
    int h, m, s;
  } cases[] = {{0, 0, 0}, {0, 0, 30}, {9, 15, 30}, {12, 0, 5}, {18, 30, 0}, {23, 59, 58}};
  for (const auto& c : cases) {
    // The moment lies half a second into the wanted second; hour and minute must then match
    // exactly, the seconds only within one.
    clock.SetUtc(kTestMidnight + (c.h * 3600 + c.m * 60 + c.s) * kSecond + kSecond / 2);
    std::string text = ClockText(clock, time);
    char expected[6];
    std::snprintf(expected, sizeof expected, "%02d:%02d", c.h, c.m);
    EXPECT_EQ(text.substr(0, 5), expected);
    EXPECT_NEAR(std::stoi(text.substr(6, 2)), c.s, 1) << text;
    EXPECT_EQ(QsoTimeText(clock, time), text.substr(0, 2) + text.substr(3, 2));
  }
  // Every second of the day, at its start and its end, the clock is within a second.
  for (int second = 0; second < 86'400; ++second) {
    for (int64_t within : {int64_t{0}, kSecond - 1}) {
      clock.SetUtc(kTestMidnight + second * kSecond + within);
      int shown = SecondsOfText(ClockText(clock, time));
      // The difference does not wrap at midnight: showing 00:00:00 for second 86399 would be off
      // by 86399, so the clock must hold at the end of the day. ASSERT ends the run at the first
      // miss instead of reporting thousands.
      ASSERT_LE(std::abs(shown - second), 1) << second << " " << ClockText(clock, time);
    }
  }
}

TEST(ClockText, FollowsTheTickArithmetic) {
  struct Case {
    uint32_t ticks;
    const char* clock;
    const char* qso;
  } cases[] = {
      {0, "00:00:00", "0000"},
      {786'520, "12:00:05", "1200"},
      {18, "00:00:00", "0000"},
      {19, "00:00:01", "0000"},  // 19 / 18.21 = 1.04
      {1091, "00:00:59", "0000"},
      {1092, "00:01:00", "0001"},
      {65'535, "01:00:00", "0100"},
      {10 * 65535 + 9 * 1092 + 182, "10:09:09", "1009"},  // 182 / 18.21 = 9.99
      {10 * 65535 + 9 * 1092 + 183, "10:09:10", "1009"},
      {65'519, "00:59:59", "0059"},
      // Minute 60 of the arithmetic: the last second of the hour.
      {65'520, "00:59:59", "0059"},
      {65'534, "00:59:59", "0059"},
      {23 * 65535 + 65'525, "23:59:59", "2359"},
      {1'572'839, "23:59:59", "2359"},
      // Hour 24 of the arithmetic: the last seconds of the day.
      {1'572'840, "23:59:59", "2359"},
      {1'573'039, "23:59:59", "2359"},
      {0xFFFFFFFF, "23:59:59", "2359"},
  };
  // An hour takes 65535 ticks, a minute 1092 of the rest, and what remains is divided by 18.21
  // with the fraction dropped. For 786520, 12 hours take 786420, and the 100 left over give 5.49,
  // second 5. Since 60 * 1092 = 65520 is less than an hour, the last 15 ticks would make minute 60
  // and are shown as 59:59.
  for (const auto& c : cases) {
    EXPECT_EQ(ClockTextForTicks(c.ticks), c.clock) << c.ticks;
    EXPECT_EQ(QsoTimeTextForTicks(c.ticks), c.qso) << c.ticks;
  }
}

TEST(QsoDateText, IsTheUtcDateAsDayMonthYear) {
  platform::FakeClock clock;
  platform::ProgramTime time;
  clock.SetUtc(kTestMidnight + 15 * 3600 * kSecond);
  EXPECT_EQ(QsoDateText(clock, time), "211226");
  // Just before midnight it is still the 21st; the date follows UTC, not the local zone.
  clock.SetUtc(kTestMidnight + 86'400 * kSecond - 1);
  EXPECT_EQ(QsoDateText(clock, time), "211226");
  // One clock unit carries the moment over midnight, and the day changes with it.
  clock.Advance(1);
  EXPECT_EQ(QsoDateText(clock, time), "221226");
  // The program's own date, once set, is the one stamped.
  ASSERT_TRUE(platform::SetProgramDate(clock, time, 2001, 2, 3));
  EXPECT_EQ(QsoDateText(clock, time), "030201");
  // Only the last two digits of the year are written, so 1999 ends in 99.
  ASSERT_TRUE(platform::SetProgramDate(clock, time, 1999, 12, 31));
  EXPECT_EQ(QsoDateText(clock, time), "311299");
}

TEST(BcdPairText, ShowsBothNibblesAsHexDigits) {
  struct Case {
    uint8_t byte;
    const char* text;
  } cases[] = {{0x00, "00"}, {0x09, "09"}, {0x21, "21"}, {0x99, "99"},
               {0x0A, "0A"}, {0xB3, "B3"}, {0xFF, "FF"}, {0x1F, "1F"}};
  // The high nibble comes first, and nibbles above 9 show as letters instead of being refused. The
  // cast makes a failure print the byte as a number, not as a character.
  for (const auto& c : cases) EXPECT_EQ(BcdPairText(c.byte), c.text) << int(c.byte);
}

}  // namespace
}  // namespace kal::core
