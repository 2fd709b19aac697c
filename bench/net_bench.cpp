// Multi-operator logging: the operator's keys with the link to the other stations on (a real
// nats-server on the loopback address, three other stations of 999 contacts each in the
// bucket), off, and down (no server at the address); the duplicate check over the four
// stations' contacts; the tick's share of the link; and the time a spare computer takes to
// have the whole station's log.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "control/app.h"
#include "control/contact_scoring.h"
#include "control/station_net.h"
#include "core/qso_record.h"
#include "core/station_contacts.h"
#include "fixture.h"
#include "nats_server_process.h"
#include "platform/files/file_ops.h"
#include "platform/net/nats_station_link.h"
#include "session.h"

namespace kal::bench {
namespace {

constexpr double kNanosPerSecond = 1e9;
constexpr int kOthers = 3;
constexpr int kWaitMs = 60'000;

enum class Link { Off, On, Down };

// The scratch directories of these figures, removed when the run ends (after the server,
// whose store is in one of them, has stopped: this list is made first, so it goes last).
struct Scratch {
  std::vector<std::filesystem::path> dirs;
  ~Scratch() {
    std::error_code ignored;
    for (const auto& dir : dirs) std::filesystem::remove_all(dir, ignored);
  }
};
Scratch& Scratches() {
  static Scratch scratch;
  return scratch;
}
std::filesystem::path ScratchFor(const std::string& tag, bool memoryBacked = true) {
  Scratches().dirs.push_back(MakeScratchDir(tag, memoryBacked));
  return Scratches().dirs.back();
}

const std::filesystem::path& NetScratchDir() {
  static const std::filesystem::path dir = ScratchFor("bench-net");
  return dir;
}

// One server for the whole run, its bucket holding stations 2-4, each with the fixture's 999
// contacts and header.
struct StationServer {
  test::NatsServer server{ScratchFor("bench-nats", false) / "store"};
  std::string bucket;

  StationServer() {
    const std::filesystem::path dir = ScratchFor("bench-net-fill");
    WriteFixture(dir, {});
    const std::string log = platform::ReadWholeFile((dir / "BENCH.LOG").string(), "bench");
    const std::string par = platform::ReadWholeFile((dir / "BENCH.PAR").string(), "bench");
    bucket = core::StationBucket(par.substr(0, par.find('\r')));
    for (int s = 0; s < kOthers; ++s) {
      const std::string id = std::to_string(2 + s);
      platform::NatsStationLink link(server.Url(), id, "bench " + id);
      link.Join(bucket);
      link.Put(core::HeaderKey(id), par);
      for (std::size_t i = 0; (i + 1) * core::kRecordBytes <= log.size(); ++i) {
        const core::QsoRecord record = core::RecordFromBytes(
            std::string_view(log).substr(i * core::kRecordBytes, core::kRecordBytes));
        const core::ContactId contact{id, static_cast<uint32_t>(0x100 + s),
                                      static_cast<int>(i + 1)};
        link.Put(core::ContactKey(contact), core::ContactValue(record, 0));
      }
      if (!link.WaitAllOut(kWaitMs)) throw std::runtime_error("the bucket was not filled");
    }
  }
};

StationServer& Server() {
  Scratches();  // made before the server, so removed after it
  static StationServer server;
  return server;
}

// The whole logger on the fixture's full log as station 1, with the link as asked; with the
// link on, it has learnt the other stations' contacts before the figures are taken.
struct NetSession {
  std::unique_ptr<platform::NatsStationLink> link;
  std::unique_ptr<Session> session;

  NetSession(const NetSession&) = delete;
  NetSession& operator=(const NetSession&) = delete;
  // The link's thread wakes the session's terminal: it is told to stop before the session
  // (and its terminal) goes.
  ~NetSession() {
    if (link) link->TellChanges({});
  }

