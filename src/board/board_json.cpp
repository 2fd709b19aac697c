/*
 * Builds JSON text by joining strings. A report is rendered by itself, while the board's reply
 * puts the report text already held with each entrant inside a few fields that depend on the
 * moment of asking. Ranks are worked out afresh for a whole-board reply and left out of a partial
 * one. Nothing here changes the board or keeps state between calls.
 */
#include "board/board_json.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/common/concat.h"

namespace kal::board {
namespace {

std::string Field(std::string_view name, uint64_t value) {
  return platform::Concat("\"", name, "\":", std::to_string(value));
}

// Gives bare members without braces, so the same counts can sit inside a report, a period or a
// band object.
std::string CountsJson(const CountLine& c) {
  return Field("qsos", c.qsos) + "," + Field("points", c.points) + "," +
         Field("multipliers", c.multipliers);
}

}  // namespace

std::string JsonText(std::string_view utf8) {
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char ch = utf8[i];
    // Where char is signed, bytes from 0x80 up would be negative and pass for controls in the test
    // below 0x20.
    const auto byte = static_cast<unsigned char>(ch);
    // U+2028 and U+2029 end a line in older JavaScript.
    const bool lineSeparator = byte == 0xE2 && i + 2 < utf8.size() && utf8[i + 1] == '\x80' &&
                               (utf8[i + 2] == '\xA8' || utf8[i + 2] == '\xA9');
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (byte < 0x20 || byte == 0x7F || ch == '<' || ch == '>' || ch == '&') {
      std::array<char, 8> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\u%04x", byte);
      out += escaped.data();
    } else if (lineSeparator) {
      out += utf8[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      // Skips the last two bytes of the sequence; the loop's own step passes the first.
      i += 2;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string ReportJson(const ScoreReport& r) {
  std::string text = "{\"call\":" + JsonText(r.call) + ",\"station\":" + JsonText(r.station) +
                     ",\"time\":" + JsonText(r.time) + ",\"category\":" + JsonText(r.category) +
                     ",\"operators\":" + JsonText(r.operators) + "," +
                     Field("transmitters", r.transmitters) + "," + CountsJson(r.total) + "," +
                     Field("score", r.score) + ",\"periods\":[";
  for (std::size_t p = 0; p < r.periods.size(); ++p) {
    if (p > 0) text += ",";
    text += platform::Concat("{", Field("period", p + 1), ",", CountsJson(r.periods[p].total),
                             ",\"bands\":[");
    // Entry b of a period's bands has to belong to name b of kReportBands, as the two are paired
    // by index alone.
    for (std::size_t b = 0; b < kReportBands.size(); ++b) {
      if (b > 0) text += ",";
      text += platform::Concat("{\"band\":\"", kReportBands[b], "\",",
                               CountsJson(r.periods[p].bands[b]), "}");
    }
    text += "]}";
  }
  return text + "]}";
}

std::string_view CategoryOf(const Entrant& entrant) {
  return entrant.report.category;
}

std::vector<RankedEntrant> RankEntrants(const Scoreboard& board) {
  std::vector<RankedEntrant> ranked;
  ranked.reserve(board.entrants.size());
  // The result points into the board, so it must not outlive the board or a change that removes
  // entrants.
  for (const auto& [key, entrant] : board.entrants) ranked.push_back({&key, &entrant, 0});
  std::sort(ranked.begin(), ranked.end(), [](const RankedEntrant& a, const RankedEntrant& b) {
    const ScoreReport& x = a.entrant->report;
    const ScoreReport& y = b.entrant->report;
    if (x.category != y.category) return x.category < y.category;
    if (x.score != y.score) return x.score > y.score;
    // std::sort does not keep the order of equals, so the key settles ties and the order stays the
    // same from call to call.
    return *a.key < *b.key;
  });
  std::size_t categoryStart = 0;
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    const ScoreReport& here = ranked[i].entrant->report;
    if (i == 0 || CategoryOf(*ranked[i - 1].entrant) != CategoryOf(*ranked[i].entrant)) {
      categoryStart = i;
    }
    // Scores 500, 400, 400, 300 in one category get ranks 1, 2, 2, 4: a tie copies the rank above
    // it, and the next lower score counts everyone ahead. The first of a category never ties with
    // the last of the one before.
    const bool tie = i > categoryStart && ranked[i - 1].entrant->report.score == here.score;
    ranked[i].rank = tie ? ranked[i - 1].rank : static_cast<uint32_t>(i - categoryStart + 1);
  }
  return ranked;
}

std::string BoardJson(const Scoreboard& board, uint64_t since, int64_t nowSeconds,
                      int64_t staleSeconds) {
  const bool whole = since == 0;
  std::string text = platform::Concat(
      "{", Field("version", board.version), ",\"now\":", std::to_string(nowSeconds), ",",
      Field("staleAfter", static_cast<uint64_t>(staleSeconds)),
      ",\"connected\":", board.connected ? "true" : "false",
      ",\"problem\":", JsonText(board.problem), ",", Field("ignored", IgnoredTotal(board.ignored)),
      ",\"full\":", whole ? "true" : "false", ",\"entrants\":[");
  bool first = true;
  const auto add = [&](const std::string& key, const Entrant& e, const std::string& rank) {
    if (!first) text += ",";
    first = false;
    // An entrant heard exactly staleSeconds ago is not yet stale; with 240, it turns stale at 241.
    const bool stale = nowSeconds - e.receivedSeconds > staleSeconds;
    text += platform::Concat("{\"key\":", JsonText(key), rank,
                             ",\"received\":", std::to_string(e.receivedSeconds),
                             ",\"stale\":", stale ? "true" : "false", ",\"report\":", e.json, "}");
  };
  if (whole) {
    for (const RankedEntrant& r : RankEntrants(board))
      add(*r.key, *r.entrant, ",\"rank\":" + std::to_string(r.rank));
  } else {
    for (const auto& [key, entrant] : board.entrants) {
      // With since 7, an entrant at version 7 is left out and one at 8 is sent. No rank goes with
      // it, because one new score can move entrants that are not in this reply.
      if (entrant.version > since) add(key, entrant, "");
    }
  }
  return text + "]}";
}

}  // namespace kal::board
