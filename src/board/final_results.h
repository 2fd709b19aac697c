#pragma once
// The checked results kalderon-judge wrote into its directory, read (never written) for the
// page after the contest: results.csv (call,category,claimed_score,qsos,points,multipliers,
// score,rank), checks.csv (call,line,finding,detail) and each entrant's report CALL.txt.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kal::board {

inline constexpr std::size_t kMaxCsvBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxReportBytes = 1024 * 1024;
inline constexpr std::size_t kMaxFinalEntrants = 5000;

struct FinalLine {
  std::string call, category;
  uint32_t claimed = 0, qsos = 0, points = 0, multipliers = 0, score = 0, rank = 0;
};

struct Finding {
  std::string call, line, finding, detail;
};

struct FinalResults {
  std::string directory;
  std::vector<FinalLine> lines;  // as results.csv orders them
  std::vector<Finding> findings;
  uint64_t refusedLines = 0;  // lines of the files that were not such lines
};

// The fields of CSV text (RFC 4180: quotes around a field, "" for a quote inside), one row a
// line; nothing when a quote is left open.
std::optional<std::vector<std::vector<std::string>>> ReadCsv(std::string_view text);

// The results, or nothing with what is wrong in `problem` (no results.csv, or not with the
// header it should have). A missing checks.csv is no findings.
std::optional<FinalResults> ReadFinalResults(const std::string& directory, std::string& problem);

// The name of an entrant's report in the directory, as kalderon-judge names it: the call with
// '/' as '-' (and any other character but a letter, a digit or '-' as '_'), then ".txt"
// (S59ABC/P: S59ABC-P.txt).
std::string ReportFileName(std::string_view call);
// The report of an entrant of the results, or nothing.
std::optional<std::string> ReadReport(const FinalResults& results, std::string_view call);

}  // namespace kal::board
