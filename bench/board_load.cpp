// The scoreboard at a sponsor's scale: a nats-server started here with the sponsor's stream,
// the real kalderon-board on it, N entrants publishing their claimed score lines (the
// logger's own text) and V viewers holding the live page's event stream open, each reading
// every event as a browser would. Measured: the delay from a report published to each viewer
// holding it (median, p99, max over all viewers), a burst of every entrant at once, the
// board's processor time and resident memory (/proc), and /scores.json's size and time.
//
// kalderon_boardload [--entrants N] [--viewers V] [--seconds S] [--board PATH]
#include <fcntl.h>
#include <nats/nats.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "nats_server_process.h"
#include "output/claimed_score_text.h"
#include "results_capture.h"

namespace kal::bench {
namespace {

using Steady = std::chrono::steady_clock;

int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Steady::now().time_since_epoch())
      .count();
}

struct Options {
  int entrants = 500, viewers = 300, seconds = 30;
  std::string board = KALDERON_BOARD_BINARY;
};

std::string Call(int i) {
  return "E" + std::to_string(100000 + i);
}

// The logger's line for an entrant's round: its contacts are the round, so that a viewer can
// tell which report it holds.
std::string Line(int entrant, int round) {
  scoring::ClaimedScore claim;
  claim.tally.qsoCount[1] = static_cast<uint16_t>(round);
  claim.tally.periodPoints[1] = static_cast<uint16_t>(2 * round + entrant % 97);
  claim.tally.multCount[1][1] = static_cast<uint16_t>(1 + entrant % 13);
  claim.bandQsos[1][1] = static_cast<uint16_t>(round);
  claim.bandPoints[1][1] = claim.tally.periodPoints[1];
  char time[32];
  std::snprintf(time, sizeof time, "2026-12-26T%02d:%02d:%02dZ", 14 + round / 3600, round / 60 % 60,
                round % 60);
  const std::string call = Call(entrant);
  const std::string category = entrant % 3 == 0 ? "A" : entrant % 3 == 1 ? "B" : "C";
  return output::ClaimedScoreText(claim, {call, "", time, category, call, 1});
}

// One viewer: an event stream read through its chunked encoding; each report it carries is
// noted (entrant, round) with the time it was whole.
struct Viewer {
  int fd = -1;
  std::string raw, body;
  bool headersDone = false;
  std::size_t scanned = 0;
};

void Dechunk(Viewer& v) {
  if (!v.headersDone) {
    const std::size_t end = v.raw.find("\r\n\r\n");
    if (end == std::string::npos) return;
    v.raw.erase(0, end + 4);
    v.headersDone = true;
  }
  for (;;) {
    const std::size_t line = v.raw.find("\r\n");
    if (line == std::string::npos) return;
    const std::size_t size = std::strtoul(v.raw.substr(0, line).c_str(), nullptr, 16);
    if (v.raw.size() < line + 2 + size + 2) return;
    v.body.append(v.raw, line + 2, size);
    v.raw.erase(0, line + 2 + size + 2);
  }
}

// The reports of whole events not scanned yet: (entrant, round).
void Scan(Viewer& v, int64_t now, std::map<std::pair<int, int>, std::vector<int64_t>>& seen) {
  const std::size_t end = v.body.rfind("\n\n");
  if (end == std::string::npos || end < v.scanned) return;
  std::size_t at = v.scanned;
  const std::string needle = "\"call\":\"E";
  while ((at = v.body.find(needle, at)) != std::string::npos && at < end) {
    const int entrant = std::atoi(v.body.c_str() + at + needle.size()) - 100000;
    const std::size_t q = v.body.find("\"qsos\":", at);
    const int round = std::atoi(v.body.c_str() + q + 7);
    seen[{entrant, round}].push_back(now);
    at = q;
  }
  v.body.erase(0, end + 2);
  v.scanned = 0;
}

int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = test::Loopback(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  const std::string request = "GET /events HTTP/1.1\r\nHost: board\r\n\r\n";
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  fcntl(fd, F_SETFL, O_NONBLOCK);
  return fd;
}

// Reads what the viewers were sent for `ms`.
void Read(std::vector<Viewer>& viewers, int ms,
          std::map<std::pair<int, int>, std::vector<int64_t>>& seen) {
  const int64_t end = NowMicros() + int64_t{ms} * 1000;
  std::vector<pollfd> fds;
  for (const Viewer& v : viewers) fds.push_back({v.fd, POLLIN, 0});
  while (NowMicros() < end) {
    if (poll(fds.data(), fds.size(), 20) <= 0) continue;
    const int64_t now = NowMicros();
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if ((fds[i].revents & POLLIN) == 0) continue;
      char buffer[65536];
      ssize_t n;
      while ((n = recv(fds[i].fd, buffer, sizeof buffer, 0)) > 0) {
        viewers[i].raw.append(buffer, static_cast<std::size_t>(n));
      }
      Dechunk(viewers[i]);
      Scan(viewers[i], now, seen);
    }
  }
}

struct Usage {
  double cpuSeconds = 0;
  long rssKiB = 0;
};

Usage ProcessUsage(pid_t pid) {
  Usage u;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  for (int i = 1; i <= 15 && stat >> field; ++i) {
    if (i == 14 || i == 15)
      u.cpuSeconds += std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) u.rssKiB = std::atol(line.c_str() + 6);
  }
  return u;
}

double Percentile(std::vector<int64_t> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return static_cast<double>(v[std::min(
             v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))]) /
         1000.0;
}

