#pragma once
// What the judge writes: results.csv (one row per log, ranked within its category),
// checks.csv (one row per contact that lost or may lose its points) and each entrant's
// report CALL.txt. Plain ASCII, LF line ends, CSV fields quoted where they must be.
#include <string>
#include <string_view>
#include <vector>

#include "judge/cross_check.h"
#include "judge/final_score.h"
#include "judge/submitted_log.h"

namespace kal::judge {

inline constexpr std::string_view kResultsHeader =
    "call,category,claimed_score,qsos,points,multipliers,score,rank";
inline constexpr std::string_view kChecksHeader = "call,line,finding,detail";

struct EntrantResult {
  LogScore final;
  LogScore lines;  // what the log's own lines give
  int rank = 0;    // within the category, 1 for the highest score; equal scores share it
  int rivals = 0;  // entrants in the category
};

// The judged contest: the logs, their verdicts and results, index for index.
struct JudgedContest {
  const std::vector<SubmittedLog>& logs;
  const std::vector<LogVerdict>& verdicts;
  std::vector<EntrantResult> results;
};

// Scores and ranks every log.
std::vector<EntrantResult> ScoreEntrants(const std::vector<SubmittedLog>& logs,
                                         const std::vector<LogVerdict>& verdicts,
                                         const JudgeOptions& options);

std::string CsvField(std::string_view text);
std::string ResultsCsv(const JudgedContest& contest);
std::string ChecksCsv(const JudgedContest& contest);
// The report of entrant `index`.
std::string EntrantReport(const JudgedContest& contest, std::size_t index);
// The report's file name: the call with each "/" as "-", and ".txt".
std::string ReportFileName(std::string_view call);

}  // namespace kal::judge
