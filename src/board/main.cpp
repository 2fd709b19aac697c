// kalderon-board: wires the results server, the HTTP server and the clock to the board, and
// runs until SIGINT or SIGTERM.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "board/board_options.h"
#include "board/final_page.h"
#include "board/live_board.h"
#include "core/version.h"
#include "platform/common/clock.h"
#include "platform/common/cp437.h"
#include "platform/common/signal_events.h"
#include "platform/net/nats_results_feed.h"
#include "platform/web/http_server.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kCannotServe = 1;

// Both modes end here. It returns kCannotServe at once when the server reports a problem,
// otherwise it blocks until a stop signal and returns 0. `live` is null for final results, which
// have no LiveBoard whose streams need ending.
int Serve(const kal::board::BoardSettings& settings, kal::platform::web::HttpServer& server,
          kal::board::LiveBoard* live) {
  if (!server.Problem().empty()) {
    std::fprintf(stderr, "kalderon-board: --listen: %s\n", server.Problem().c_str());
    return kCannotServe;
  }
  std::fprintf(stderr, "kalderon-board: serving http://%s%s%s:%u/\n",
               settings.address.find(':') != std::string::npos ? "[" : "", settings.address.c_str(),
               settings.address.find(':') != std::string::npos ? "]" : "",
               static_cast<unsigned>(server.Port()));
  kal::platform::WaitForStopSignal();
  // The streams end before the server stops, because a viewer's NextEvent can sit up to 15 s
  // waiting for a change; StopStreams wakes it and makes it return null.
  if (live != nullptr) kal::board::StopStreams(*live);
  server.Stop();
  kal::platform::RemoveSignalEvents();
  return 0;
}

int RunFinal(const kal::board::BoardSettings& settings) {
  std::string problem;
  const std::optional<kal::board::FinalResults> results =
      kal::board::ReadFinalResults(settings.finalDirectory, problem);
  if (!results) {
    std::fprintf(stderr, "kalderon-board: %s\n", problem.c_str());
    return kUsageError;
  }
  // `results` is declared before the server, so it outlives it.
  kal::platform::web::HttpServer server(settings.address, settings.port,
                                        kal::board::FinalRoutes(*results));
  return Serve(settings, server, nullptr);
}

int RunLive(const kal::board::BoardSettings& settings) {
  kal::platform::SystemClock clock;
  kal::board::LiveBoard live(clock);
  live.staleSeconds = settings.staleSeconds;
  // The start time in microseconds sets this run's event ids apart from an earlier run's. It is
  // set, like the subject and the stale time, before the server exists, so no lock is needed yet.
  live.startId = std::to_string(clock.UtcMicros());
  live.board.subject = settings.subject;
  kal::platform::web::HttpServer server(settings.address, settings.port,
                                        kal::board::LiveRoutes(live));
  // With no server there is no point in subscribing: Serve prints the problem and returns
  // kCannotServe before a feed is made.
  if (!server.Problem().empty()) return Serve(settings, server, &live);
  kal::platform::ResultsFeedEvents events;
  events.message = [&live](std::string_view subject, std::string_view data) {
    kal::board::ReceiveMessage(live, subject, data);
  };
  events.connection = [&live](bool connected, const std::string& problem) {
    kal::board::ReceiveConnection(live, connected, problem);
  };
  events.dropped = [&live](int dropped) { kal::board::ReceiveDropped(live, dropped); };
  // Declared last, so it is destroyed first: the callbacks hold `live` by reference, and the board
  // must still exist while the feed can call them.
  kal::platform::NatsResultsFeed feed(settings.url, settings.subject, settings.access, events);
  return Serve(settings, server, &live);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string problem;
  const std::optional<kal::board::BoardSettings> settings =
      kal::board::ParseBoardArguments(arguments, problem);
  if (!settings) {
    std::fprintf(stderr, "kalderon-board: %s\nTry 'kalderon-board --help'.\n", problem.c_str());
    return kUsageError;
  }
  if (settings->help) {
    std::fputs(kal::board::BoardUsage().c_str(), stdout);
    return 0;
  }
  if (settings->version) {
    std::printf("kalderon-board %s\n", kal::platform::Cp437ToUtf8(kal::kVersion).c_str());
    return 0;
  }
  // This comes before either mode creates its server, and after the paths that only print
  // something and exit.
  kal::platform::InstallSignalEvents();
  return settings->finalDirectory.empty() ? RunLive(*settings) : RunFinal(*settings);
}
