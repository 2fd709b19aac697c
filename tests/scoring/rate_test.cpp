/*
 * Tests the contest rate figures and the conversion between date and time text and a running count
 * of minutes. Small logs are built from lists of stamps and given to ComputeRate with a fixed
 * present minute, so the results do not depend on the clock. The rate tests state their expected
 * start times through the same conversion, and so rely on what the MinuteOf tests establish.
 */
#include "scoring/rate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/contest_log.h"

namespace kal::scoring {
namespace {

// Dates are DDMMYY and times HHMM, kept as text so that a test can also put in empty or impossible
// ones.
struct Stamp {
  std::string date, time, band;
};

core::ContestLog LogOf(const std::vector<Stamp>& stamps) {
  core::ContestLog log;
  log.capacity = 1000;
  for (const Stamp& s : stamps) {
    core::QsoRecord r;
    r.date.assign(s.date);
    r.time.assign(s.time);
    r.band.assign(s.band);
    log.records.push_back(r);
  }
  // Slots are numbered from 1 and nextIndex is the first one not saved: three stamps give 4, and
  // all three count.
  log.nextIndex = static_cast<uint16_t>(stamps.size() + 1);
  return log;
}

// n contacts on one band, one date, spread over the minutes from..to of one hour.
std::vector<Stamp> Spread(int n, const std::string& date, int hour, int from, int to,
                          const std::string& band) {
  std::vector<Stamp> out;
  for (int i = 0; i < n; ++i) {
    // Whole-number division puts the first contact on `from` and the last on `to`, with several
    // sharing a minute when n is large. A single contact is taken apart, as n - 1 would divide by
    // zero.
    int minute = n == 1 ? from : from + (to - from) * i / (n - 1);
    char time[16];
    std::snprintf(time, sizeof time, "%02d%02d", hour, minute);
    out.push_back({date, time, band});
  }
  return out;
}

// For valid stamps only: value() throws on an empty result, so a mistyped date ends the test
// instead of giving a wrong minute.
int64_t At(const char* date, const char* time) {
  return MinuteOf(date, time).value();
}

TEST(MinuteOf, ReadsRealDatesAndTimesOnly) {
  EXPECT_GT(At("010170", "0000"), At("311299", "2359"));  // years up to 90 are 20YY
  // Minutes count from 1 January 1970; 10957 days later, 30 years with 7 leap days, is 1 January
  // 2000. This line and the next stand on either side of that midnight, where the two-digit year
  // goes from 99 to 00.
  EXPECT_EQ(MinuteOf("010100", "0001"), int64_t{10957} * 1440 + 1);
  EXPECT_EQ(MinuteOf("311299", "2359"), int64_t{10957} * 1440 - 1);
  EXPECT_EQ(MinuteOf("290224", "1200"), At("280224", "1200") + 1440);  // a leap day
  // The rows fail one at a time on the day, month, hour, minute, length or a character that is no
  // digit; the last has no text at all.
  for (auto [date, time] : std::vector<std::pair<const char*, const char*>>{{"290223", "1200"},
                                                                            {"320126", "1200"},
                                                                            {"011326", "1200"},
                                                                            {"001226", "1200"},
                                                                            {"211226", "2400"},
                                                                            {"211226", "1260"},
                                                                            {"21122", "1200"},
                                                                            {"211226", "120"},
                                                                            {"2112a6", "1200"},
                                                                            {"211226", "12 0"},
                                                                            {"", ""}}) {
    EXPECT_EQ(MinuteOf(date, time), std::nullopt) << date << " " << time;
  }
}

TEST(MinuteOf, PartsGiveTheDateAndTimeBack) {
  for (auto [date, time] : std::vector<std::pair<const char*, const char*>>{
           {"311299", "2359"}, {"010100", "0000"}, {"290224", "0730"}, {"211226", "1200"}}) {
    MinuteParts p = PartsOf(At(date, time));
    char text[64];
    // The year comes back in full, 1999 for 99, so only its last two digits are compared with the
    // text.
    std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d", p.day, p.month, p.year % 100, p.hour,
                  p.minute);
    EXPECT_EQ(std::string(text), std::string(date) + time);
  }
}

TEST(ComputeRate, FiguresAtTheEdges) {
  struct Case {
    const char* name;
    std::vector<Stamp> log;
    int64_t now;
    // Contacts, minutes and contacts per hour. The minutes run from the first to the last contact
    // of the span, both included, and not up to now: 2358 to 0001 is 4, and 3 * 60 / 4 gives 45.
    // The rate is cut to a whole number, so 2 contacts in 211 minutes give 0.
    RateSpan last10, last100;
    int lastHour, bestHour;
    int64_t bestStart;
    // These are clock hours, unlike the best hour, which may start at any minute. In each triple
    // index 1 counts the 80 band and index 2 the 40 band.
    std::vector<std::array<int, 3>> hours;  // counts per hour from the first contact's
  };
  // Two contacts fall in nearly every minute. The last 10 start at minute 54, so they span 6
  // minutes and give 100 an hour; the last 100 start at minute 9, so 51 minutes give 6000 / 51,
  // cut to 117.
  std::vector<Stamp> hundredTwenty = Spread(120, "211226", 12, 0, 59, "80");
  std::vector<Stamp> bothBands = Spread(3, "211226", 10, 0, 10, "80");
  for (const Stamp& s : Spread(2, "211226", 10, 20, 30, "40")) bothBands.push_back(s);
  const std::vector<Case> cases = {
      {"empty log", {}, At("211226", "1200"), {}, {}, 0, 0, 0, {}},
      {"one contact",
       {{"211226", "1200", "80"}},
       At("211226", "1200"),
       {1, 1, 60},
       {1, 1, 60},
       1,
       1,
       At("211226", "1200"),
       {{0, 1, 0}}},
      {"across midnight",
       {{"311299", "2358", "80"}, {"311299", "2359", "40"}, {"010100", "0001", "40"}},
       At("010100", "0030"),
       {3, 4, 45},
       {3, 4, 45},
       3,
       3,
       At("311299", "2358"),
       {{0, 1, 1}, {0, 0, 1}}},
      {"empty hours between",
       {{"211226", "1000", "80"}, {"211226", "1330", "40"}},
       At("211226", "1400"),
       {2, 211, 0},
       {2, 211, 0},
       1,
       1,
       At("211226", "1000"),
       {{0, 1, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}}},
      {"more than 99 in an hour",
       hundredTwenty,
       At("211226", "1259"),
       {10, 6, 100},
       {100, 51, 117},
       120,
       120,
       At("211226", "1200"),
       {{0, 120, 0}}},
      {"both bands",
       bothBands,
       At("211226", "1100"),
       {5, 31, 9},
       {5, 31, 9},
       4,  // 10:00 is exactly an hour before now and left out
       5,
       At("211226", "1000"),
       {{0, 3, 2}}},
  };
  for (const Case& c : cases) {
    RateFigures f = ComputeRate(LogOf(c.log), c.now);
    EXPECT_EQ(f.timed, static_cast<int>(c.log.size())) << c.name;
    EXPECT_EQ(f.untimed, 0) << c.name;
    auto same = [](const RateSpan& a, const RateSpan& b) {
      return a.contacts == b.contacts && a.minutes == b.minutes && a.perHour == b.perHour;
    };
    EXPECT_TRUE(same(f.last10, c.last10)) << c.name << ": " << f.last10.contacts << " in "
                                          << f.last10.minutes << " = " << f.last10.perHour;
    EXPECT_TRUE(same(f.last100, c.last100)) << c.name << ": " << f.last100.contacts << " in "
                                            << f.last100.minutes << " = " << f.last100.perHour;
    EXPECT_EQ(f.lastHour, c.lastHour) << c.name;
    EXPECT_EQ(f.bestHour, c.bestHour) << c.name;
    // With no contact there is no best hour, and its start is not checked.
    if (c.bestHour > 0) {
      EXPECT_EQ(f.bestStart, c.bestStart) << c.name;
    }
    // Must stop the test on a mismatch, since the loop below indexes f.hours by the expected size.
    ASSERT_EQ(f.hours.size(), c.hours.size()) << c.name;
    for (std::size_t h = 0; h < c.hours.size(); ++h) {
      EXPECT_EQ(f.hours[h].count, c.hours[h]) << c.name << " hour " << h;
      // The hours follow one another without a gap, so hours without contacts have their own entry
      // with zero counts.
      if (h > 0) {
        EXPECT_EQ(f.hours[h].hour, f.hours[h - 1].hour + 1) << c.name;
      }
    }
  }
}

TEST(ComputeRate, UsesTheLogTimesNotTheLogOrder) {
  // An Alt-F correction put contact 2 before contact 1.
  RateFigures f = ComputeRate(
      LogOf({{"211226", "1300", "80"}, {"211226", "1100", "80"}, {"211226", "1305", "40"}}),
      At("211226", "1400"));
  // Sorted, the times are 1100, 1300 and 1305: the chart covers hours 11 to 13 with 12 empty, and
  // the span is 126 minutes. In log order it would start at 1300.
  EXPECT_EQ(f.hours.size(), 3u);
  EXPECT_EQ(f.hours.front().hour * 60, At("211226", "1100"));
  EXPECT_EQ(f.last10.minutes, 126);
  EXPECT_EQ(f.bestHour, 2);
  EXPECT_EQ(f.bestStart, At("211226", "1300"));
}

// Both windows are 60 minutes with one end left out. The last hour takes 1102 and 1201 but not
// 1101. From 1101 the best hour holds 1101 and 1102 but not 1201, exactly 60 minutes on; so 1000,
// 1101, 1102 and 1201 all start an hour with 2 contacts, and the earliest wins.
TEST(ComputeRate, TheLastHourEndsAtNowAndTheBestHourIsTheEarliestOfEqualOnes) {
  RateFigures f = ComputeRate(LogOf({{"211226", "1000", "80"},
                                     {"211226", "1001", "80"},
                                     {"211226", "1101", "80"},    // exactly 60 minutes before now
                                     {"211226", "1102", "80"},    // 59 minutes before
                                     {"211226", "1201", "80"},    // now
                                     {"211226", "1202", "80"}}),  // after now: clock set back
                              At("211226", "1201"));
  EXPECT_EQ(f.lastHour, 2);
  EXPECT_EQ(f.bestHour, 2);
  EXPECT_EQ(f.bestStart, At("211226", "1000"));
}

// An empty stamp and one with month 13 are treated alike: they add to untimed and give the chart
// no hour.
TEST(ComputeRate, ContactsWithoutATimeAreLeftOutAndCounted) {
  RateFigures f =
      ComputeRate(LogOf({{"211226", "1200", "80"}, {"", "", "80"}, {"311326", "1200", "40"}}),
                  At("211226", "1200"));
  EXPECT_EQ(f.timed, 1);
  EXPECT_EQ(f.untimed, 2);
  EXPECT_EQ(f.hours.size(), 1u);
}

TEST(ComputeRate, TheChartKeepsTheLastWeekOfALongLog) {
  RateFigures f = ComputeRate(LogOf({{"011226", "1200", "80"}, {"211226", "1230", "40"}}),
                              At("211226", "1300"));
  // Stops here on a wrong size, as back() on an empty chart would be undefined.
  ASSERT_EQ(f.hours.size(), static_cast<std::size_t>(kMaxChartHours));
  // The chart ends with the hour of the last contact, 12, although now is already 1300.
  EXPECT_EQ(f.hours.back().count[2], 1);
  // From 1 December 1200 to 21 December 1230 there are 20 * 24 + 1 = 481 clock hours; those beyond
  // the limit are dropped from the front. Only the chart is shortened: the old contact still
  // counts in timed.
  EXPECT_EQ(f.hoursLeftOut, 20 * 24 + 1 - kMaxChartHours);
  EXPECT_EQ(f.timed, 2);
}

TEST(ComputeRate, CountsOnlyTheSavedContacts) {
  core::ContestLog log = LogOf({{"211226", "1200", "80"}, {"211226", "1201", "80"}});
  log.nextIndex = 2;  // the second slot is the entry line
  EXPECT_EQ(ComputeRate(log, At("211226", "1201")).timed, 1);
  // The count is bounded by the records present as well as by nextIndex, so both contacts count
  // and no more.
  log.nextIndex = 50;  // beyond the slots: never read
  EXPECT_EQ(ComputeRate(log, At("211226", "1201")).timed, 2);
}

}  // namespace
}  // namespace kal::scoring
