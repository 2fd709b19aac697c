#pragma once
// What the board knows: the latest report of each entrant, one per subject (so with the
// server's permissions one entrant cannot write another's line), at most kMaxEntrants of
// them, and what it ignored. Every change gets the next version, so that a viewer can be
// given only what changed since the version it has.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "board/score_report.h"

namespace kal::board {

// The cap on the entrants kept: a report of one more is ignored (and counted).
inline constexpr std::size_t kMaxEntrants = 5000;
// An entrant is marked as not heard once this long has passed since its last report: two of
// the stations' reports (every 2 minutes).
inline constexpr int64_t kDefaultStaleSeconds = 240;

struct Entrant {
  ScoreReport report;
  int64_t receivedSeconds = 0;  // the board's clock, seconds since 1970 UTC
  uint64_t version = 0;         // the board's version at its last change
  std::string json;             // the report as the board serves it (ReportJson), made when it came
};

struct IgnoredCounts {
  uint64_t malformed = 0;     // not a report, or a field out of range
  uint64_t oversized = 0;     // longer than kMaxMessageBytes
  uint64_t wrongSubject = 0;  // not SUBJECT.CALL for the call it carries
  uint64_t full = 0;          // a new entrant past the cap
  uint64_t older = 0;         // counted earlier than the report kept (not a fault)
  uint64_t dropped = 0;       // dropped by the subscription (came faster than taken)
};

struct Scoreboard {
  std::string subject;  // the sponsor's, without the ".>"
  std::size_t maxEntrants = kMaxEntrants;
  std::map<std::string, Entrant> entrants;  // by the last token of their subject
  uint64_t version = 0;
  bool connected = false;
  std::string problem;  // why the server refused the board, or ""
  IgnoredCounts ignored;
};

enum class Taken { Kept, Malformed, Oversized, WrongSubject, Full, Older };

// Takes one message from the wire, received at nowSeconds.
Taken TakeMessage(Scoreboard& board, std::string_view subject, std::string_view data,
                  int64_t nowSeconds);
// The server's state as the page shows it; a change is a new version.
void SetConnection(Scoreboard& board, bool connected, const std::string& problem);
void SetDropped(Scoreboard& board, uint64_t dropped);
// The messages ignored as faults (a late copy is none).
uint64_t IgnoredTotal(const IgnoredCounts& ignored);

}  // namespace kal::board