  explicit NetSession(Link mode, int contacts = 999) {
    FixtureOptions options;
    options.contacts = contacts;
    WriteFixture(NetScratchDir(), options);
    std::filesystem::remove(NetScratchDir() / "BENCH.NET");
    if (mode == Link::On) {
      link = std::make_unique<platform::NatsStationLink>(Server().server.Url(), "1", "bench 1");
    } else if (mode == Link::Down) {
      link = std::make_unique<platform::NatsStationLink>(
          "nats://127.0.0.1:" + std::to_string(test::FreeLoopbackPort()), "1", "bench 1");
    }
    session = std::make_unique<Session>(NetScratchDir(), [this](App& app) {
      if (link == nullptr) return;
      app.net.link = link.get();
      app.net.station = "1";
    });
    if (mode != Link::On) return;
    // The ticks of the headless session do not run by themselves: they are run here, with
    // the program held in its wait for a key, until the others' contacts are in.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    for (;;) {
      {
        const auto paused = session->Paused();
        control::NetTick(session->app());
        if (control::OtherContactCount(session->app().net) == kOthers * 999u) break;
      }
      if (std::chrono::steady_clock::now() > deadline)
        throw std::runtime_error("the other stations' contacts did not arrive");
    }
  }
};

Link ModeOf(const benchmark::State& state) {
  return static_cast<Link>(state.range(0));
}

// 1. One call character, CHK on (the partial list over the own log and the others').
void BM_NetTypeCallCharacter(benchmark::State& state) {
  NetSession net(ModeOf(state));
  const std::string call = kKnownCall;
  size_t next = 0;
  for (auto _ : state) {
    state.SetIterationTime(net.session->Timed(static_cast<uint8_t>(call[next])) / kNanosPerSecond);
    if (++next == call.size()) {
      for (size_t i = 0; i < call.size(); ++i) net.session->Press(platform::kKeyBackspace);
      next = 0;
    }
  }
}
BENCHMARK(BM_NetTypeCallCharacter)
    ->ArgName("link")  // 0 off, 1 on, 2 down
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// 2. Enter in the call field: the duplicate check over all four stations' contacts with it.
void BM_NetLeaveCallField(benchmark::State& state) {
  NetSession net(ModeOf(state));
  net.session->Type(kKnownCall);
  for (auto _ : state) {
    state.SetIterationTime(net.session->Timed(platform::kKeyEnter) / kNanosPerSecond);
    net.session->Press(platform::kKeyTab);
  }
}
BENCHMARK(BM_NetLeaveCallField)
    ->ArgName("link")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// 2b. The duplicate check alone over 4 x 999 contacts.
void BM_NetDuplicateCheck(benchmark::State& state) {
  NetSession net(Link::On);
  const auto paused = net.session->Paused();
  App& app = net.session->app();
  for (auto _ : state) {
    benchmark::DoNotOptimize(control::CheckDuplicate(app, kKnownCall, "40", 3));
  }
}
BENCHMARK(BM_NetDuplicateCheck)->Unit(benchmark::kMicrosecond);

// 2b'. Enter in the district field completes a contact (validation, tallies, the record
// saved in memory-backed storage, the whole station's statistics): 900 own contacts and,
// with the link on, 3 x 999 others'.
void BM_NetCompleteContact(benchmark::State& state) {
  NetSession net(ModeOf(state), 900);
  const std::string typed = std::string(kKnownCall) + "\r\r\r123\r" + kTypedDistrict;
  net.session->Type(typed + "\r");  // the new line moves to row 11
  for (auto _ : state) {
    net.session->Type(typed);
    state.SetIterationTime(net.session->Timed(platform::kKeyEnter) / kNanosPerSecond);
  }
}
BENCHMARK(BM_NetCompleteContact)
    ->ArgName("link")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// 2c. The statistics window over the whole station with nothing changed since the last count
// (the totals are counted again only when the own or the others' contacts changed; the count
// itself is part of the completion, 2b').
void BM_NetStatistics(benchmark::State& state) {
  NetSession net(ModeOf(state));
  const auto paused = net.session->Paused();
  App& app = net.session->app();
  for (auto _ : state) control::ShowStatistics(app);
}
BENCHMARK(BM_NetStatistics)->ArgName("link")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 3. The link's share of one tick with nothing new: the own log compared with what was put,
// the news taken, the status drawn.
void BM_NetTick(benchmark::State& state) {
  NetSession net(ModeOf(state));
  const auto paused = net.session->Paused();
  App& app = net.session->app();
  for (auto _ : state) control::NetTick(app);
}
BENCHMARK(BM_NetTick)->ArgName("link")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// 4. A spare computer, started with station 2's ID in an empty directory: from start-up to
// its having station 2's log and header written and every contact of the station in hand.
void BM_SpareCatchesUp(benchmark::State& state) {
  Server();
  const std::filesystem::path dir = ScratchFor("bench-spare");
  std::filesystem::current_path(dir);
  for (auto _ : state) {
    auto link = std::make_unique<platform::NatsStationLink>(Server().server.Url(), "2", "spare");
    control::StationStart start =
        control::PrepareStation(*link, {Server().server.Url(), "2"}, "SPARE");
    if (!start.refusal.empty() || start.entries.size() < kOthers * 1000u ||
        !std::filesystem::exists(dir / "SPARE.LOG")) {
      state.SkipWithError("the spare did not catch up");
      break;
    }
    state.PauseTiming();
    link.reset();
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      std::filesystem::remove_all(entry.path());
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SpareCatchesUp)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kal::bench
