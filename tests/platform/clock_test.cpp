/*
 * Checks the program's clock against dates worked out by the C library. FakeClock stands for the
 * machine's UTC clock in microseconds, and ProgramTime holds an offset that is added to it to give
 * the program's own time. The tick count and the date are read from that sum, while the two
 * setters change only the offset and leave the clock alone. Tests build moments with UtcOf, move
 * time on with Advance and compare the result with the moment expected.
 */
#include "platform/common/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace kal::platform {
namespace {

constexpr int64_t kSecond = 1'000'000;
constexpr int64_t kDay = 86'400 * kSecond;

// Microseconds of a UTC moment, computed independently through the C library (UTC only).
int64_t UtcOf(int year, int month, int day, int h = 0, int m = 0, int s = 0) {
  // tm counts years from 1900 and months from 0. timegm reads the fields as UTC whatever the local
  // time zone, and gives negative seconds before 1970.
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  return static_cast<int64_t>(timegm(&tm)) * kSecond;
}

TEST(SystemClock, ReadsTheRealClocks) {
  SystemClock clock;
  int64_t expected = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  // Two seconds of slack, because the clocks are read one after the other.
  EXPECT_NEAR(static_cast<double>(clock.UtcMicros()), static_cast<double>(expected), 2e6);
  int64_t first = clock.MonotonicMicros();
  EXPECT_GT(first, 0);
  EXPECT_GE(clock.MonotonicMicros(), first);
}

TEST(TickCount, IsTheUtcTimeOfDayAt65535TicksAnHour) {
  struct Case {
    int64_t utc;
    uint32_t ticks;
  } cases[] = {
      {UtcOf(2026, 12, 21), 0},
      {UtcOf(2026, 12, 21, 1), 65535},
      {UtcOf(2026, 12, 21, 12), 786'420},
      {UtcOf(2026, 12, 21, 0, 1), 1092},  // 1092.25 ticks a minute
      {UtcOf(2026, 12, 22) - 1, 1'572'839},
      {UtcOf(2026, 12, 22), 0},
      {-1, 1'572'839},  // a moment before 1970 still has its time of day
  };
  // Parts of a tick are dropped: the last microsecond of the day is just under 24 * 65535 =
  // 1572840 and gives 1572839. For -1 the remainder by the day must be taken downwards, as one
  // microsecond before midnight, not as a negative time.
  for (const auto& c : cases) {
    FakeClock clock(c.utc);
    EXPECT_EQ(TickCountSinceMidnight(clock, ProgramTime{}), c.ticks) << c.utc;
  }
}

TEST(TickCount, FollowsTheProgramOffsetAndTheClock) {
  FakeClock clock(UtcOf(2026, 12, 21, 23));
  ProgramTime time{2 * 3600 * kSecond};  // two hours ahead: 01:00 next day
  EXPECT_EQ(TickCountSinceMidnight(clock, time), 65535u);
  clock.Advance(3600 * kSecond);
  EXPECT_EQ(TickCountSinceMidnight(clock, time), 2u * 65535u);
}

TEST(ProgramDate, AgreesWithTheCalendarEveryDayFrom1899To2101) {
  for (int64_t utc = UtcOf(1899, 12, 25); utc < UtcOf(2101, 1, 5); utc += kDay) {
    // At 13:00 the date needs rounding down to midnight, also for the negative values before 1970.
    // The range includes 1900 and 2100, which are not leap years, and 2000, which is.
    FakeClock clock(utc + 13 * 3600 * kSecond);
    CalendarDate date = ProgramDate(clock, ProgramTime{});
    time_t seconds = static_cast<time_t>(utc / kSecond);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    ASSERT_EQ(date.year, tm.tm_year + 1900) << utc;
    ASSERT_EQ(date.month, tm.tm_mon + 1) << utc;
    ASSERT_EQ(date.day, tm.tm_mday) << utc;
  }
}

TEST(ProgramDate, ChangesAtUtcMidnight) {
  FakeClock clock(UtcOf(2024, 2, 29) - 1);
  CalendarDate before = ProgramDate(clock, ProgramTime{});
  EXPECT_EQ(before.year * 10000 + before.month * 100 + before.day, 20240228);
  clock.Advance(1);
  CalendarDate after = ProgramDate(clock, ProgramTime{});
  EXPECT_EQ(after.year * 10000 + after.month * 100 + after.day, 20240229);
}

TEST(SetProgramTime, SetsTheTimeOfDayAndKeepsTheDate) {
  int64_t machine = UtcOf(2026, 12, 21, 12, 34, 56) + 789;
  FakeClock clock(machine);
  ProgramTime time;
  ASSERT_TRUE(SetProgramTime(clock, time, 18, 30, 0));
  EXPECT_EQ(clock.UtcMicros(), machine);  // the machine's clock is not touched
  // Exact to the microsecond: the 789 in the machine's time does not carry over, as the offset
  // takes it up.
  EXPECT_EQ(clock.UtcMicros() + time.offsetMicros, UtcOf(2026, 12, 21, 18, 30));
  // Then the program's clock runs on with the machine's.
  clock.Advance(90 * kSecond);
  EXPECT_EQ(clock.UtcMicros() + time.offsetMicros, UtcOf(2026, 12, 21, 18, 31, 30));
  // Setting an earlier time stays on the program's own date.
  ASSERT_TRUE(SetProgramTime(clock, time, 0, 0, 0));
  EXPECT_EQ(clock.UtcMicros() + time.offsetMicros, UtcOf(2026, 12, 21));
  ASSERT_TRUE(SetProgramTime(clock, time, 23, 59, 59));
  EXPECT_EQ(clock.UtcMicros() + time.offsetMicros, UtcOf(2026, 12, 21, 23, 59, 59));
}

TEST(SetProgramDate, SetsTheDateAndKeepsTheTimeOfDay) {
  FakeClock clock(UtcOf(2026, 12, 21, 7, 8, 9) + 10);
  ProgramTime time;
  ASSERT_TRUE(SetProgramDate(clock, time, 1951, 1, 1));
  // Here the 10 microseconds stay, since the time of day is kept whole.
  EXPECT_EQ(clock.UtcMicros() + time.offsetMicros, UtcOf(1951, 1, 1, 7, 8, 9) + 10);
  ASSERT_TRUE(SetProgramDate(clock, time, 2024, 2, 29));
  EXPECT_EQ(clock.UtcMicros() + time.offsetMicros, UtcOf(2024, 2, 29, 7, 8, 9) + 10);
  ASSERT_TRUE(SetProgramTime(clock, time, 18, 0, 0));
  ASSERT_TRUE(SetProgramDate(clock, time, 2000, 2, 29));
  // Both setters work on the one offset, so the date change has to keep the 18:00 set just before.
  EXPECT_EQ(clock.UtcMicros() + time.offsetMicros, UtcOf(2000, 2, 29, 18));
}

TEST(SetProgramTimeAndDate, RefuseImpossibleValuesAndChangeNothing) {
  struct TimeCase {
    int h, m, s;
  } times[] = {{24, 0, 0},  {25, 0, 0},  {-1, 0, 0}, {12, 60, 0},
               {12, -1, 0}, {12, 0, 60}, {12, 0, -1}};
  struct DateCase {
    int y, m, d;
  } dates[] = {{2026, 13, 1}, {2026, 0, 1},   {2026, 1, 32}, {2026, 1, 0},
               {2026, 2, 30}, {2024, 2, 30},  {2026, 2, 29}, {1900, 2, 29},
               {2026, 4, 31}, {2026, 11, 31}, {0, 1, 1}};
  FakeClock clock(UtcOf(2026, 12, 21, 12));
  // Starts from an offset that is not zero, so a refusal that reset it would be noticed.
  ProgramTime time{12345};
  for (const auto& t : times) {
    EXPECT_FALSE(SetProgramTime(clock, time, t.h, t.m, t.s)) << t.h << ":" << t.m << ":" << t.s;
    EXPECT_EQ(time.offsetMicros, 12345);
  }
  for (const auto& d : dates) {
    EXPECT_FALSE(SetProgramDate(clock, time, d.y, d.m, d.d)) << d.y << "-" << d.m << "-" << d.d;
    EXPECT_EQ(time.offsetMicros, 12345);
  }
  // The last day of each month is taken.
  EXPECT_TRUE(SetProgramDate(clock, time, 2026, 4, 30));
  EXPECT_TRUE(SetProgramDate(clock, time, 2026, 12, 31));
  EXPECT_TRUE(SetProgramDate(clock, time, 2026, 2, 28));
}

}  // namespace
}  // namespace kal::platform
