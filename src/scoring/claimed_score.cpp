/*
 * Files one contact into the claim's two tables by period and band, leaving the tally alone; the
 * period must pass its check before it indexes either table.
 */
#include "scoring/claimed_score.h"

#include <cstddef>

namespace kal::scoring {

void AddToBandShares(const core::QsoRecord& contact, ClaimedScore& claim) {
  const int p = contact.period;
  if (!IsContestPeriod(p)) return;
  const auto b = static_cast<std::size_t>(core::BandIndex(contact.band.view()));
  ++claim.bandQsos[static_cast<std::size_t>(p)][b];
  claim.bandPoints[static_cast<std::size_t>(p)][b] =
      static_cast<uint16_t>(claim.bandPoints[static_cast<std::size_t>(p)][b] + contact.points);
}

}  // namespace kal::scoring
