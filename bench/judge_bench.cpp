// The sponsor's robot on simulated contests of growing size: the whole run (every log read
// from a directory, checked, scored, the results and reports written) and the check alone
// (logs already in memory). Both should grow with the contacts, not with their square.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

#include "fixture.h"
#include "judge/contest_simulator.h"
#include "judge/cross_check.h"
#include "judge/judge_reports.h"
#include "judge/judge_run.h"
#include "judge/submitted_log.h"

namespace kal::bench {
namespace {

struct ContestScratch {
  std::filesystem::path dir = MakeScratchDir("judge");
  ~ContestScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

const std::filesystem::path& ScratchDir() {
  static const ContestScratch scratch;
  return scratch.dir;
}

test::SimulatorSettings Settings(const benchmark::State& state) {
  test::SimulatorSettings settings;
  settings.entrants = static_cast<int>(state.range(0));
  settings.contactsPerLog = static_cast<int>(state.range(1));
  settings.silentStations = settings.entrants / 5 + 1;
  // A small contest needs more stations on the air for its contacts per log.
  if (settings.contactsPerLog > 5 * settings.entrants) {
    settings.silentStations = settings.contactsPerLog / 5;
  }
  return settings;
}

struct ContestFiles {
  std::filesystem::path dir;
  int64_t contacts = 0;  // QSO lines in all the logs
};

// The contest's logs in LOGS under a directory of its own, written once per size.
const ContestFiles& ContestDirectory(const benchmark::State& state) {
  static std::map<std::pair<int64_t, int64_t>, ContestFiles> made;
  auto key = std::make_pair(state.range(0), state.range(1));
  auto at = made.find(key);
  if (at != made.end()) return at->second;
  ContestFiles files;
  files.dir = ScratchDir() / (std::to_string(key.first) + "x" + std::to_string(key.second));
  std::filesystem::create_directories(files.dir / "LOGS");
  const test::SimulatedContest contest = test::SimulateContest(Settings(state));
  test::WriteContestFiles(contest, (files.dir / "LOGS").string());
  for (const auto& [name, bytes] : contest.files) {
    for (std::size_t q = bytes.find("QSO:"); q != std::string::npos;
         q = bytes.find("QSO:", q + 1)) {
      ++files.contacts;
    }
  }
  return made[key] = files;
}

judge::JudgeOptions Options(const std::filesystem::path& dir) {
  judge::JudgeCommand command =
      judge::ParseJudgeCommand({"--periods", "1400-1500,1500-1600,1600-1700",
                                (dir / "LOGS").string(), (dir / "OUT").string()});
  return *command.options;
}

void Count(benchmark::State& state, int64_t contacts) {
  state.counters["contacts"] = static_cast<double>(contacts);
  state.counters["per_contact"] = benchmark::Counter(
      static_cast<double>(contacts),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

int64_t Contacts(const std::vector<judge::SubmittedLog>& logs) {
  int64_t n = 0;
  for (const judge::SubmittedLog& log : logs) n += static_cast<int64_t>(log.lines.size());
  return n;
}

// The whole run, as `kalderon-judge` does it (the directories on /dev/shm).
void BM_JudgeWholeRun(benchmark::State& state) {
  const ContestFiles& files = ContestDirectory(state);
  const judge::JudgeOptions options = Options(files.dir);
  int judged = 0;
  for (auto _ : state) {
    judged = judge::RunJudge(options).judged;
    benchmark::DoNotOptimize(judged);
  }
  if (judged != state.range(0)) state.SkipWithError("not every log was judged");
  Count(state, files.contacts);
}

// The cross-check and the scores alone, the logs read into memory beforehand.
void BM_JudgeCrossCheck(benchmark::State& state) {
  const test::SimulatedContest contest = test::SimulateContest(Settings(state));
  std::vector<judge::SubmittedLog> logs;
  for (const auto& [name, bytes] : contest.files) {
    logs.push_back(std::move(*judge::ReadSubmittedLog(name, bytes).log));
  }
  const judge::JudgeOptions options = Options(ScratchDir());
  for (auto _ : state) {
    const std::vector<judge::LogVerdict> verdicts = judge::CrossCheckLogs(logs, options);
    benchmark::DoNotOptimize(judge::ScoreEntrants(logs, verdicts, options));
  }
  Count(state, Contacts(logs));
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({50, 200})->Args({500, 200})->Args({5000, 200})->Args({500, 1000});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_JudgeWholeRun)->Apply(Sizes);
BENCHMARK(BM_JudgeCrossCheck)->Apply(Sizes);

}  // namespace
}  // namespace kal::bench
BENCHMARK_MAIN();
