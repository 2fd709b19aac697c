/*
 * Applies messages and connection changes to a Scoreboard and raises its version when there is
 * something new to show. A message passes the checks for size, form, subject, capacity and time in
 * that order, and the first that fails decides the count it goes to. An accepted report replaces
 * the entrant's former one and is stamped with the new version. Nothing here locks, so callers
 * sharing a board between threads must hold their own lock.
 */
#include "board/scoreboard.h"

#include "board/board_json.h"
#include "output/claimed_score_text.h"

namespace kal::board {

Taken TakeMessage(Scoreboard& board, std::string_view subject, std::string_view data,
                  int64_t nowSeconds) {
  const auto ignore = [&](Taken why, uint64_t& count) {
    ++count;
    ++board.version;  // the page shows the counts
    return why;
  };
  if (data.size() > kMaxMessageBytes) return ignore(Taken::Oversized, board.ignored.oversized);
  std::optional<ScoreReport> report = ReadScoreReport(data);
  if (!report) return ignore(Taken::Malformed, board.ignored.malformed);
  const std::string token = output::ClaimSubjectToken(report->call);
  // The subject must end in the token made from the report's own call: with board subject "a.b"
  // and token "X", only "a.b.X" passes.
  if (subject != board.subject + "." + token)
    return ignore(Taken::WrongSubject, board.ignored.wrongSubject);
  auto found = board.entrants.find(token);
  if (found == board.entrants.end()) {
    // The cap applies to new entrants only; those already on a full board go on being updated.
    if (board.entrants.size() >= board.maxEntrants) return ignore(Taken::Full, board.ignored.full);
    found = board.entrants.emplace(token, Entrant{}).first;
  } else if (report->time < found->second.report.time) {
    // A late copy (the stream's, or another computer's of the station): the later one stays.
    ++board.ignored.older;
    return Taken::Older;
  }
  Entrant& entrant = found->second;
  // Version 0 means the entrant was just added and has no report yet, so its first report is never
  // taken for a repeat.
  const bool same = entrant.version != 0 && entrant.report.time == report->time &&
                    ReportJson(entrant.report) == ReportJson(*report);
  // Set before the return for a repeat, so that an unchanged report still counts as hearing from
  // the entrant.
  entrant.receivedSeconds = nowSeconds;
  if (same) return Taken::Kept;  // again, as a stream's kept copy: nothing new to show
  entrant.report = std::move(*report);
  entrant.version = ++board.version;
  entrant.json = ReportJson(entrant.report);
  return Taken::Kept;
}

void SetConnection(Scoreboard& board, bool connected, const std::string& problem) {
  if (board.connected == connected && board.problem == problem) return;
  board.connected = connected;
  board.problem = problem;
  ++board.version;
}

// `dropped` is the new total, not an increment: 3 and then 5 leaves 5.
void SetDropped(Scoreboard& board, uint64_t dropped) {
  if (board.ignored.dropped == dropped) return;
  board.ignored.dropped = dropped;
  ++board.version;
}

uint64_t IgnoredTotal(const IgnoredCounts& i) {
  return i.malformed + i.oversized + i.wrongSubject + i.full + i.dropped;
}

}  // namespace kal::board
