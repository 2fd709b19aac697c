// Seeded random faults against a multi-operator station of real loggers on real nats-servers
// (one, and a cluster of three), each computer reaching each server through a proxy of its
// own: while the computers log contacts at random moments (new calls, a few dupes, some in the
// same minute on two computers), the run pulls and restores cables, kills, freezes, restarts
// and empties servers, freezes a computer and starts a spare with its ID in an empty
// directory, wakes the original, and a stray client writes junk into the bucket, deletes keys
// and purges its stream. Then everything is healed and, waiting for the state with a bound, the
// whole station is checked from the outside only (log files, Cabrillo exports, screens):
// every contact saved is in every computer's Cabrillo exactly once, the Cabrillo files are
// equal byte for byte, every computer shows the same whole-station score, the one the saved
// contacts give, and nothing of the junk shows anywhere.
//
// KALDERON_FAULT_SEEDS (comma-separated), KALDERON_FAULT_STEPS, KALDERON_FAULT_PAUSE_MS (a
// random pause of up to that long after each step) and KALDERON_FAULT_HEAL_SECONDS ask for
// other or longer runs (bench/station_faults.sh). A failure names its seed: the same seed
// takes the same steps again, at moments of their own; KALDERON_FAULT_KEEP=DIR keeps a failed
// run's files.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/bucket_vandal.h"
#include "e2e/pty_harness.h"
#include "e2e/reliability_support.h"
#include "nats_server_process.h"
#include "tcp_proxy.h"

namespace kal::e2e {
namespace {

using reliability::kRecord;
using reliability::ReadBytes;
using reliability::ScratchDir;
using reliability::SizeOf;
using reliability::WaitUntil;
using Steady = std::chrono::steady_clock;

constexpr int kWaitMs = 15000;
constexpr int kClusterWaitMs = 90000;
// How long a computer handing its station over waits for its contacts to go out.
constexpr int kHandOverMs = 30000;
// The contest call of reliability::ParameterFile names the bucket.
const std::string kBucket = "kalderon-YU1ABC";
// Districts of the contacts (not the station's own, BC): each contact scores 2 points.
const std::vector<std::string> kDistricts = {"AD", "KB", "UC"};
// What the stray client's junk carries, to be found wherever it leaks to.
const std::vector<std::string> kJunkMarks = {"PWND", "JNK"};

int EnvNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

std::vector<uint32_t> Seeds(uint32_t fallback) {
  std::vector<uint32_t> seeds;
  const char* text = std::getenv("KALDERON_FAULT_SEEDS");
  std::stringstream list(text != nullptr ? text : "");
  for (std::string item; std::getline(list, item, ',');) {
    if (!item.empty())
      seeds.push_back(static_cast<uint32_t>(std::strtoul(item.c_str(), nullptr, 10)));
  }
  if (seeds.empty()) seeds.push_back(fallback);
  return seeds;
}

// One computer of the station: the real logger with --net (its own proxy to each server) and
// --station, in its own directory.
struct Computer {
  std::string name, id;
  std::filesystem::path dir;
  std::vector<std::unique_ptr<test::TcpProxy>> links;  // one per server, in the servers' order
  reliability::Logger logger;                          // ended before its links
  bool frozen = false;
  bool gone = false;  // lost (it did not save, or did not open): no more keys for it
  bool off = false;   // quit, or its power cut: it may be started again in its directory

  Computer(const ScratchDir& scratch, std::string n, std::string station,
           const std::vector<int>& serverPorts)
      : name(std::move(n)), id(std::move(station)), dir(scratch / name) {
    std::filesystem::create_directories(dir);
    for (int port : serverPorts) links.push_back(std::make_unique<test::TcpProxy>(port));
  }
  ~Computer() {
    if (frozen) kill(logger.tmux.PanePid(), SIGCONT);
  }
  Computer(const Computer&) = delete;
  Computer& operator=(const Computer&) = delete;