// Delays (ms) from each report published to each viewer holding it; the count of deliveries
// missing.
void Report(const char* what, const std::map<std::pair<int, int>, int64_t>& published,
            const std::map<std::pair<int, int>, std::vector<int64_t>>& seen, int viewers) {
  std::vector<int64_t> delays;
  std::size_t missing = 0;
  for (const auto& [key, at] : published) {
    const auto found = seen.find(key);
    const std::size_t got = found == seen.end() ? 0 : found->second.size();
    missing += static_cast<std::size_t>(viewers) - std::min<std::size_t>(got, viewers);
    if (found != seen.end()) {
      for (int64_t t : found->second) delays.push_back(t - at);
    }
  }
  std::printf(
      "%s: %zu reports to %d viewers, delay median %.0f / p99 %.0f / max %.0f ms, "
      "%zu deliveries missing\n",
      what, published.size(), viewers, Percentile(delays, 0.5), Percentile(delays, 0.99),
      Percentile(delays, 1.0), missing);
}

int Run(const Options& o) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kalderon-boardload-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  int status = 1;
  {
    test::NatsServer server(dir / "nats");
    const test::ScoreCapture stream(server.Url(), "load.live");
    natsConnection* nc = nullptr;
    if (!server.Running() || !stream.Ready() ||
        natsConnection_ConnectTo(&nc, server.Url().c_str()) != NATS_OK) {
      std::fprintf(stderr, "boardload: no nats-server\n");
      return 1;
    }
    std::map<std::pair<int, int>, int64_t> published;
    const auto publish = [&](int entrant, int round) {
      const std::string subject = "load.live." + Call(entrant);
      const std::string line = Line(entrant, round);
      published[{entrant, round}] = NowMicros();
      natsConnection_PublishString(nc, subject.c_str(), line.c_str());
    };
    // Every entrant's first report is in the stream before the board starts.
    for (int e = 0; e < o.entrants; ++e) publish(e, 1);
    natsConnection_FlushTimeout(nc, 10000);
    published.clear();

    const int port = test::FreeLoopbackPort();
    const int64_t started = NowMicros();
    const pid_t board = fork();
    if (board == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      const std::string results = server.Url() + "/load.live";
      const std::string listen = "--listen=127.0.0.1:" + std::to_string(port);
      execl(o.board.c_str(), o.board.c_str(), "--results", results.c_str(), listen.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    pid_t waited = board;
    test::WaitListening(waited, port);
    // The whole board once every entrant the stream kept is in it.
    std::string scores;
    test::WaitUntil([&] {
      scores = test::HttpGet(port, "/scores.json", 5000);
      int keys = 0;
      for (std::size_t at = 0; (at = scores.find("\"key\":", at)) != std::string::npos; ++at)
        ++keys;
      return keys == o.entrants;
    });
    std::printf(
        "board started late: all %d entrants from the stream after %.0f ms; "
        "/scores.json %zu bytes\n",
        o.entrants, static_cast<double>(NowMicros() - started) / 1000.0, scores.size());

    std::vector<Viewer> viewers(static_cast<std::size_t>(o.viewers));
    for (Viewer& v : viewers) v.fd = Connect(port);
    std::map<std::pair<int, int>, std::vector<int64_t>> seen;
    Read(viewers, 3000, seen);  // each has the whole board
    seen.clear();
    const Usage before = ProcessUsage(board);

    // Contest rate: each entrant every 2 minutes, spread evenly.
    const int64_t gap = 120'000'000 / o.entrants;
    int round = 2, next = 0;
    const int64_t end = NowMicros() + int64_t{o.seconds} * 1'000'000;
    int64_t due = NowMicros();
    while (NowMicros() < end) {
      while (NowMicros() >= due) {
        publish(next, round);
        natsConnection_Flush(nc);
        if (++next == o.entrants) next = 0, ++round;
        due += gap;
      }
      Read(viewers, static_cast<int>(std::max<int64_t>(1, (due - NowMicros()) / 1000)), seen);
    }
    Read(viewers, 2500, seen);
    const Usage during = ProcessUsage(board);
    Report("contest rate", published, seen, o.viewers);
    std::printf("contest rate: board processor %.1f%% of a core over %d s, resident %ld KiB\n",
                100.0 * (during.cpuSeconds - before.cpuSeconds) / o.seconds, o.seconds,
                during.rssKiB);

    // A burst: every entrant at once.
    published.clear();
    seen.clear();
    ++round;
    for (int e = 0; e < o.entrants; ++e) publish(e, round);
    natsConnection_Flush(nc);
    Read(viewers, 5000, seen);
    const Usage burst = ProcessUsage(board);
    Report("burst of every entrant", published, seen, o.viewers);
    const int64_t fetch = NowMicros();
    scores = test::HttpGet(port, "/scores.json", 5000);
    std::printf(
        "burst: board processor %.2f s, resident %ld KiB; /scores.json %zu bytes in "
        "%.1f ms with the viewers connected\n",
        burst.cpuSeconds - during.cpuSeconds, burst.rssKiB, scores.size(),
        static_cast<double>(NowMicros() - fetch) / 1000.0);
    for (Viewer& v : viewers) close(v.fd);
    kill(board, SIGTERM);
    waitpid(board, &status, 0);
    natsConnection_Destroy(nc);
  }
  std::filesystem::remove_all(dir);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace
}  // namespace kal::bench

int main(int argc, char** argv) {
  kal::bench::Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i], value = argv[i + 1];
    if (name == "--entrants")
      o.entrants = std::atoi(value.c_str());
    else if (name == "--viewers")
      o.viewers = std::atoi(value.c_str());
    else if (name == "--seconds")
      o.seconds = std::atoi(value.c_str());
    else if (name == "--board")
      o.board = value;
    else
      return std::fprintf(stderr, "kalderon_boardload: unknown option %s\n", name.c_str()), 2;
  }
  return kal::bench::Run(o);
}
