/*
 * Works out contact rates from a log's stored contacts. ComputeRate turns each contact's date and
 * time into a minute count and sorts the contacts by it; the ascending minutes then feed
 * SpanOfLast and FindBestHour, which both depend on that order. The counts per clock hour and band
 * come last, from the same sorted contacts.
 */
#include "scoring/rate.h"

#include <algorithm>

#include "core/qso_time.h"

namespace kal::scoring {
namespace {

constexpr int kMinutesPerHour = 60, kMinutesPerDay = 24 * 60;

// Expects ascending minutes and takes what there is when fewer than `wanted` exist. Minutes 100,
// 105 and 129 give 3 contacts over 30 minutes, so 3 * 60 / 30 = 6 per hour.
RateSpan SpanOfLast(const std::vector<int64_t>& minutes, int wanted) {
  RateSpan span;
  span.contacts = std::min<int>(wanted, static_cast<int>(minutes.size()));
  if (span.contacts == 0) return span;
  int64_t first = minutes[minutes.size() - static_cast<std::size_t>(span.contacts)];
  // Counting both end minutes keeps the divisor below at 1 or more, even when the contacts share
  // one minute.
  span.minutes = static_cast<int>(minutes.back() - first + 1);
  span.perHour = static_cast<int>(int64_t{span.contacts} * kMinutesPerHour / span.minutes);
  return span;
}

// The most contacts within 60 minutes, and the first minute of the earliest such stretch.
void FindBestHour(const std::vector<int64_t>& minutes, RateFigures& f) {
  // `end` is not reset for each start: in sorted minutes a later start cannot end its stretch
  // earlier, so one pass is enough.
  std::size_t end = 0;
  for (std::size_t start = 0; start < minutes.size(); ++start) {
    while (end < minutes.size() && minutes[end] < minutes[start] + kMinutesPerHour) ++end;
    int inside = static_cast<int>(end - start);
    if (inside > f.bestHour) {
      f.bestHour = inside;
      f.bestStart = minutes[start];
    }
  }
}

// Rounds down before 1970 too: minute -1 gives (-1 - 59) / 60 = -1, where plain division would
// give hour 0.
int64_t HourOf(int64_t minute) {
  return minute >= 0 ? minute / kMinutesPerHour : (minute - kMinutesPerHour + 1) / kMinutesPerHour;
}

}  // namespace

std::optional<int64_t> MinuteOf(std::string_view ddmmyy, std::string_view hhmm) {
  return core::QsoMinute(ddmmyy, hhmm);
}

MinuteParts PartsOf(int64_t minute) {
  MinuteParts p;
  int64_t days =
      minute >= 0 ? minute / kMinutesPerDay : (minute - kMinutesPerDay + 1) / kMinutesPerDay;
  int64_t inDay = minute - days * kMinutesPerDay;
  p.hour = static_cast<int>(inDay / kMinutesPerHour);
  p.minute = static_cast<int>(inDay % kMinutesPerHour);
  // Civil date from a day count (the inverse of DaysFromCivil).
  int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t dayOfEra = z - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // The year runs from March here, so mp 10 and 11 are January and February of the next calendar
  // year. Minute 0 gives dayOfYear 306, mp 10 and day 1: 1 January 1970.
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  p.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  p.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  p.year = static_cast<int>(yearOfEra + era * 400 + (p.month <= 2 ? 1 : 0));
  return p;
}

RateFigures ComputeRate(const core::ContestLog& log, int64_t now) {
  RateFigures f;
  const int stored = std::clamp<int>(log.nextIndex - 1, 0, static_cast<int>(log.records.size()));
  struct Timed {
    int64_t minute;
    int band;
  };
  std::vector<Timed> contacts;
  for (int i = 1; i <= stored; ++i) {
    const core::QsoRecord& r = log.Slot(i);
    std::optional<int64_t> minute = MinuteOf(r.date.view(), r.time.view());
    if (!minute) {
      ++f.untimed;
      continue;
    }
    contacts.push_back({*minute, core::BandIndex(r.band.view())});
  }
  f.timed = static_cast<int>(contacts.size());
  std::stable_sort(contacts.begin(), contacts.end(),
                   [](const Timed& a, const Timed& b) { return a.minute < b.minute; });
  std::vector<int64_t> minutes;
  for (const Timed& c : contacts) minutes.push_back(c.minute);

  f.last10 = SpanOfLast(minutes, 10);
  f.last100 = SpanOfLast(minutes, 100);
  f.lastHour = static_cast<int>(std::count_if(minutes.begin(), minutes.end(), [now](int64_t m) {
    return m > now - kMinutesPerHour && m <= now;
  }));
  FindBestHour(minutes, f);

  if (contacts.empty()) return f;
  const int64_t lastHour = HourOf(minutes.back());
  int64_t firstHour = HourOf(minutes.front());
  // Keeps the latest hours. With hours 0 to 199 and a limit of 168, 32 are left out and the chart
  // starts at hour 32; the left-out count needs the old firstHour, so it is taken first.
  if (lastHour - firstHour + 1 > kMaxChartHours) {
    f.hoursLeftOut = static_cast<int>(lastHour - kMaxChartHours + 1 - firstHour);
    firstHour = lastHour - kMaxChartHours + 1;
  }
  f.hours.resize(static_cast<std::size_t>(lastHour - firstHour + 1));
  for (std::size_t h = 0; h < f.hours.size(); ++h) {
    f.hours[h].hour = firstHour + static_cast<int64_t>(h);
  }
  for (const Timed& c : contacts) {
    int64_t hour = HourOf(c.minute);
    // An hour cut off above would give a negative index.
    if (hour < firstHour) continue;
    ++f.hours[static_cast<std::size_t>(hour - firstHour)].count[static_cast<std::size_t>(c.band)];
  }
  return f;
}

}  // namespace kal::scoring