  bool Start() {
    std::string urls;
    for (const auto& link : links) {
      if (!urls.empty()) urls += ',';
      urls += link->Url();
    }
    Launch launch{KALDERON_BINARY,
                  {"--net", urls, "--station", id, "TEST"},
                  {{"TERM", "tmux-256color"}, {"LANG", "C.UTF-8"}}};
    if (const char* asan = std::getenv("ASAN_OPTIONS"))
      launch.env.emplace_back("ASAN_OPTIONS", asan);
    launch.workingDir = dir.string();
    return logger.tmux.Start(launch);
  }
  void Freeze(bool on) {
    if (frozen == on || gone || off) return;
    kill(logger.tmux.PanePid(), on ? SIGSTOP : SIGCONT);
    frozen = on;
  }
  bool Usable() const { return !frozen && !gone && !off; }
  std::filesystem::path LogFile() const { return dir / "TEST.LOG"; }
  std::string Screen() { return logger.Screen(); }
};

// The calls of a log file's records, in file order.
std::vector<std::string> CallsIn(const std::string& log) {
  std::vector<std::string> calls;
  for (std::size_t at = 0; at + kRecord <= log.size(); at += kRecord) {
    calls.push_back(reliability::CallOf(log.substr(at, kRecord)));
  }
  return calls;
}

// A contact whose Enter completed and which its computer's log file then held.
struct Saved {
  std::string call, district, computer, station;
  int step;
};

// A QSO line of a Cabrillo file split into its fields.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The statistics window's rows (periods, sum, score) as the screen shows them: the text right
// of the log window's frame on rows 7-13.
std::vector<std::string> StatisticsRows(PtyHarness& tmux) {
  std::vector<std::string> rows;
  for (int row = 7; row <= 13; ++row) {
    const std::string text = tmux.RowText(row);
    const std::size_t frame = text.rfind("\u2551");
    std::string right = frame == std::string::npos ? text : text.substr(frame + 3);
    right.erase(right.find_last_not_of(' ') + 1);
    rows.push_back(right);
  }
  return rows;
}

// Numbers of a statistics row after its label ("SUM   3    4   2" gives 3, 4, 2).
std::vector<long> Numbers(const std::string& row) {
  std::vector<long> numbers;
  std::istringstream in(row);
  std::string word;
  in >> word;
  for (long n; in >> n;) numbers.push_back(n);
  return numbers;
}

struct Topology {
  const char* name;
  int servers;
  int stations;
  uint32_t seed;
};

void PrintTo(const Topology& topology, std::ostream* out) {
  *out << topology.name;
}

class StationFaults : public ::testing::TestWithParam<Topology> {};

// One seeded run: the station, the faults, the heal and the checks.
class FaultRun {
 public:
  FaultRun(const Topology& topology, uint32_t seed)
      : topology_(topology), seed_(seed), random_(seed), vandal_(kBucket) {}
  ~FaultRun() {
    computers_.clear();  // the loggers first, then their proxies
    for (test::NatsServer* server : servers_) ThawServer(*server);
  }
  FaultRun(const FaultRun&) = delete;
  FaultRun& operator=(const FaultRun&) = delete;

  // The whole run; "" when every check held, else what failed, with the seed and the steps.
  // `pauseMs`: a random pause of up to that long after each step, so that the minutes and the
  // link's timers go by (not a wait for anything: the contacts' moments).
  std::string Run(int steps, int healSeconds, int pauseMs) {
    const auto began = Steady::now();
    if (!StartStation()) {
      problems_.push_back("the station did not start");
      return Report(problems_);
    }
    for (int step = 0; step < steps; ++step) {
      step_ = step;
      // Each step draws from a generator of its own, seeded from the run's: what a step does
      // with what it finds (the keys in the bucket, a refused start) leaves the later steps
      // as the seed made them.
      stepRandom_.seed(random_());
      Step();
      if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(Pick(pauseMs)));
    }
    const std::vector<std::string> healed = Heal();
    std::vector<std::string> problems = problems_;
    problems.insert(problems.end(), healed.begin(), healed.end());
    const auto healBegan = Steady::now();
    const auto deadline = healBegan + std::chrono::seconds(healSeconds);
    std::vector<std::string> checked;
    do {
      checked = Check();
    } while (!checked.empty() && Steady::now() < deadline);
    problems.insert(problems.end(), checked.begin(), checked.end());
    const double wall = std::chrono::duration<double>(Steady::now() - began).count();
    const double heal = std::chrono::duration<double>(Steady::now() - healBegan).count();
    std::printf(
        "station faults: %s, seed %u, %d steps, %zu computers, %zu contacts saved, %d junk acts, "
        "%s after %.1f s of healing, %.1f s in all\n",
        topology_.name, seed_, steps, computers_.size(), saved_.size(), junkActs_,
        problems.empty() ? "whole" : "NOT whole", heal, wall);
    std::fflush(stdout);
    if (problems.empty()) return "";
    Keep();
    return Report(problems);
  }

 private:
  // --- the station -------------------------------------------------------------------------

  bool StartStation() {
    if (topology_.servers == 1) {
      single_ = std::make_unique<test::NatsServer>(scratch_ / "store");
      servers_.push_back(single_.get());
      if (!single_->Running()) return false;
    } else {
      cluster_ = std::make_unique<test::NatsCluster>(
          scratch_ / "cluster", topology_.servers, std::vector<std::string>{"--no_advertise=true"});
      for (int i = 0; i < cluster_->Size(); ++i) servers_.push_back(&cluster_->Server(i));
      if (!cluster_->Started()) return false;
    }
    serverFrozen_.assign(servers_.size(), false);
    for (int s = 1; s <= topology_.stations; ++s) {
      Computer& c = AddComputer("computer" + std::to_string(s), std::to_string(s));
      reliability::WriteBytes(c.dir / "TEST.PAR", reliability::ParameterFile(false));
      if (!c.Start() || !c.logger.Open()) {
        problems_.push_back(c.name + " did not open its log:\n" + c.Screen());
        return false;
      }
      Note("started " + c.name + " as station " + c.id);
    }
    return true;
  }

