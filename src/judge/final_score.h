#pragma once
// The contest's score of a log: 2 points a contact, each district first worked on a band in
// a period a multiplier except the station's own, score = multipliers x points.
#include <cstdint>

#include "judge/cross_check.h"
#include "judge/judge_options.h"
#include "judge/submitted_log.h"

namespace kal::judge {

inline constexpr int kPointsPerContact = 2;

struct LogScore {
  int qsos = 0;  // the contacts that score
  int64_t points = 0;
  int multipliers = 0;
  int64_t score = 0;
  int penalties = 0;  // the NIL and busted-call lines a penalty was taken for
};

// What stands after the cross-check, less the penalty.
LogScore FinalScore(const SubmittedLog& log, const LogVerdict& verdict,
                    const JudgeOptions& options);
// What the log's own lines give as the entrant claims them: every contact line of a contest
// period but the dupes.
LogScore LinesScore(const SubmittedLog& log, const LogVerdict& verdict);

}  // namespace kal::judge
