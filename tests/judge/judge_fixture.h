/*
 * Turns one run of the judge into values a test can compare. SetUp makes the LOGS directory,
 * WriteLog fills it, Judge runs the judge in this process, and Findings, Detail and Results then
 * parse the CSV files in OUT. The readers keep nothing between calls: each opens its file again,
 * so it shows the latest run, and Judge must come before them. Options builds its settings through
 * the real command-line parser, so tests may change single fields afterwards.
 */
#pragma once
// The judge run in a scratch directory: the logs written into LOGS, the results read back
// from OUT as the sponsor gets them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "judge/contest_simulator.h"
#include "judge/judge_options.h"
#include "judge/judge_run.h"
#include "test_support.h"

namespace kal::test {

// Splits one CSV line into its fields (quoted fields as RFC 4180 writes them).
inline std::vector<std::string> CsvFields(const std::string& line) {
  // Starting with one empty field makes "a," give two fields and an empty line give one.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Inside quotes a doubled quote stands for one: "say ""hi""" in the file becomes say "hi". The
    // second quote is skipped so that it does not end the quoted part.
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The rows of a CSV file after its header, which must be `header`.
inline std::vector<std::vector<std::string>> CsvRows(const std::filesystem::path& file,
                                                     std::string_view header) {
  const std::string text = ReadFileBytes(file);
  std::vector<std::vector<std::string>> rows;
  std::size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // A last line without a line feed still counts as a line.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (first) {
      EXPECT_EQ(line, header) << file;
      first = false;
      continue;
    }
    rows.push_back(CsvFields(line));
  }
  return rows;
}

class JudgeTest : public InTempDir {
 protected:
  void SetUp() override {
    // The base class goes first because LOGS is made inside its directory.
    InTempDir::SetUp();
    std::filesystem::create_directory(dir / "LOGS");
  }

  judge::JudgeOptions Options(const std::string& periods = "1400-1500,1500-1600,1600-1700") {
    judge::JudgeCommand command = judge::ParseJudgeCommand(
        {"--periods", periods, (dir / "LOGS").string(), (dir / "OUT").string()});
    EXPECT_TRUE(command.options) << command.error;
    return *command.options;
  }

  judge::JudgeOutcome Judge(const judge::JudgeOptions& options) {
    // A run that stops with an error fails the test here. Refused files and notes stay in the
    // outcome for the caller to check.
    judge::JudgeOutcome outcome = judge::RunJudge(options);
    EXPECT_EQ(outcome.error, "");
    return outcome;
  }
  judge::JudgeOutcome Judge() { return Judge(Options()); }

  void WriteLog(const std::string& name, std::string_view bytes) {
    WriteFileBytes(dir / "LOGS" / name, bytes);
  }

  // checks.csv as (call, line, finding), sorted.
  std::vector<TrueFinding> Findings() {
    std::vector<TrueFinding> found;
    for (const auto& row : CsvRows(dir / "OUT" / "checks.csv", "call,line,finding,detail")) {
      EXPECT_EQ(row.size(), 4u);
      // A row of the wrong width has already failed the test, and skipping it keeps the indexes in
      // range.
      if (row.size() == 4) found.push_back({row[0], std::stoi(row[1]), row[2]});
    }
    // Sorted by call, then line as a number, then finding, so a comparison does not depend on the
    // file's row order.
    std::sort(found.begin(), found.end());
    return found;
  }

  // checks.csv's detail of one line.
  std::string Detail(const std::string& call, int line) {
    for (const auto& row : CsvRows(dir / "OUT" / "checks.csv", "call,line,finding,detail")) {
      // The first matching row wins, so a line with two findings would show only the earlier one's
      // detail.
      if (row.size() == 4 && row[0] == call && row[1] == std::to_string(line)) return row[3];
    }
    return "(no finding)";
  }

  // results.csv by call.
  std::map<std::string, std::vector<std::string>> Results() {
    std::map<std::string, std::vector<std::string>> results;
    for (const auto& row :
         CsvRows(dir / "OUT" / "results.csv",
                 "call,category,claimed_score,qsos,points,multipliers,score,rank")) {
      EXPECT_EQ(row.size(), 8u);
      // The row stays whole, so tests index it by the header's order: 3 is qsos, 4 points, 5
      // multipliers, 6 score.
      if (!row.empty()) results[row[0]] = row;
    }
    return results;
  }
};

}  // namespace kal::test