  std::unique_ptr<Computer> MakeComputer(const std::string& name, const std::string& id) {
    std::vector<int> ports;
    for (test::NatsServer* server : servers_) ports.push_back(server->Port());
    return std::make_unique<Computer>(scratch_, name, id, ports);
  }
  Computer& AddComputer(const std::string& name, const std::string& id) {
    computers_.push_back(MakeComputer(name, id));
    return *computers_.back();
  }

  // --- the steps ---------------------------------------------------------------------------

  int Pick(int n) { return static_cast<int>(stepRandom_() % static_cast<uint32_t>(n)); }

  void Note(const std::string& what) {
    trace_.push_back("step " + std::to_string(step_) + ": " + what);
  }

  void Step() {
    const int roll = Pick(100);
    if (roll < 40) return LogNew();
    if (roll < 45) return LogDupe();
    if (roll < 50) return LogSameMinute();
    if (roll < 58) return CutLinks();
    if (roll < 66) return RestoreLinks();
    if (roll < 80) return ServerFault();
    if (roll < 86) return ComputerFault();
    return Junk();
  }

  std::vector<Computer*> Usable() {
    std::vector<Computer*> usable;
    for (auto& c : computers_) {
      if (c->Usable()) usable.push_back(c.get());
    }
    return usable;
  }

  std::string NewCall() {
    static const char* const kPrefixes[] = {"S5", "9A", "OK", "DL", "HA",
                                            "YT", "OE", "SP", "YU", "OM"};
    for (int tries = 0;; ++tries) {
      std::string call = std::string(kPrefixes[Pick(10)]) + static_cast<char>('0' + Pick(10));
      const int letters = 2 + Pick(2);
      for (int i = 0; i < letters; ++i) call += static_cast<char>('A' + Pick(26));
      const bool marked =
          std::any_of(kJunkMarks.begin(), kJunkMarks.end(),
                      [&](const std::string& m) { return call.find(m) != std::string::npos; });
      if (tries > 1000 || (!marked && calls_.insert(call).second)) return call;
    }
  }

  // Waits until the computer's log file holds the call in a record past the first `before`
  // bytes; notes it saved, or the computer lost.
  bool WaitSaved(Computer& c, const std::string& call, const std::string& district,
                 uint64_t before) {
    const bool saved = WaitUntil(
        [&] {
          if (SizeOf(c.LogFile()) < before + kRecord) return false;
          const std::vector<std::string> calls = CallsIn(ReadBytes(c.LogFile()));
          return std::find(calls.begin() + static_cast<long>(before / kRecord), calls.end(),
                           call) != calls.end();
        },
        kWaitMs);
    if (!saved) {
      problems_.push_back(c.name + " did not save " + call + " (step " + std::to_string(step_) +
                          ") within " + std::to_string(kWaitMs / 1000) + " s:\n" + c.Screen());
      c.gone = true;  // its keys may land anywhere now
      return false;
    }
    saved_.push_back({call, district, c.name, c.id, step_});
    Note(c.name + " (station " + c.id + ") saved " + call + " " + district);
    return true;
  }

  // Types the contact and waits until the computer's log file holds it.
  bool Log(Computer& c, const std::string& call, const std::string& district) {
    const uint64_t before = SizeOf(c.LogFile());
    c.logger.Contact(call, "5", district);
    return WaitSaved(c, call, district, before);
  }

  void LogNew() {
    std::vector<Computer*> usable = Usable();
    if (usable.empty()) return;
    Log(*usable[static_cast<std::size_t>(Pick(static_cast<int>(usable.size())))], NewCall(),
        kDistricts[static_cast<std::size_t>(Pick(3))]);
  }

  // An earlier call once more, on any computer: a dupe wherever it was logged first.
  void LogDupe() {
    std::vector<Computer*> usable = Usable();
    if (usable.empty() || saved_.empty()) return;
    const Saved first = saved_[static_cast<std::size_t>(Pick(static_cast<int>(saved_.size())))];
    Log(*usable[static_cast<std::size_t>(Pick(static_cast<int>(usable.size())))], first.call,
        first.district);
  }

  // One new call on two computers at once: the same minute, most likely the same second.
  void LogSameMinute() {
    std::vector<Computer*> usable = Usable();
    if (usable.size() < 2) return;
    std::shuffle(usable.begin(), usable.end(), stepRandom_);
    const std::string call = NewCall(), district = kDistricts[static_cast<std::size_t>(Pick(3))];
    const uint64_t before[2] = {SizeOf(usable[0]->LogFile()), SizeOf(usable[1]->LogFile())};
    usable[0]->logger.Contact(call, "5", district);
    usable[1]->logger.Contact(call, "5", district);
    Note("the same call on " + usable[0]->name + " and " + usable[1]->name + " at once:");
    for (int i = 0; i < 2; ++i)
      WaitSaved(*usable[static_cast<std::size_t>(i)], call, district, before[i]);
  }

