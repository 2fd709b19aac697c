/*
 * Loads a directory of result files into FinalResults and later fetches single reports from it.
 * ReadFinalResults parses both CSV files through CsvFile and ReadCsv, checks their headers and
 * converts row by row, counting the rows it refuses instead of failing. Text is made valid UTF-8
 * when it is stored, so a call compares equal between lines and findings. ReadReport works from
 * the loaded results and reads its file at each call.
 */
#include "board/final_results.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "board/html_text.h"
#include "platform/files/file_ops.h"

namespace kal::board {
namespace {

// The header must match exactly, because TakeResultLine finds its columns by position.
constexpr std::string_view kResultsHeader =
    "call,category,claimed_score,qsos,points,multipliers,score,rank";
constexpr std::string_view kChecksHeader = "call,line,finding,detail";
constexpr std::size_t kMaxField = 4096;

// The whole text must be a decimal number that fits 32 bits: a sign, a blank, trailing characters
// as in 12x, or 4294967296 give nothing.
std::optional<uint32_t> Count(const std::string& text) {
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string Joined(const std::vector<std::string>& row) {
  std::string text;
  for (std::size_t i = 0; i < row.size(); ++i) text += (i > 0 ? "," : "") + row[i];
  return text;
}

// Leaves line untouched when it refuses a row. The category may be empty, the call may not.
bool TakeResultLine(const std::vector<std::string>& row, FinalLine& line) {
  if (row.size() != 8 || row[0].empty() || row[0].size() > kMaxField || row[1].size() > kMaxField)
    return false;
  std::array<uint32_t, 6> numbers{};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const std::optional<uint32_t> n = Count(row[i + 2]);
    if (!n) return false;
    numbers[i] = *n;
  }
  // Filled by position, so the members of FinalLine must keep the order of the columns: numbers[0]
  // is column 2, the claimed score, and numbers[5] is column 7, the rank.
  line = {ValidUtf8(row[0]), ValidUtf8(row[1]), numbers[0], numbers[1],
          numbers[2],        numbers[3],        numbers[4], numbers[5]};
  return true;
}

std::optional<std::vector<std::vector<std::string>>> CsvFile(const std::string& name) {
  const std::optional<std::string> bytes = platform::ReadCompanionFile(name, kMaxCsvBytes);
  if (!bytes) return std::nullopt;
  return ReadCsv(*bytes);
}

}  // namespace

// Works character by character. any records that the row has had a quote or a comma, which tells a
// blank line, skipped, from a line holding just "", which is a row with one empty field. For the
// same reason a line "a," gives two fields.
std::optional<std::vector<std::vector<std::string>>> ReadCsv(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (quoted) {
      if (ch != '"') {
        field += ch;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (ch == '"') {
      quoted = any = true;
    } else if (ch == ',') {
      row.push_back(std::move(field));
      // A moved-from string has an unspecified value, so it is cleared before the next field is
      // gathered.
      field.clear();
      any = true;
    } else if (ch == '\n' || ch == '\r') {
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (any || !field.empty()) row.push_back(std::move(field));
      if (!row.empty()) rows.push_back(std::move(row));
      row.clear();
      field.clear();
      any = false;
    } else {
      field += ch;
    }
  }
  if (quoted) return std::nullopt;
  // Takes the last row when the text doesn't end with a line break.
  if (any || !field.empty()) row.push_back(std::move(field));
  if (!row.empty()) rows.push_back(std::move(row));
  return rows;
}

std::optional<FinalResults> ReadFinalResults(const std::string& directory, std::string& problem) {
  FinalResults results;
  results.directory = directory;
  const std::string resultsFile = directory + "/results.csv";
  const auto rows = CsvFile(resultsFile);
  if (!rows || rows->empty() || Joined(rows->front()) != kResultsHeader) {
    problem = "--final: '" + resultsFile + "' is no results file of kalderon-judge (a plain " +
              "file starting with the line " + std::string(kResultsHeader) + ")";
    return std::nullopt;
  }
  // Starts after the header. Rows beyond kMaxFinalEntrants are neither read nor counted as
  // refused.
  for (std::size_t i = 1; i < rows->size() && results.lines.size() < kMaxFinalEntrants; ++i) {
    FinalLine line;
    if (TakeResultLine((*rows)[i], line)) {
      results.lines.push_back(std::move(line));
    } else {
      ++results.refusedLines;
    }
  }
  const auto checks = CsvFile(directory + "/checks.csv");
  // A checks.csv that can't be parsed or has another header is passed over like a missing one: no
  // findings, and problem stays as it was.
  if (checks && !checks->empty() && Joined(checks->front()) == kChecksHeader) {
    for (std::size_t i = 1; i < checks->size(); ++i) {
      const std::vector<std::string>& row = (*checks)[i];
      if (row.size() != 4 || std::any_of(row.begin(), row.end(), [](const std::string& f) {
            return f.size() > kMaxField;
          })) {
        ++results.refusedLines;
        continue;
      }
      results.findings.push_back(
          {ValidUtf8(row[0]), ValidUtf8(row[1]), ValidUtf8(row[2]), ValidUtf8(row[3])});
    }
  }
  return results;
}

std::string ReportFileName(std::string_view call) {
  std::string name(call);
  for (char& ch : name) {
    // Must come before the test below, which lets '-' through but would turn '/' into '_'.
    if (ch == '/') ch = '-';
    const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                       (ch >= '0' && ch <= '9') || ch == '-';
    if (!plain) ch = '_';
  }
  return name + ".txt";
}

std::optional<std::string> ReadReport(const FinalResults& results, std::string_view call) {
  const bool entrant = std::any_of(results.lines.begin(), results.lines.end(),
                                   [&](const FinalLine& line) { return line.call == call; });
  // The call has to be one of the loaded entrants before a file name is made from it.
  if (!entrant) return std::nullopt;
  const auto bytes =
      platform::ReadCompanionFile(results.directory + "/" + ReportFileName(call), kMaxReportBytes);
  if (!bytes) return std::nullopt;
  return ValidUtf8(*bytes);
}

}  // namespace kal::board
