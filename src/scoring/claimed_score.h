#pragma once
// The claimed score as the station reports it to a sponsor: the totals of the statistics
// window, and the contacts and points of each band in each period.
#include <array>
#include <cstdint>

#include "core/qso_record.h"
#include "scoring/score_tally.h"

namespace kal::scoring {

struct ClaimedScore {
  ScoreTally tally;  // what the statistics window shows
  // Indexed [period 1..3][band 1..2], index 0 unused: contacts (duplicates and invalid ones
  // included, as in the window) and points.
  std::array<std::array<uint16_t, 3>, 4> bandQsos{};
  std::array<std::array<uint16_t, 3>, 4> bandPoints{};
};

// Adds one stored contact to the contacts and points of its band and period (a contact of
// no contest period counts nowhere, as in the tally).
void AddToBandShares(const core::QsoRecord& contact, ClaimedScore& claim);

}  // namespace kal::scoring