  void CutLinks() {
    const bool stall = Pick(2) == 0;
    auto cut = [&](test::TcpProxy& link) { stall ? link.Stall() : link.Cut(); };
    if (Pick(2) == 0) {
      Computer& c =
          *computers_[static_cast<std::size_t>(Pick(static_cast<int>(computers_.size())))];
      for (auto& link : c.links) cut(*link);
      Note(std::string(stall ? "stalled" : "cut") + " every link of " + c.name);
    } else {
      const int s = Pick(static_cast<int>(servers_.size()));
      for (auto& c : computers_) cut(*c->links[static_cast<std::size_t>(s)]);
      Note(std::string(stall ? "stalled" : "cut") + " every link to server " +
           std::to_string(s + 1));
    }
  }

  void RestoreLinks() {
    Computer& c = *computers_[static_cast<std::size_t>(Pick(static_cast<int>(computers_.size())))];
    for (auto& link : c.links) link->Restore();
    Note("restored the links of " + c.name);
  }

  void ThawServer(test::NatsServer& server) {
    const auto at = std::find(servers_.begin(), servers_.end(), &server) - servers_.begin();
    if (!serverFrozen_.empty() && serverFrozen_[static_cast<std::size_t>(at)] && server.Running()) {
      kill(server.Pid(), SIGCONT);
    }
    if (!serverFrozen_.empty()) serverFrozen_[static_cast<std::size_t>(at)] = false;
  }

  void ServerFault() {
    const int s = Pick(static_cast<int>(servers_.size()));
    test::NatsServer& server = *servers_[static_cast<std::size_t>(s)];
    const std::string name = "server " + std::to_string(s + 1);
    const int kind = Pick(4);
    if (!server.Running()) {
      Note(server.Start() ? "started " + name + " again" : name + " did not start again");
    } else if (serverFrozen_[static_cast<std::size_t>(s)]) {
      ThawServer(server);
      Note("woke " + name);
    } else if (kind == 0) {
      server.Kill();
      Note("killed " + name);
    } else if (kind == 1) {
      kill(server.Pid(), SIGSTOP);
      serverFrozen_[static_cast<std::size_t>(s)] = true;
      Note("froze " + name);
    } else if (kind == 2) {
      Note(server.StartAfresh() ? "restarted " + name + " with its store emptied"
                                : name + " did not start afresh");
    } else {
      server.Stop();
      Note("stopped " + name);
    }
  }

  // Wakes a frozen computer, starts one that is off again, quits one or cuts its power, or
  // freezes one; the first freeze starts a spare with the frozen one's ID in an empty
  // directory.
  void ComputerFault() {
    const int kind = Pick(4);
    for (std::size_t i = 0; i < computers_.size(); ++i) {
      Computer& c = *computers_[i];
      if (kind == 0 && c.frozen) {
        c.Freeze(false);
        return Note("woke " + c.name);
      }
      if (kind == 1 && c.off && !c.gone) return StartAgain(i);
    }
    std::vector<Computer*> usable = Usable();
    if (usable.size() < 2) return;
    Computer& c = *usable[static_cast<std::size_t>(Pick(static_cast<int>(usable.size())))];
    if (kind == 2) return SwitchOff(c);
    c.Freeze(true);
    Note("froze " + c.name);
    if (!spareStarted_) StartSpare(c.id);
  }

  // The operator's QUIT, or a power cut (SIGKILL) that leaves only what was saved on disk.
  void SwitchOff(Computer& c) {
    if (Pick(2) == 0) {
      c.logger.Quit();
      if (!c.logger.tmux.WaitForExit(kWaitMs)) {
        c.gone = true;
        return problems_.push_back(c.name + " did not quit:\n" + c.Screen());
      }
      Note(c.name + " quit");
    } else {
      kill(c.logger.tmux.PanePid(), SIGKILL);
      c.logger.tmux.WaitForExit(kWaitMs);
      Note("cut the power of " + c.name);
    }
    c.off = true;
  }

  // Waits until the computer shows its help page or the header form of a new log, or ends;
  // the screen then.
  std::string Opening(Computer& c, std::optional<int>& exit) {
    std::string screen;
    WaitUntil(
        [&] {
          screen = c.Screen();
          if (screen.find("H E L P") != std::string::npos ||
              screen.find("TEST.LOG  &  TEST.PAR") != std::string::npos)
            return true;
          exit = c.logger.tmux.WaitForExit(0);
          return exit.has_value();
        },
        kWaitMs);
    return screen;
  }

