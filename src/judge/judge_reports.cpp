/*
 * Ranks the judged logs and turns the outcome into text, which the caller writes to files.
 * ScoreEntrants comes first, and its results complete the JudgedContest that the CSV and report
 * functions read. Logs, verdicts and results are parallel, so one index names an entrant in all
 * three, and a LineRef points into the same logs. Sorting is therefore done on lists of indices
 * and leaves the logs in place.
 */
#include "judge/judge_reports.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace kal::judge {
namespace {

// Both indices must be set: a default LineRef holds -1, which the cast would turn into a huge
// index, so callers test log >= 0 first.
const LogLine& LineAt(const JudgedContest& c, LineRef r) {
  return c.logs[static_cast<std::size_t>(r.log)].lines[static_cast<std::size_t>(r.line)];
}

// The entrants by category, then rank, then call.
std::vector<std::size_t> ResultOrder(const JudgedContest& c) {
  std::vector<std::size_t> order(c.logs.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&c](std::size_t a, std::size_t b) {
    const SubmittedLog &la = c.logs[a], &lb = c.logs[b];
    if (la.category != lb.category) return la.category < lb.category;
    // Equal scores share a rank, so the call below settles their order.
    if (c.results[a].rank != c.results[b].rank) return c.results[a].rank < c.results[b].rank;
    return la.call < lb.call;
  });
  return order;
}

std::string ScoreLine(const LogScore& s) {
  return std::to_string(s.score) + " (" + std::to_string(s.qsos) + " contacts, " +
         std::to_string(s.points) + " points, " + std::to_string(s.multipliers) + " multipliers)";
}

// A quoted line of a log, under its owner's label, so that the two logs' lines align.
std::string Quoted(std::string_view label, int line, std::string_view text) {
  std::string owner(label);
  owner.resize(std::max<std::size_t>(owner.size(), kMaxCallText), ' ');
  std::string number = std::to_string(line);
  // Right-aligns the number in five columns: 42 gets three spaces in front, a number of five or
  // more digits none.
  number.insert(0, number.size() < 5 ? 5 - number.size() : 0, ' ');
  return "  " + owner + " line" + number + ": " + PrintableText(text) + "\n";
}

// One finding: its line, what was found, then the entrant's line and the other log's.
void AppendFinding(const JudgedContest& c, std::size_t index, std::size_t n, std::string& out) {
  const SubmittedLog& log = c.logs[index];
  const LogLine& line = log.lines[n];
  const LineVerdict& v = c.verdicts[index].lines[n];
  out += "Line " + std::to_string(line.line) + ": " + std::string(FindingName(v.finding)) + ", " +
         PrintableText(v.detail) + "\n";
  out += Quoted("yours", line.line, line.text);
  // A dupe is shown beside the entrant's own earlier contact even when a partner was found too.
  // The sentence for a NIL is used when there is no other line to quote.
  if (v.finding == Finding::kDupe && v.earlier.log >= 0) {
    const LogLine& e = LineAt(c, v.earlier);
    out += Quoted("yours before", e.line, e.text);
  } else if (v.partner.log >= 0) {
    const LogLine& p = LineAt(c, v.partner);
    out += Quoted(c.logs[static_cast<std::size_t>(v.partner.log)].call, p.line, p.text);
  } else if (v.finding == Finding::kNil) {
    out += "  the other log holds no such contact\n";
  }
  // The finding alone does not settle this: a line can carry one and still stand, and then it
  // reads as kept.
  const bool removed = !v.stands;
  out += removed ? "  removed\n\n" : "  kept\n\n";
}

}  // namespace

// Works in two passes, since a rank depends on the scores of the whole category. The first scores
// the logs and collects their final scores by category; the second looks each score up in its
// sorted list.
std::vector<EntrantResult> ScoreEntrants(const std::vector<SubmittedLog>& logs,
                                         const std::vector<LogVerdict>& verdicts,
                                         const JudgeOptions& options) {
  std::vector<EntrantResult> results(logs.size());
  std::map<std::string, std::vector<int64_t>> scores;  // category: every score in it
  for (std::size_t i = 0; i < logs.size(); ++i) {
    results[i].final = FinalScore(logs[i], verdicts[i], options);
    results[i].lines = LinesScore(logs[i], verdicts[i]);
    scores[logs[i].category].push_back(results[i].final.score);
  }
  for (auto& [category, list] : scores) std::sort(list.begin(), list.end(), std::greater<>());
  for (std::size_t i = 0; i < logs.size(); ++i) {
    const std::vector<int64_t>& list = scores[logs[i].category];
    // The search stops at the first equal score, so ties share the better place and the ranks
    // after them are skipped: 100, 80, 80, 50 rank 1, 2, 2, 4.
    const auto first = std::find(list.begin(), list.end(), results[i].final.score);
    results[i].rank = static_cast<int>(first - list.begin()) + 1;
    results[i].rivals = static_cast<int>(list.size());
  }
  return results;
}

