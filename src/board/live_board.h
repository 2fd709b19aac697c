#pragma once
// The board while the contest runs: the scoreboard behind one lock, fed from the results
// server's thread, read by each viewer's connection. A viewer's stream of events gets the
// whole board first, then what changed, at most once a second and at least every 15 s; an
// event is built once for all the viewers it goes to, and a viewer waiting out its gap is
// not woken by the reports that come meanwhile, so that the viewers never hold up the
// subscription for long.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "board/scoreboard.h"
#include "platform/common/clock.h"
#include "platform/web/http_server.h"

namespace kal::board {

inline constexpr int kEventGapMs = 1000;
// A change is sent this long after it came, with what else came meanwhile.
inline constexpr int kGatherMs = 200;
inline constexpr int kHeartbeatMs = 15000;

// An event as it was last built, shared by every viewer that is sent the same.
struct BuiltEvent {
  uint64_t since = UINT64_MAX, version = 0;
  int64_t builtSeconds = 0;  // the board's time in it
  std::shared_ptr<const std::string> text;
};

struct LiveBoard {
  explicit LiveBoard(platform::Clock& c) : clock(c) {}
  platform::Clock& clock;
  int64_t staleSeconds = kDefaultStaleSeconds;
  std::string startId;  // tells a viewer reconnecting whether its versions are this run's
  std::mutex mutex;
  std::condition_variable changed;  // a new version (the viewers waiting for one)
  std::condition_variable stop;     // StopStreams (the viewers waiting out a gap)
  Scoreboard board;
  bool stopping = false;
  // The last event built from the whole board and the last of changes: most viewers are sent
  // the same, built once.
  BuiltEvent whole, changes;
};

// From the results server's thread.
void ReceiveMessage(LiveBoard& live, std::string_view subject, std::string_view data);
void ReceiveConnection(LiveBoard& live, bool connected, const std::string& problem);
void ReceiveDropped(LiveBoard& live, int dropped);
// Ends every viewer's stream: before the HTTP server stops.
void StopStreams(LiveBoard& live);

// The page, /board.css, /board.js, /scores.json and /events.
platform::web::HttpRoutes LiveRoutes(LiveBoard& live);

// The whole board as /scores.json serves it.
std::string ScoresJson(LiveBoard& live);

}  // namespace kal::board
