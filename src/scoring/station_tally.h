#pragma once
// The whole station's score: the own log and the other stations' contacts counted together
// in time order, as one log.
#include <string_view>

#include "core/contest_log.h"
#include "core/station_contacts.h"
#include "scoring/score_tally.h"

namespace kal::scoring {

// Counts the log's stored contacts and the others' afresh into `tally` and `worked`; the
// records themselves are not changed.
void CountStation(const core::ContestLog& log, const core::OtherStations& others,
                  std::string_view ownDistrict, ScoreTally& tally, WorkedDistricts& worked);

}  // namespace kal::scoring
