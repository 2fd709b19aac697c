// The cost of the operator's keys on a full log, measured through the whole program on the
// headless terminal: each figure is the time from the program taking the key to its waiting
// for the next one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "control/app.h"
#include "control/call_lookup.h"
#include "control/contact_scoring.h"
#include "control/log_outputs.h"
#include "core/call_database.h"
#include "core/contest_log.h"
#include "fixture.h"
#include "output/adif.h"
#include "output/print_file.h"
#include "platform/files/file_ops.h"
#include "platform/terminal/keys.h"
#include "scoring/duplicate_check.h"
#include "scoring/score_tally.h"
#include "session.h"

namespace kal::bench {
namespace {

namespace key = platform::key;
constexpr double kNanosPerSecond = 1e9;

// One scratch directory for the whole run, refilled by every benchmark.
const std::filesystem::path& ScratchDir() {
  static const std::filesystem::path dir = MakeScratchDir("bench");
  return dir;
}

std::unique_ptr<Session> StartOn(int contacts, bool chkOn) {
  FixtureOptions options;
  options.contacts = contacts;
  options.chkOn = chkOn;
  WriteFixture(ScratchDir(), options);
  return std::make_unique<Session>(ScratchDir());
}

// 1. One character typed into the call field of the new line: with CHK on the partial list
// over the log is drawn after every key. Range: contacts, CHK, and which key of "S51ABC"
// (-1: each in turn).
void BM_TypeCallCharacter(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  auto session = StartOn(contacts, state.range(1) != 0);
  const std::string call = kKnownCall;
  const int only = static_cast<int>(state.range(2));
  size_t next = 0;
  for (auto _ : state) {
    if (only >= 0) {
      session->Type(call.substr(0, static_cast<size_t>(only)));
      state.SetIterationTime(session->Timed(static_cast<uint8_t>(call[only])) / kNanosPerSecond);
      for (int i = 0; i <= only; ++i) session->Press(platform::kKeyBackspace);
      continue;
    }
    state.SetIterationTime(session->Timed(static_cast<uint8_t>(call[next])) / kNanosPerSecond);
    if (++next == call.size()) {
      for (size_t i = 0; i < call.size(); ++i) session->Press(platform::kKeyBackspace);
      next = 0;
    }
  }
}
BENCHMARK(BM_TypeCallCharacter)
    ->ArgNames({"contacts", "chk", "key"})
    ->ArgsProduct({{100, 500, 999}, {1}, {-1}})
    ->Args({999, 1, 0})
    ->Args({999, 0, -1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// 2. Enter in the call field: the command test, the duplicate check over the earlier
// contacts, the lookup in CALLS.DAT, the redraws; Tab brings the line back to its call.
void BM_LeaveCallField(benchmark::State& state) {
  auto session = StartOn(static_cast<int>(state.range(0)), true);
  session->Type(kKnownCall);
  for (auto _ : state) {
    state.SetIterationTime(session->Timed(platform::kKeyEnter) / kNanosPerSecond);
    session->Press(platform::kKeyTab);
  }
}
BENCHMARK(BM_LeaveCallField)
    ->ArgName("contacts")
    ->Arg(100)
    ->Arg(500)
    ->Arg(999)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// 2b. The two scans of leaving the call field on their own, on the loaded log (the program
// waits for a key meanwhile): the duplicate check over the earlier contacts and the lookup
// over the CALLS.DAT entries.
void BM_DuplicateCheck(benchmark::State& state) {
  auto session = StartOn(static_cast<int>(state.range(0)), true);
  const auto paused = session->Paused();
  App& app = session->app();
  for (auto _ : state) {
    benchmark::DoNotOptimize(control::CheckDuplicate(app, kKnownCall, "40", 3));
  }
}
BENCHMARK(BM_DuplicateCheck)
    ->ArgName("contacts")
    ->Arg(100)
    ->Arg(999)
    ->Unit(benchmark::kMicrosecond);

// The count of the whole log that follows every step of the entry cycle, so that the
// statistics always show the log as it stands.
void BM_RecountLog(benchmark::State& state) {
  auto session = StartOn(static_cast<int>(state.range(0)), true);
  const auto paused = session->Paused();
  App& app = session->app();
  for (auto _ : state) benchmark::DoNotOptimize(control::RecountLog(app));
}
BENCHMARK(BM_RecountLog)->ArgName("contacts")->Arg(100)->Arg(999)->Unit(benchmark::kMicrosecond);

void BM_LookUpCall(benchmark::State& state) {
  auto session = StartOn(999, true);
  const auto paused = session->Paused();
  App& app = session->app();
  for (auto _ : state) control::LookUpCall(app, kKnownCall);
}
BENCHMARK(BM_LookUpCall)->Unit(benchmark::kMicrosecond);

// 3. Enter in the district field completes the contact: validation, stamps, tallies, the
// log window scrolled, the record saved (in memory-backed storage, so the flush costs
// nothing here: BM_FlushRecord measures it), the statistics and the next line. Range: the
// contacts logged before the timed one. A start-up leaves the new line on row 10, so one
// contact is completed untimed first: every timed one is on row 11 and scrolls the window.
// On the full log (999) the timed contact takes the last slot, and the log-full notice
// follows within the same key.
void BM_CompleteContact(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  constexpr int kPerSession = 50;
  const std::string typed = std::string(kKnownCall) + "\r\r\r123\r" + kTypedDistrict;
  std::unique_ptr<Session> session;
  int logged = 0;
  for (auto _ : state) {
    if (!session || logged >= contacts + kPerSession || logged >= core::kMaxLogCapacity) {
      session.reset();
      session = StartOn(contacts - 1, true);
      session->Type(typed + "\r");
      logged = contacts;
    }
    session->Type(typed);
    state.SetIterationTime(session->Timed(platform::kKeyEnter) / kNanosPerSecond);
    ++logged;
  }
}
// A fixed count: on the full log every contact needs a fresh start-up.
BENCHMARK(BM_CompleteContact)
    ->ArgName("contacts")
    ->Arg(100)
    ->Arg(500)
    ->Arg(990)
    ->Arg(999)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// 3b. The flush of one saved contact: 56 bytes written at their offset and synced, on the
// disk of the temporary directory (range 0) and in memory-backed storage (range 1).
void BM_FlushRecord(benchmark::State& state) {
  const bool memory = state.range(0) != 0;
  const std::filesystem::path dir = MakeScratchDir("flush", memory);
  const std::string file = (dir / "FLUSH.LOG").string();
  platform::WriteAt(file, 0, std::string(999 * core::kRecordBytes, '\0'), "bench");
  const std::string record(core::kRecordBytes, 'x');
  uint64_t slot = 0;
  for (auto _ : state) {
    platform::WriteAt(file, slot * core::kRecordBytes, record, "bench");
    slot = (slot + 1) % 999;
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FlushRecord)->ArgName("memory")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 5. The PRINTLOG and ADIF commands on the full log, typed into the call field: the last
// key (Enter on ADIF, Enter on the page length of the PRINTLOG dialog) writes the file, in
// memory-backed storage.
void BM_Command(benchmark::State& state, const char* typed) {
  auto session = StartOn(static_cast<int>(state.range(0)), true);
  for (auto _ : state) {
    session->Type(typed);
    state.SetIterationTime(session->Timed(platform::kKeyEnter) / kNanosPerSecond);
  }
}
BENCHMARK_CAPTURE(BM_Command, ADIF, "ADIF")
    ->ArgName("contacts")
    ->Arg(100)
    ->Arg(999)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Command, PRINTLOG, "PRINTLOG\rTS-590\rDIPOLE\r100\r50")
    ->ArgName("contacts")
    ->Arg(100)
    ->Arg(999)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// 5b. The bodies of the two files alone, from the loaded log.
void BM_PrintFileText(benchmark::State& state) {
  auto session = StartOn(static_cast<int>(state.range(0)), true);
  const auto paused = session->Paused();
  const App& app = session->app();
  const output::ContestRecords records = control::ContestRecordsOf(app);
  for (auto _ : state) {
    benchmark::DoNotOptimize(output::WritePrintFile(records, app.print, {2026, 12, 21}));
  }
}
BENCHMARK(BM_PrintFileText)->ArgName("contacts")->Arg(100)->Arg(999)->Unit(benchmark::kMicrosecond);

void BM_AdifText(benchmark::State& state) {
  auto session = StartOn(static_cast<int>(state.range(0)), true);
  const auto paused = session->Paused();
  const output::ContestRecords records = control::ContestRecordsOf(session->app());
  for (auto _ : state) benchmark::DoNotOptimize(output::AdifText(records, "211226"));
}
BENCHMARK(BM_AdifText)->ArgName("contacts")->Arg(100)->Arg(999)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kal::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // A benchmark that fails with an exception ends the run here rather than through
  // std::terminate, so that its scratch directories are removed and its nats-server stopped
  // as after a whole run.
  int status = 0;
  try {
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "kalderon_bench: a benchmark failed: %s\n", failure.what());
    status = 1;
  }
  benchmark::Shutdown();
  std::filesystem::current_path("/");
  std::filesystem::remove_all(kal::bench::ScratchDir());
  return status;
}
