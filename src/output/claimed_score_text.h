#pragma once
// The claimed score as the station publishes it to a sponsor: one line of JSON.
#include <cstdint>
#include <string>
#include <string_view>

#include "scoring/claimed_score.h"

namespace kal::output {

struct ClaimSource {
  std::string_view call;     // the contest call of the header (cp437 bytes)
  std::string_view station;  // the transmitter ID with --net; empty for a station alone
  std::string_view time;     // when it was counted: YYYY-MM-DDTHH:MM:SSZ on the program's clock
  std::string_view category = {};   // the header's category (cp437 bytes)
  std::string_view operators = {};  // call signs separated by blanks; may be empty
  uint32_t transmitters = 1;        // the station's transmitters that logged (1 alone)
};

// The last token of an entrant's subject: the call, each character a subject cannot hold
// ('.', '*', '>', blanks, controls, bytes past ASCII) as '_'; "_" for an empty call.
std::string ClaimSubjectToken(std::string_view call);

// {"call":..,"station":..,"time":..,"qsos":..,"points":..,"multipliers":..,"score":..,
//  "periods":[{"period":1,"qsos":..,"points":..,"multipliers":..,
//              "bands":[{"band":"80","qsos":..,"points":..,"multipliers":..},{"band":"40",..}]},
//             ..periods 2 and 3],"category":..,"operators":..,"transmitters":..}
std::string ClaimedScoreText(const scoring::ClaimedScore& claim, const ClaimSource& source);

}  // namespace kal::output
