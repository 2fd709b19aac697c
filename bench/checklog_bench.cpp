// CHECKLOG on a full log against CALLS.DAT files of growing length: through the whole program
// (the Enter of the command, up to the wait of its pop-up) and the checks alone. Both grow
// with the log plus the file, not with their product.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "control/app.h"
#include "core/log_check.h"
#include "fixture.h"
#include "platform/files/file_ops.h"
#include "platform/terminal/keys.h"
#include "session.h"

namespace kal::bench {
namespace {

constexpr double kNanosPerSecond = 1e9;

// A scratch directory of its own, removed when the benchmarks end.
struct CheckScratch {
  std::filesystem::path dir = MakeScratchDir("checklog");
  ~CheckScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

const std::filesystem::path& ScratchDir() {
  static const CheckScratch scratch;
  return scratch.dir;
}

std::unique_ptr<Session> StartOn(int contacts, int databaseLines) {
  FixtureOptions options;
  options.contacts = contacts;
  options.databaseLines = databaseLines;
  WriteFixture(ScratchDir(), options);
  return std::make_unique<Session>(ScratchDir());
}

// CHECKLOG typed and Enter timed: CALLS.DAT read, every check, NAME.CHK written and the
// pop-up drawn. Range: contacts, CALLS.DAT lines.
void BM_CheckLogCommand(benchmark::State& state) {
  auto session = StartOn(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    session->Type("CHECKLOG");
    state.SetIterationTime(session->Timed(platform::kKeyEnter) / kNanosPerSecond);
    session->Press(platform::kKeyEsc);  // ends the listing and closes the pop-up
  }
}
BENCHMARK(BM_CheckLogCommand)
    ->ArgNames({"contacts", "lines"})
    ->Args({999, 5000})
    ->Args({999, 10000})
    ->Args({999, 20000})
    ->Args({999, 50000})
    ->Args({250, 50000})
    ->Args({500, 50000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The checks alone over the loaded log and the file's bytes read once.
void BM_CheckLogChecks(benchmark::State& state) {
  auto session = StartOn(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const App& app = session->app();
  const std::string bytes = platform::ReadWholeFile(core::kCallDatabaseFile, "bench");
  for (auto _ : state) {
    benchmark::DoNotOptimize(core::CheckLog(app.log, core::DatabaseCalls(bytes), app.frequencies));
  }
}
BENCHMARK(BM_CheckLogChecks)
    ->ArgNames({"contacts", "lines"})
    ->Args({999, 5000})
    ->Args({999, 50000})
    ->Args({250, 50000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kal::bench
