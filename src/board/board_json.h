#pragma once
// The board's JSON: each entrant's report as served, /scores.json (every entrant ranked
// within its category), and the changes a viewer's page is sent. Every text in it is escaped
// so that it can stand anywhere in a page: quotes, backslashes, controls, and < > & too.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/scoreboard.h"

namespace kal::board {

// A JSON string of UTF-8 text.
std::string JsonText(std::string_view utf8);
// {"call":..,"station":..,"time":..,"category":..,"operators":..,"transmitters":..,"qsos":..,
//  "points":..,"multipliers":..,"score":..,"periods":[{"period":1,..,"bands":[..]},..]}
std::string ReportJson(const ScoreReport& report);

struct RankedEntrant {
  const std::string* key;
  const Entrant* entrant;
  uint32_t rank;  // 1 + the entrants of its category with a higher score
};
// Every entrant by category (by name), then by score (highest first), then by call.
std::vector<RankedEntrant> RankEntrants(const Scoreboard& board);
// The category an entrant is ranked in: its own, or "" for a station that sent none.
std::string_view CategoryOf(const Entrant& entrant);

// The whole board (since 0) or the entrants changed after version `since`:
// {"version":..,"now":..,"staleAfter":..,"connected":..,"problem":..,"ignored":..,
//  "full":..,"entrants":[{"key":..,"rank":..(whole board only),"received":..,"stale":..,
//  "report":{..}},..]}
std::string BoardJson(const Scoreboard& board, uint64_t since, int64_t nowSeconds,
                      int64_t staleSeconds);

}  // namespace kal::board
