#pragma once
// The board while the contest runs: the scoreboard behind one lock, fed from the results
// server's thread, read by each viewer's connection. A viewer's stream of events gets the
// whole board first, then what changed, at most once a second and at least every 15 s;
// building it takes the lock only while the changed entrants are copied, so that viewers
// never hold up the subscription for long.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "board/scoreboard.h"
#include "platform/clock.h"
#include "platform/web/http_server.h"

namespace kal::board {

inline constexpr int kEventGapMs = 1000;
inline constexpr int kHeartbeatMs = 15000;

struct LiveBoard {
  explicit LiveBoard(platform::Clock& c) : clock(c) {}
  platform::Clock& clock;
  int64_t staleSeconds = kDefaultStaleSeconds;
  std::string startId;  // tells a viewer reconnecting whether its versions are this run's
  std::mutex mutex;
  std::condition_variable changed;
  Scoreboard board;
  bool stopping = false;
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
