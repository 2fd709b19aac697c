/*
 * Builds a claimed score from the log and hands it to the results link as text, under the
 * sponsor's subject. StartResults makes the first one due at once, ResultsTick publishes and sets
 * the next due time, and FinishResults sends a last one whatever the timer says. With a station
 * link the contacts of the other transmitters are counted in.
 */
#include "control/results.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <vector>

#include "control/app.h"
#include "control/net_options.h"
#include "control/station_net.h"
#include "core/cabrillo_settings.h"
#include "core/qso_time.h"
#include "output/claimed_score_text.h"

namespace kal::control {
namespace {

constexpr int64_t kTicksPerHour = 65535;
constexpr int64_t kMicrosPerHour = 3'600'000'000;

// YYYY-MM-DDTHH:MM:SSZ on the program's clock.
std::string ClaimTime(platform::Clock& clock, const platform::ProgramTime& time) {
  const platform::CalendarDate date = platform::ProgramDate(clock, time);
  std::array<char, 16> day{};
  std::snprintf(day.data(), day.size(), "%04d-%02d-%02d", date.year, date.month, date.day);
  return std::string(day.data()) + "T" + core::ClockText(clock, time) + "Z";
}

// The operators the CABRILLO form keeps (read from NAME.CBH when it has not run yet), else the
// header's operator.
std::string ClaimOperators(App& app) {
  // An empty power stands for settings not loaded yet; the read replaces app.cabrillo as a whole.
  if (app.cabrillo.power.empty()) {
    app.cabrillo = core::ReadCabrilloSettings(core::CabrilloSettingsFileName(app.names.logName));
  }
  if (!app.cabrillo.operators.empty()) return app.cabrillo.operators;
  std::string name(app.header.operatorName.view());
  const std::size_t first = name.find_first_not_of(' ');
  // Trims blanks at both ends: "  ANN B " has first 2 and last 6, so 5 characters stay. A name of
  // blanks alone gives an empty string.
  return first == std::string::npos ? std::string()
                                    : name.substr(first, name.find_last_not_of(' ') + 1 - first);
}

// The station's transmitters that logged a contact: this computer and each other one with --net.
uint32_t ClaimTransmitters(const NetState& net) {
  if (net.link == nullptr) return 1;
  // This station counts even with no contact of its own: A here and calls from B, B and C give 3.
  std::vector<std::string_view> seen{net.station};
  for (const scoring::OtherCall& other : net.index.calls) {
    if (std::find(seen.begin(), seen.end(), other.station) == seen.end())
      seen.push_back(other.station);
  }
  return static_cast<uint32_t>(seen.size());
}

}  // namespace

scoring::ClaimedScore CountClaimedScore(App& app) {
  scoring::ClaimedScore claim;
  const bool wholeStation = app.net.link != nullptr;
  if (wholeStation) CountWholeStation(app);
  claim.tally = wholeStation ? app.net.stationTally : app.tally;
  // The new line at nextIndex is left out: 6 covers five records, 1 none. The min keeps the loop
  // inside the vector.
  const std::size_t saved = std::min<std::size_t>(app.log.nextIndex - 1u, app.log.records.size());
  for (std::size_t i = 0; i < saved; ++i) scoring::AddToBandShares(app.log.records[i], claim);
  if (wholeStation) {
    for (const scoring::OtherCall& other : app.net.index.calls) {
      scoring::AddToBandShares(other.record, claim);
    }
  }
  return claim;
}

void PublishClaimedScore(App& app) {
  ResultsState& results = app.results;
  if (results.link == nullptr) return;
  const std::string_view call = app.header.ownCall.view();
  const std::string time = ClaimTime(app.clock, app.clockState.programTime);
  const std::string_view station =
      app.net.link != nullptr ? std::string_view(app.net.station) : std::string_view();
  const std::string operators = ClaimOperators(app);
  const output::ClaimSource source{
      call, station, time, app.header.category.view(), operators, ClaimTransmitters(app.net)};
  results.link->Offer(ResultsSubject(results.subject, call),
                      output::ClaimedScoreText(CountClaimedScore(app), source));
}

void StartResults(App& app) {
  app.results.nextMicros = app.clock.MonotonicMicros();
}

void ResultsTick(App& app) {
  const int64_t now = app.clock.MonotonicMicros();
  if (now < app.results.nextMicros) {
    // The wait sleeps through ticks with nothing due: it is asked to wake for this one.
    const int64_t ticks = (app.results.nextMicros - now) * kTicksPerHour / kMicrosPerHour + 1;
    // The division rounds down, hence the added tick: a full two minutes give 2184 + 1 = 2185.
    // Without it a wait shorter than one tick would ask for the current tick.
    console::WakeAtTick(app.console,
                        console::CurrentTick(app.console) + static_cast<uint64_t>(ticks));
    return;
  }
  PublishClaimedScore(app);
  // Counted from this tick, not from the due time, so a long gap is followed by one score and not
  // a series.
  app.results.nextMicros = now + kResultsIntervalMicros;
}

void FinishResults(App& app) {
  if (app.results.link == nullptr) return;
  PublishClaimedScore(app);
  // The link's own stop time is taken off, so both waits together stay within kResultsEndWaitMs.
  app.results.link->WaitAllOut(kResultsEndWaitMs - platform::kResultsStopWaitMs);
}

}  // namespace kal::control
