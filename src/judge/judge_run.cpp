/*
 * Carries one run from the logs' directory to the written results. RunJudge makes the output
 * directory, then reads, cross-checks and scores the logs, notes the claims that differ and writes
 * the files. A file that cannot be judged becomes a refusal and the run goes on, while a failure
 * to list the logs or to write the results sets outcome.error and ends it.
 */
#include "judge/judge_run.h"

#include <unordered_map>

#include "judge/cross_check.h"
#include "judge/judge_reports.h"
#include "judge/submitted_log.h"
#include "platform/files/directory_files.h"
#include "platform/files/file_ops.h"

namespace kal::judge {
namespace {

// Every file of the directory that is a readable log of a station not seen before.
std::vector<SubmittedLog> ReadLogs(const JudgeOptions& options, JudgeOutcome& outcome) {
  std::vector<SubmittedLog> logs;
  const platform::DirectoryListing listing = platform::ListDirectory(options.logs);
  if (!listing.error.empty()) {
    outcome.error = "cannot read the logs: " + listing.error;
    return logs;
  }
  std::unordered_map<std::string, std::string> fileOf;  // station: its file
  for (const platform::DirectoryEntry& entry : listing.entries) {
    const std::string path = platform::PathIn(options.logs, entry.name);
    if (!entry.kind.empty()) {
      // Subdirectories are passed over without a refusal, so an output directory inside the logs'
      // directory causes none; other kinds are reported.
      if (entry.kind != "a directory") outcome.refusals.push_back(path + " is " + entry.kind);
      continue;
    }
    platform::FileReading file = platform::ReadFileUpTo(path, kMaxLogBytes);
    if (!file.error.empty()) {
      outcome.refusals.push_back(file.error);
      continue;
    }
    LogReading reading = ReadSubmittedLog(path, std::move(file.bytes));
    if (!reading.log) {
      outcome.refusals.push_back(reading.refusal);
      continue;
    }
    // A station is entered after its log was read, so an unreadable file does not block a later
    // good one. Of two logs the first in the listing's order is kept, as CrossCheckLogs needs
    // different stations.
    auto [first, isFirst] = fileOf.try_emplace(reading.log->station, path);
    if (!isFirst) {
      outcome.refusals.push_back(path + ": a second log of " + reading.log->station +
                                 " (the first is " + first->second + "), not judged");
      continue;
    }
    logs.push_back(std::move(*reading.log));
  }
  return logs;
}

std::string RefusedText(const JudgeOutcome& outcome) {
  std::string text;
  for (const std::string& r : outcome.refusals) text += PrintableText(r, 400) + "\n";
  return text;
}

void WriteResults(const JudgeOptions& options, const JudgedContest& contest,
                  const JudgeOutcome& outcome) {
  auto write = [&options](const std::string& name, const std::string& text) {
    platform::ReplaceFile(platform::PathIn(options.out, name), text, "kalderon-judge");
  };
  write(kResultsFile, ResultsCsv(contest));
  write(kChecksFile, ChecksCsv(contest));
  // Written even when nothing was refused, and then empty.
  write(kRefusedFile, RefusedText(outcome));
  for (std::size_t i = 0; i < contest.logs.size(); ++i) {
    write(ReportFileName(contest.logs[i].call), EntrantReport(contest, i));
  }
}

}  // namespace

JudgeOutcome RunJudge(const JudgeOptions& options) {
  JudgeOutcome outcome;
  // Done first, so that an unusable output directory ends the run before the logs are read.
  if (auto error = platform::MakeDirectory(options.out)) {
    outcome.error = "cannot write the results: " + *error;
    return outcome;
  }
  const std::vector<SubmittedLog> logs = ReadLogs(options, outcome);
  if (!outcome.error.empty()) return outcome;
  const std::vector<LogVerdict> verdicts = CrossCheckLogs(logs, options);
  // JudgedContest keeps references to logs and verdicts, so both must outlive it and keep their
  // order.
  JudgedContest contest{logs, verdicts, ScoreEntrants(logs, verdicts, options)};
  for (std::size_t i = 0; i < logs.size(); ++i) {
    // An empty claimedScore is unequal to any number, so a log that claims nothing gets a note
    // too, with "none" as its claim.
    if (logs[i].claimedScore != contest.results[i].lines.score) {
      outcome.notes.push_back(logs[i].call + ": claimed score " +
                              (logs[i].claimedText.empty() ? "none" : logs[i].claimedText) +
                              ", the log's lines give " +
                              std::to_string(contest.results[i].lines.score));
    }
  }
  try {
    WriteResults(options, contest, outcome);
  } catch (const platform::FatalError& error) {
    outcome.error = "cannot write the results: " + platform::FatalReportLine(error);
    return outcome;
  }
  // Set last, so a failed run leaves it at 0.
  outcome.judged = static_cast<int>(logs.size());
  return outcome;
}

}  // namespace kal::judge
