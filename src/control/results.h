#pragma once
// The claimed score published to a sponsor's server (--results): counted on the periodic tick
// every two minutes and once more at the end of the run, then handed to the link, whose own
// thread sends it. A key never waits for it.
#include <cstdint>
#include <string>

#include "platform/net/results_link.h"
#include "scoring/claimed_score.h"

namespace kal {
struct App;
}

namespace kal::control {

inline constexpr int64_t kResultsIntervalMicros = 120'000'000;
// How long the end of the run waits at most for the last score to go out, the link's end
// included.
inline constexpr int kResultsEndWaitMs = 3000;

struct ResultsState {
  platform::ResultsLink* link = nullptr;  // none: nothing is published
  std::string subject;                    // the sponsor's; the contest call follows it
  int64_t nextMicros = 0;                 // when the next score is due (monotonic clock)
};

// What the statistics window shows (the whole station's with --net), with the contacts and
// points of each band in each period.
scoring::ClaimedScore CountClaimedScore(App& app);
// Counts the claimed score and hands it to the link.
void PublishClaimedScore(App& app);
// The results' step of the tick: publishes at the first tick (StartResults before it), then
// every two minutes; between, the wait sleeps until the next is due.
void StartResults(App& app);
void ResultsTick(App& app);
// At the end of the run, after the log was written: the last score, waiting a short time.
void FinishResults(App& app);

}  // namespace kal::control
