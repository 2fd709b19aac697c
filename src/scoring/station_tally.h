#pragma once
// The whole station's score: the own log and the other stations' contacts counted together
// in time order, as one log.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/contest_log.h"
#include "scoring/duplicate_check.h"
#include "scoring/score_tally.h"

namespace kal::scoring {

// The buffers of a count, kept from one count to the next so that a count allocates nothing.
struct StationCount {
  std::vector<std::pair<uint64_t, const core::QsoRecord*>> own;
};

// Counts the log's stored contacts and the others' afresh into `tally` and `worked`; the
// records themselves are not changed.
void CountStation(const core::ContestLog& log, const OthersIndex& others,
                  std::string_view ownDistrict, ScoreTally& tally, WorkedDistricts& worked,
                  StationCount& buffers);

}  // namespace kal::scoring
