/*
 * Turns a log and its verdicts into points, multipliers and a score. Count walks the lines once,
 * and a predicate decides which contacts it takes. FinalScore passes the verdict's stands flag and
 * then takes the penalty off; LinesScore passes its own test and takes off nothing.
 */
#include "judge/final_score.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace kal::judge {
namespace {

// Counts the contacts the predicate takes: points and multipliers.
template <typename Counts>
LogScore Count(const SubmittedLog& log, const LogVerdict& verdict, Counts counts) {
  LogScore score;
  std::unordered_set<std::string> worked;  // period, band, district
  for (std::size_t n = 0; n < log.lines.size(); ++n) {
    const LogLine& line = log.lines[n];
    const LineVerdict& v = verdict.lines[n];
    if (!counts(line, v)) continue;
    ++score.qsos;
    // A contact with no district, or with the station's own, has already raised qsos, so it earns
    // its points but no multiplier.
    const std::string_view district = line.Field(line.fields.district);
    if (district == "-" || district == "--" || district == line.Field(line.fields.sentDistrict)) {
      continue;
    }
    std::string key = std::to_string(v.period) + std::to_string(line.fields.band);
    key += district;
    if (worked.insert(std::move(key)).second) ++score.multipliers;
  }
  score.points = int64_t{kPointsPerContact} * score.qsos;
  return score;
}

}  // namespace

LogScore FinalScore(const SubmittedLog& log, const LogVerdict& verdict,
                    const JudgeOptions& options) {
  LogScore score =
      Count(log, verdict, [](const LogLine&, const LineVerdict& v) { return v.stands; });
  for (const LineVerdict& v : verdict.lines) {
    if (options.penalty > 0 && (v.finding == Finding::kNil || v.finding == Finding::kBustedCall)) {
      ++score.penalties;
    }
  }
  // With 10 contacts standing, a penalty of 3 and 2 such lines, 20 - 2 * 3 * 2 leaves 8 points;
  // the floor of 0 keeps a heavily penalised log from a negative score.
  score.points = std::max<int64_t>(
      0, score.points - int64_t{kPointsPerContact} * options.penalty * score.penalties);
  score.score = score.points * score.multipliers;
  return score;
}

LogScore LinesScore(const SubmittedLog& log, const LogVerdict& verdict) {
  LogScore score = Count(log, verdict, [](const LogLine& line, const LineVerdict& v) {
    return line.readable && !line.ignored && v.period != 0 && v.finding != Finding::kDupe;
  });
  score.score = score.points * score.multipliers;
  return score;
}

}  // namespace kal::judge