  // A computer that is off started again in its own directory, as its operator would.
  void StartAgain(std::size_t i) {
    const std::string name = computers_[i]->name, id = computers_[i]->id;
    computers_[i] = MakeComputer(name, id);
    Computer& c = *computers_[i];
    std::optional<int> exit;
    const std::string screen = c.Start() ? Opening(c, exit) : "";
    if (exit) {
      c.off = true;
      return Note(name + " was refused at its start (exit " + std::to_string(*exit) +
                  "): " + screen.substr(0, screen.find('\n')));
    }
    if (!c.logger.Open()) {
      c.gone = true;
      return problems_.push_back(name + " did not open its log again:\n" + c.Screen());
    }
    Note("started " + name + " again in its own directory");
  }

  void StartSpare(const std::string& id) {
    spareStarted_ = true;
    Computer& spare = AddComputer("spare" + id, id);
    std::optional<int> exit;
    const std::string screen = spare.Start() ? Opening(spare, exit) : "";
    if (exit) {
      spare.off = true;
      return Note("the spare for station " + id + " was refused (exit " + std::to_string(*exit) +
                  "): " + screen.substr(0, screen.find('\n')));
    }
    if (screen.find("TEST.LOG  &  TEST.PAR") != std::string::npos) {
      // The bucket lacked the station's header then (emptied, purged, or out of reach): the
      // operator types it, and what the spare logs must still reach every computer.
      Note("the spare for station " + id + " got an empty header form: typed anew");
      if (!reliability::OpenNewLog(spare.logger.tmux)) spare.gone = true;
    } else if (!spare.logger.Open()) {
      spare.gone = true;
      return problems_.push_back("the spare for station " + id + " did not open:\n" +
                                 spare.Screen());
    }
    Note("started " + spare.name + " as station " + id + " in an empty directory");
  }

  // --- the stray client --------------------------------------------------------------------

  std::string RandomBytes(std::size_t length) {
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>(Pick(256));
    return bytes;
  }

  // A record as the log file stores it, with any call: the escape codes make it invalid.
  static std::string RecordWith(const std::string& call) {
    std::string record = reliability::Record(7, "X");
    record.replace(17, 15, reliability::Counted(14, call.substr(0, 14)));
    return record;
  }

  // Junk that no reader may take: random bytes, 0xFF bytes, escape codes, short and long.
  std::string InvalidValue() {
    switch (Pick(6)) {
      case 0:
        return RandomBytes(1 + static_cast<std::size_t>(Pick(120)));
      case 1:
        return std::string(static_cast<std::size_t>(56 + 4 * Pick(3)), '\xff');
      case 2:
        return RecordWith("\x1b[2J\x1b[31mPWND");
      case 3:
        return RecordWith("PWND").substr(0, 30);
      case 4:
        return "PWND\r\n\x1b[2J\r\nBC\r\n" + RandomBytes(40);
      default:
        return RecordWith("JNK" + std::to_string(Pick(10))) + RandomBytes(200);
    }
  }

