#include "board/live_board.h"

#include <charconv>
#include <chrono>
#include <memory>

#include "board/board_json.h"
#include "board/board_page.h"
#include "platform/common/concat.h"

namespace kal::board {
namespace {

int64_t NowSeconds(platform::Clock& clock) {
  return clock.UtcMicros() / 1'000'000;
}

void Notify(LiveBoard& live) {
  live.changed.notify_all();
}

// The version a reconnecting viewer has, from its Last-Event-ID "START-VERSION"; 0 (the
// whole board) when it is another run's or newer than this board's.
uint64_t KnownVersion(const LiveBoard& live, std::string_view lastEventId) {
  const std::size_t dash = lastEventId.rfind('-');
  if (dash == std::string_view::npos || lastEventId.substr(0, dash) != live.startId) return 0;
  uint64_t version = 0;
  const std::string_view digits = lastEventId.substr(dash + 1);
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
  if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
  return version <= live.board.version ? version : 0;
}

// One viewer's stream.
struct Viewer {
  LiveBoard* live;
  uint64_t since = 0;
  bool first = true, sent = false;
  std::chrono::steady_clock::time_point sentAt{};
};

// The event from `since` to the board's version, built once for every viewer that needs it
// within the same second (the whole board's as long as nothing changed, the changes since the
// same version). The lock is held.
std::shared_ptr<const std::string> EventFrom(LiveBoard& live, uint64_t since) {
  BuiltEvent& built = since == 0 ? live.whole : live.changes;
  const uint64_t version = live.board.version;
  const int64_t now = NowSeconds(live.clock);
  if (built.text == nullptr || built.since != since || built.version != version ||
      built.builtSeconds != now) {
    const std::string data = BoardJson(live.board, since, now, live.staleSeconds);
    built = {since, version, now,
             std::make_shared<const std::string>(
                 platform::Concat("id: ", live.startId, "-", std::to_string(version),
                                  "\nevent: board\ndata: ", data, "\n\n"))};
  }
  return built.text;
}

std::shared_ptr<const std::string> NextEvent(Viewer& viewer) {
  LiveBoard& live = *viewer.live;
  std::unique_lock lock(live.mutex);
  if (viewer.first) {
    viewer.first = false;
    return std::make_shared<const std::string>("retry: 2000\n\n");
  }
  if (viewer.sent) {
    // At most one event a second: the changes in between go out together; a heartbeat (the
    // same event again, nothing new in it) at least every 15 s tells the page's clock.
    live.stop.wait_until(lock, viewer.sentAt + std::chrono::milliseconds(kEventGapMs),
                         [&] { return live.stopping; });
    const bool changed = live.changed.wait_for(lock, std::chrono::milliseconds(kHeartbeatMs), [&] {
      return live.stopping || live.board.version > viewer.since;
    });
    if (changed) {
      live.stop.wait_for(lock, std::chrono::milliseconds(kGatherMs), [&] { return live.stopping; });
    }
  }
  if (live.stopping) return nullptr;
  std::shared_ptr<const std::string> event = EventFrom(live, viewer.since);
  viewer.since = live.board.version;
  viewer.sent = true;
  viewer.sentAt = std::chrono::steady_clock::now();
  return event;
}

platform::web::HttpResponse Answer(LiveBoard& live, const platform::web::HttpRequest& request) {
  if (request.path == "/") {
    std::string subject;
    {
      std::lock_guard lock(live.mutex);
      subject = live.board.subject;
    }
    return {200, "text/html; charset=utf-8", LivePage(subject)};
  }
  if (request.path == "/board.css")
    return {200, "text/css; charset=utf-8", std::string(StyleSheet())};
  if (request.path == "/board.js")
    return {200, "text/javascript; charset=utf-8", std::string(LiveScript())};
  if (request.path == "/scores.json") return {200, "application/json", ScoresJson(live)};
  return {404, "text/plain; charset=utf-8", "not found\n"};
}

}  // namespace

void ReceiveMessage(LiveBoard& live, std::string_view subject, std::string_view data) {
  {
    std::lock_guard lock(live.mutex);
    TakeMessage(live.board, subject, data, NowSeconds(live.clock));
  }
  Notify(live);
}

void ReceiveConnection(LiveBoard& live, bool connected, const std::string& problem) {
  {
    std::lock_guard lock(live.mutex);
    SetConnection(live.board, connected, problem);
  }
  Notify(live);
}

void ReceiveDropped(LiveBoard& live, int dropped) {
  {
    std::lock_guard lock(live.mutex);
    SetDropped(live.board, static_cast<uint64_t>(dropped));
  }
  Notify(live);
}

void StopStreams(LiveBoard& live) {
  {
    std::lock_guard lock(live.mutex);
    live.stopping = true;
  }
  Notify(live);
  live.stop.notify_all();
}

std::string ScoresJson(LiveBoard& live) {
  std::lock_guard lock(live.mutex);
  return BoardJson(live.board, 0, NowSeconds(live.clock), live.staleSeconds);
}

platform::web::HttpRoutes LiveRoutes(LiveBoard& live) {
  platform::web::HttpRoutes routes;
  routes.answer = [&live](const platform::web::HttpRequest& request) {
    return Answer(live, request);
  };
  routes.stream = [&live](const platform::web::HttpRequest& request) -> platform::web::StreamNext {
    if (request.path != "/events") return {};
    auto viewer = std::make_shared<Viewer>();
    viewer->live = &live;
    {
      std::lock_guard lock(live.mutex);
      viewer->since = KnownVersion(live, request.lastEventId);
    }
    return [viewer] { return NextEvent(*viewer); };
  };
  return routes;
}

}  // namespace kal::board
