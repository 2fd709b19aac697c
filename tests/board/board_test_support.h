#pragma once
// Test helpers for the scoreboard: a published line as a station of the given figures sends
// it (the station's own writer makes it), and the same with a field changed.
#include <cstdint>
#include <string>
#include <string_view>

#include "output/claimed_score_text.h"
#include "scoring/claimed_score.h"

namespace kal::test {

struct StationLine {
  std::string call = "S59ABC";
  std::string time = "2026-12-26T14:02:00Z";
  std::string category = "A";
  std::string operators = "S59ABC";
  uint32_t transmitters = 1;
  uint16_t qsos80 = 1, points80 = 2, qsos40 = 2, points40 = 4;  // all in period 1
};

// The line the logger publishes for these figures (multipliers: one per band worked).
inline std::string PublishedLine(const StationLine& s) {
  scoring::ClaimedScore claim;
  claim.tally.qsoCount[1] = static_cast<uint16_t>(s.qsos80 + s.qsos40);
  claim.tally.periodPoints[1] = static_cast<uint16_t>(s.points80 + s.points40);
  claim.tally.multCount[1][1] = s.qsos80 > 0 ? 1 : 0;
  claim.tally.multCount[1][2] = s.qsos40 > 0 ? 1 : 0;
  claim.bandQsos[1][1] = s.qsos80;
  claim.bandQsos[1][2] = s.qsos40;
  claim.bandPoints[1][1] = s.points80;
  claim.bandPoints[1][2] = s.points40;
  const output::ClaimSource source{s.call, "", s.time, s.category, s.operators, s.transmitters};
  return output::ClaimedScoreText(claim, source);
}

// The text with its first `from` replaced by `to`.
inline std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace kal::test