  // A key that looks like the station's: another station's contact or header, an old-style
  // slot, or no form at all.
  std::string MadeUpKey() {
    switch (Pick(5)) {
      case 0:
        return std::to_string(1 + Pick(9)) + ".header";
      case 1:
        return std::to_string(1 + Pick(9)) + "." + std::to_string(500 + Pick(500));
      case 2:
        return std::to_string(7 + Pick(3)) + "." + std::to_string(1 + Pick(20));
      case 3:
        return std::to_string(1 + Pick(3)) + "." + std::to_string(Pick(99)) + "." +
               std::to_string(Pick(9));
      default: {
        static const char kChars[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
        std::string key;
        for (int i = 0, n = 1 + Pick(12); i < n; ++i) key += kChars[Pick(64)];
        return key;
      }
    }
  }

  // A server the stray client can reach now (not frozen), or "".
  std::string ReachableServer() {
    std::vector<std::size_t> up;
    for (std::size_t s = 0; s < servers_.size(); ++s) {
      if (servers_[s]->Running() && !serverFrozen_[s]) up.push_back(s);
    }
    if (up.empty()) return "";
    return servers_[up[static_cast<std::size_t>(Pick(static_cast<int>(up.size())))]]->Url();
  }

  void Junk() {
    const std::string url = ReachableServer();
    if (url.empty()) return;
    ++junkActs_;
    const int kind = Pick(10);
    if (kind < 5) {
      std::vector<std::string> keys = kind < 2 ? vandal_.Keys(url) : std::vector<std::string>{};
      const std::string key =
          keys.empty() ? MadeUpKey()
                       : keys[static_cast<std::size_t>(Pick(static_cast<int>(keys.size())))];
      // A well-formed record only under a key no computer writes: junk for a station without a
      // header or in a form the station does not use; an existing key gets invalid junk.
      const bool wellFormed =
          keys.empty() && Pick(3) == 0 && (key[0] >= '7' || key.find('.') == std::string::npos);
      const std::string value =
          wellFormed ? RecordWith("ZZ" + std::to_string(Pick(10)) + "JNK") : InvalidValue();
      Note(std::string(vandal_.Put(url, key, value) ? "junk put" : "junk put refused") + " at '" +
           key + "' (" + std::to_string(value.size()) + " bytes)");
    } else if (kind < 7) {
      std::vector<std::string> keys = vandal_.Keys(url);
      if (keys.empty()) return;
      const std::string key = keys[static_cast<std::size_t>(Pick(static_cast<int>(keys.size())))];
      Note(std::string(vandal_.Delete(url, key) ? "deleted" : "could not delete") + " key '" + key +
           "'");
    } else if (kind < 8) {
      Note(vandal_.Purge(url) ? "purged the bucket's stream" : "could not purge the stream");
    } else {
      JunkMessage(url);
    }
  }

  // Status and talk messages that no computer may take: clocks an hour ahead from IDs that
  // are no station, escape codes, a frequency out of every band.
  void JunkMessage(const std::string& url) {
    const std::string prefix = "kalderon." + kBucket + ".";
    const int64_t hourAhead = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count() +
                              3'600'000;
    const std::string id = std::to_string(8 + Pick(2));
    std::string subject = prefix + "status." + id, payload;
    switch (Pick(4)) {
      case 0:
        payload = "clock=" + std::to_string(hourAhead);
        break;
      case 1:
        payload = RandomBytes(40);
        break;
      case 2:
        subject = prefix + "talk." + id;
        payload = "hz=7055 text=\x1b[2J\x1b[31mPWND\xff";
        break;
      default:
        subject = prefix + "talk.1";  // in station 1's name
        payload = "hz=99999999999 text=JNK\aPWND";
        break;
    }
    Note(std::string(vandal_.Publish(url, subject, payload) ? "junk message" : "no junk message") +
         " on " + subject);
  }

  // --- the heal and the checks -------------------------------------------------------------

  std::vector<std::string> Heal() {
    step_ = -1;
    std::vector<std::string> problems;
    for (auto& c : computers_) {
      for (auto& link : c->links) link->Restore();
    }
    for (test::NatsServer* server : servers_) {
      ThawServer(*server);
      if (!server->Running() && !server->Start())
        problems.push_back("a server did not start again");
    }
    // The servers' own heal after the harshest mixes (a store emptied while another server was
    // down) may take long: the checks go on either way, this is for the trace.
    if (cluster_ != nullptr && !cluster_->WaitHealthy(kClusterWaitMs)) {
      Note("the cluster was not healthy after " + std::to_string(kClusterWaitMs / 1000) + " s");
    }
    for (auto& c : computers_) c->Freeze(false);
    for (std::size_t i = 0; i < computers_.size(); ++i) {
      if (computers_[i]->off && !computers_[i]->gone) StartAgain(i);
    }
    for (std::size_t i = 0; i < computers_.size(); ++i) {
      if (computers_[i]->off && !computers_[i]->gone) HandOver(i);
    }
    for (auto& c : computers_) {
      if (c->gone || c->off) continue;
      if (std::optional<int> exit = c->logger.tmux.WaitForExit(0)) {
        problems.push_back(c->name + " ended with status " + std::to_string(*exit) + ":\n" +
                           c->Screen());
        c->gone = true;
      }
    }
    Note("healed: links restored, servers up, computers woken and started again");
    return problems;
  }

  // A computer refused at the heal because another of its ID runs may hold contacts that never
  // went out (it quit while cut off): the other one hands over, as an operator would, once its
  // status no longer counts contacts waiting to go out (or after the bound), and quits; then
  // this one starts again. So every contact saved has run connected once by the end.
  void HandOver(std::size_t i) {
    const std::string id = computers_[i]->id;
    for (auto& other : computers_) {
      if (other.get() == computers_[i].get() || other->id != id || !other->Usable()) continue;
      WaitUntil(
          [&] {
            other->logger.tmux.Capture();
            return other->logger.tmux.RowText(5).find("OUT") == std::string::npos;
          },
          kHandOverMs);
      other->logger.Quit();
      if (!other->logger.tmux.WaitForExit(kWaitMs)) {
        other->gone = true;
        problems_.push_back(other->name + " did not quit:\n" + other->Screen());
      }
      other->off = true;
      Note(other->name + " quit to hand station " + id + " over to " + computers_[i]->name);
    }
    StartAgain(i);
  }

  // Exports the whole station's Cabrillo through the program's own command; "" when none came.
  std::string ExportCabrillo(Computer& c, std::vector<std::string>& problems) {
    std::filesystem::remove(c.dir / "TEST.CBR");
    c.logger.Command("CABRILLO");
    if (!c.logger.tmux.WaitForText("CATEGORY-POWER :", kWaitMs)) {
      problems.push_back(c.name + " shows no CABRILLO form:\n" + c.Screen());
      c.logger.tmux.Send("\x1b");
      return "";
    }
    c.logger.tmux.Send("l\r\r\r");  // LOW, the operators and the e-mail as offered
    if (!WaitUntil([&] { return SizeOf(c.dir / "TEST.CBR") > 0; }, kWaitMs) ||
        !c.logger.tmux.WaitForText("CABRILLO READY -> TEST.CBR", kWaitMs)) {
      problems.push_back(c.name + " wrote no Cabrillo file:\n" + c.Screen());
      c.logger.tmux.Send("\x1b");
      return "";
    }
    return ReadBytes(c.dir / "TEST.CBR");
  }

  std::string Where(const std::string& call) const {
    std::string where;
    for (const Saved& s : saved_) {
      if (s.call == call)
        where += (where.empty() ? "" : ", ") + s.computer + " as station " + s.station +
                 " at step " + std::to_string(s.step);
    }
    return where;
  }

  void CheckCabrillo(const Computer& c, const std::string& cabrillo,
                     std::vector<std::string>& problems) {
    std::map<std::string, int> want, got;
    std::set<std::string> stations, transmitters;
    for (const Saved& s : saved_) {
      ++want[s.call];
      stations.insert(s.station);
    }
    for (const std::string& line : Lines(cabrillo)) {
      if (line.rfind("QSO:", 0) != 0 && line.rfind("X-QSO:", 0) != 0) continue;
      const std::vector<std::string> f = Fields(line);
      if (f.size() < 13) {
        problems.push_back(c.name + "'s Cabrillo has a short QSO line: " + line);
        continue;
      }
      ++got[f[9]];
      if (want.count(f[9]) == 0)
        problems.push_back(c.name + "'s Cabrillo has a contact nobody saved: " + line);
      if (stations.size() > 1) transmitters.insert(f.size() < 14 ? "(none)" : f[13]);
    }
    for (const std::string& t : transmitters) {
      if (stations.count(t) == 0)
        problems.push_back(c.name + "'s Cabrillo has QSO lines of transmitter " + t +
                           ", no station that logged");
    }
    for (const auto& [call, n] : want) {
      if (got[call] != n)
        problems.push_back("contact " + call + " (saved on " + Where(call) + ") is in " + c.name +
                           "'s Cabrillo " + std::to_string(got[call]) + " times, not " +
                           std::to_string(n));
    }
    const std::string category = stations.size() == 2 ? "CATEGORY-TRANSMITTER: TWO\r\n"
                                                      : "CATEGORY-TRANSMITTER: UNLIMITED\r\n";
    if (stations.size() > 1 && cabrillo.find(category) == std::string::npos)
      problems.push_back(c.name + "'s Cabrillo lacks " + category.substr(0, category.size() - 2) +
                         " for " + std::to_string(stations.size()) + " stations");
    for (char ch : cabrillo) {
      if ((ch < ' ' || ch > '~') && ch != '\r' && ch != '\n') {
        problems.push_back(c.name + "'s Cabrillo holds the byte " +
                           std::to_string(static_cast<uint8_t>(ch)));
        break;
      }
    }
    for (const std::string& mark : kJunkMarks) {
      if (cabrillo.find(mark) != std::string::npos)
        problems.push_back(c.name + "'s Cabrillo holds junk " + mark);
    }
  }

  // The whole-station figures that the saved contacts give: every contact counted, 2 points
  // for each call once, the districts as multipliers.
  std::string WantedSum() const {
    std::set<std::string> calls, districts;
    for (const Saved& s : saved_) {
      calls.insert(s.call);
      districts.insert(s.district);
    }
    return std::to_string(saved_.size()) + " " + std::to_string(2 * calls.size()) + " " +
           std::to_string(districts.size()) + " score " +
           std::to_string(2 * calls.size() * districts.size());
  }

  void CheckScreen(Computer& c, const std::vector<std::string>& first,
                   std::vector<std::string>& problems) {
    c.logger.tmux.Capture();
    const std::string screen = c.logger.tmux.ScreenText();
    for (const std::string& mark : kJunkMarks) {
      if (screen.find(mark) != std::string::npos)
        problems.push_back(c.name + " shows junk " + mark + ":\n" + screen);
    }
    if (screen.find("CLK") != std::string::npos)
      problems.push_back(c.name + " shows a clock warning:\n" + screen);
    const std::vector<std::string> rows = StatisticsRows(c.logger.tmux);
    if (rows != first) {
      std::string both;
      for (std::size_t i = 0; i < rows.size(); ++i) both += "\n  " + rows[i] + "  |  " + first[i];
      problems.push_back(
          c.name + "'s statistics differ from the first computer's (this one's | the first's):" +
          both + "\n" + screen);
    }
    const std::vector<long> sum = Numbers(rows[4]), score = Numbers(rows[6]);
    const std::string shown = sum.size() == 3 && score.size() == 1
                                  ? std::to_string(sum[0]) + " " + std::to_string(sum[1]) + " " +
                                        std::to_string(sum[2]) + " score " +
                                        std::to_string(score[0])
                                  : rows[4] + " / " + rows[6];
    if (shown != WantedSum())
      problems.push_back(c.name + " shows QSO, points, districts " + shown +
                         ", the saved contacts give " + WantedSum());
  }

  void CheckOwnLog(const Computer& c, std::vector<std::string>& problems) {
    const std::vector<std::string> calls = CallsIn(ReadBytes(c.LogFile()));
    std::map<std::string, int> want;
    for (const Saved& s : saved_) {
      if (s.computer == c.name) ++want[s.call];
    }
    for (const auto& [call, n] : want) {
      if (std::count(calls.begin(), calls.end(), call) < n)
        problems.push_back("contact " + call + " left " + c.name + "'s own TEST.LOG");
    }
  }

  // Every check once, on every computer still running.
  std::vector<std::string> Check() {
    std::vector<std::string> problems;
    std::vector<Computer*> running = Usable();
    if (running.empty()) return {"no computer is left running"};
    std::vector<std::string> exports;
    for (const auto& c : computers_) {
      if (!c->gone) CheckOwnLog(*c, problems);
    }
    for (Computer* c : running) {
      exports.push_back(ExportCabrillo(*c, problems));
      CheckCabrillo(*c, exports.back(), problems);
    }
    for (std::size_t i = 1; i < running.size(); ++i) {
      if (exports[i] == exports[0]) continue;
      const std::vector<std::string> a = Lines(exports[0]), b = Lines(exports[i]);
      std::size_t line = 0;
      while (line < a.size() && line < b.size() && a[line] == b[line]) ++line;
      problems.push_back("the Cabrillo files of " + running[0]->name + " and " + running[i]->name +
                         " differ from line " + std::to_string(line + 1) + ": '" +
                         (line < a.size() ? a[line] : "(end)") + "' against '" +
                         (line < b.size() ? b[line] : "(end)") + "'");
    }
    running[0]->logger.tmux.Capture();
    const std::vector<std::string> first = StatisticsRows(running[0]->logger.tmux);
    for (Computer* c : running) CheckScreen(*c, first, problems);
    return problems;
  }

  // With KALDERON_FAULT_KEEP=DIR, a failed run's files (each computer's log, NAME.NET and
  // Cabrillo file, the servers' stores and messages) are copied to DIR/SEED-SET-UP.
  void Keep() const {
    const char* keep = std::getenv("KALDERON_FAULT_KEEP");
    if (keep == nullptr || *keep == '\0') return;
    const std::filesystem::path to =
        std::filesystem::path(keep) /
        (std::to_string(seed_) + "-" + std::to_string(topology_.servers));
    std::error_code ignored;
    std::filesystem::create_directories(to, ignored);
    std::filesystem::copy(scratch_.path(), to,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing,
                          ignored);
  }

  std::string Report(const std::vector<std::string>& problems) const {
    std::string text = "station faults, " + std::string(topology_.name) + ", seed " +
                       std::to_string(seed_) +
                       " (again: KALDERON_FAULT_SEEDS=" + std::to_string(seed_) + ")\n";
    constexpr std::size_t kShown = 40;
    for (std::size_t i = 0; i < problems.size() && i < kShown; ++i)
      text += "FAILED: " + problems[i] + "\n";
    if (problems.size() > kShown)
      text += "... and " + std::to_string(problems.size() - kShown) + " more\n";
    text += "the steps:\n";
    for (const std::string& t : trace_) text += "  " + t + "\n";
    return text;
  }

  const Topology topology_;
  const uint32_t seed_;
  std::mt19937 random_, stepRandom_;
  BucketVandal vandal_;
  ScratchDir scratch_;
  std::unique_ptr<test::NatsServer> single_;
  std::unique_ptr<test::NatsCluster> cluster_;
  std::vector<test::NatsServer*> servers_;
  std::vector<bool> serverFrozen_;
  std::vector<std::unique_ptr<Computer>> computers_;
  std::vector<Saved> saved_;
  std::set<std::string> calls_;
  std::vector<std::string> problems_, trace_;
  bool spareStarted_ = false;
  int step_ = 0;
  int junkActs_ = 0;
};

TEST_P(StationFaults, EveryContactSavedIsInEveryComputersCabrilloOnceAfterRandomFaults) {
  const int steps = EnvNumber("KALDERON_FAULT_STEPS", 40);
  const int pauseMs = EnvNumber("KALDERON_FAULT_PAUSE_MS", 0);
  const int healSeconds = EnvNumber("KALDERON_FAULT_HEAL_SECONDS", 90);
  for (uint32_t seed : Seeds(GetParam().seed)) {
    FaultRun run(GetParam(), seed);
    const std::string failure = run.Run(steps, healSeconds, pauseMs);
    EXPECT_TRUE(failure.empty()) << failure;
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, StationFaults,
                         ::testing::Values(Topology{"one server, two computers", 1, 2, 3701},
                                           Topology{"three-server cluster, three computers", 3, 3,
                                                    3702}),
                         [](const ::testing::TestParamInfo<Topology>& p) {
                           return p.param.servers == 1 ? std::string("OneServer")
                                                       : std::string("Cluster");
                         });

}  // namespace
}  // namespace kal::e2e