// Text without a comma, quote or line break goes out as it is. Otherwise it is wrapped in quotes
// and the inner quotes are doubled, so a"b becomes "a""b".
std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\n\r") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char ch : text) {
    quoted += ch;
    if (ch == '"') quoted += '"';
  }
  return quoted + "\"";
}

std::string ResultsCsv(const JudgedContest& c) {
  std::string out = std::string(kResultsHeader) + "\n";
  for (std::size_t i : ResultOrder(c)) {
    const SubmittedLog& log = c.logs[i];
    const LogScore& s = c.results[i].final;
    // A log without a claimed score leaves its column empty, which keeps it apart from a claim of
    // 0.
    out += CsvField(log.call) + "," + CsvField(log.category) + "," +
           (log.claimedScore ? std::to_string(*log.claimedScore) : "") + "," +
           std::to_string(s.qsos) + "," + std::to_string(s.points) + "," +
           std::to_string(s.multipliers) + "," + std::to_string(s.score) + "," +
           std::to_string(c.results[i].rank) + "\n";
  }
  return out;
}

std::string ChecksCsv(const JudgedContest& c) {
  std::string out = std::string(kChecksHeader) + "\n";
  std::vector<std::size_t> byCall(c.logs.size());
  std::iota(byCall.begin(), byCall.end(), 0);
  std::sort(byCall.begin(), byCall.end(),
            [&c](std::size_t a, std::size_t b) { return c.logs[a].call < c.logs[b].call; });
  for (std::size_t i : byCall) {
    const SubmittedLog& log = c.logs[i];
    for (std::size_t n = 0; n < log.lines.size(); ++n) {
      const LineVerdict& v = c.verdicts[i].lines[n];
      // A line gets its row for having a finding, whether or not its contact stands.
      if (v.finding == Finding::kNone) continue;
      out += CsvField(log.call) + "," + std::to_string(log.lines[n].line) + "," +
             std::string(FindingName(v.finding)) + "," + CsvField(PrintableText(v.detail)) + "\n";
    }
  }
  return out;
}

std::string EntrantReport(const JudgedContest& c, std::size_t index) {
  const SubmittedLog& log = c.logs[index];
  const EntrantResult& r = c.results[index];
  std::string out =
      "The log of " + log.call + ", checked by kalderon-judge " + VersionText() + "\n";
  out += "File: " + PrintableText(log.file) + "\nCategory: " + log.category + "\n\n";
  // Counted in a pass of its own because the number is printed ahead of the findings.
  std::size_t findings = 0;
  for (const LineVerdict& v : c.verdicts[index].lines) findings += v.finding != Finding::kNone;
  out += std::to_string(log.lines.size()) + " contact lines, " + std::to_string(findings) +
         (findings == 1 ? " finding" : " findings") + ".\n\n";
  for (std::size_t n = 0; n < log.lines.size(); ++n) {
    if (c.verdicts[index].lines[n].finding != Finding::kNone) AppendFinding(c, index, n, out);
  }
  out += "Claimed score:   " + (log.claimedText.empty() ? "none" : log.claimedText) + "\n";
  out += "Your lines give: " + ScoreLine(r.lines) + "\n";
  if (log.claimedScore != r.lines.score) {
    out += "The claimed score is not what the log's own lines give.\n";
  }
  out += "Final score:     " + ScoreLine(r.final) + "\n";
  if (r.final.penalties > 0) {
    out += "                 less the penalty for " + std::to_string(r.final.penalties) +
           " NIL or busted-call lines\n";
  }
  out += "Place:           " + std::to_string(r.rank) + " of " + std::to_string(r.rivals) +
         " in category " + log.category + "\n";
  return out;
}

// A slash in the call would act as a directory separator in the path; a call ending in /P gives a
// name ending in -P.txt.
std::string ReportFileName(std::string_view call) {
  std::string name(call);
  std::replace(name.begin(), name.end(), '/', '-');
  return name + ".txt";
}

}  // namespace kal::judge
