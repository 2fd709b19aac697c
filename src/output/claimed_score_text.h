#pragma once
// The claimed score as the station publishes it to a sponsor: one line of JSON.
#include <string>
#include <string_view>

#include "scoring/claimed_score.h"

namespace kal::output {

struct ClaimSource {
  std::string_view call;     // the contest call of the header (cp437 bytes)
  std::string_view station;  // the transmitter ID with --net; empty for a station alone
  std::string_view time;     // when it was counted: YYYY-MM-DDTHH:MM:SSZ on the program's clock
};

// {"call":..,"station":..,"time":..,"qsos":..,"points":..,"multipliers":..,"score":..,
//  "periods":[{"period":1,"qsos":..,"points":..,"multipliers":..,
//              "bands":[{"band":"80","qsos":..,"points":..,"multipliers":..},{"band":"40",..}]},
//             ..periods 2 and 3]}
std::string ClaimedScoreText(const scoring::ClaimedScore& claim, const ClaimSource& source);

}  // namespace kal::output
