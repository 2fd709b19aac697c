#pragma once
// The contact rate of the log: over the last 10 and 100 contacts, the last 60 minutes, the
// best 60 minutes so far, and the contacts per clock hour (UTC) and band.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/contest_log.h"

namespace kal::scoring {

// The contacts of one clock hour; count[1] is 80 m, count[2] is 40 m.
struct HourCount {
  int64_t hour = 0;  // hours since 1 January 1970, 00 UTC
  std::array<int, 3> count{};
};

// Contacts counted over a stretch of time: how many, over how many whole minutes (the first
// and the last contact's minutes included), and the rate per hour that gives.
struct RateSpan {
  int contacts = 0;
  int minutes = 0;
  int perHour = 0;
};

struct RateFigures {
  int timed = 0;    // stored contacts with a readable date and time
  int untimed = 0;  // stored contacts without one (never counted below)
  RateSpan last10, last100;
  int lastHour = 0;              // contacts in the 60 minutes up to now, now included
  int bestHour = 0;              // the most contacts in any 60 minutes of the log
  int64_t bestStart = 0;         // the first minute of that stretch (the earliest of equal ones)
  std::vector<HourCount> hours;  // every clock hour from the first contact's to the last's
  int hoursLeftOut = 0;          // earlier hours beyond kMaxChartHours, not in `hours`
};

inline constexpr int kMaxChartHours = 24 * 7;

// Minutes since 1 January 1970, 00:00 UTC, of a DDMMYY date and HHMM time (years above 90
// are 19YY, the others 20YY); nothing for a date or time that is no real one.
std::optional<int64_t> MinuteOf(std::string_view ddmmyy, std::string_view hhmm);
// The calendar date and time of day of such a minute.
struct MinuteParts {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0;
};
MinuteParts PartsOf(int64_t minute);
// The rate figures of contacts 1..nextIndex-1, `now` being the program clock's minute.
RateFigures ComputeRate(const core::ContestLog& log, int64_t now);

}  // namespace kal::scoring
