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

// One contact of the whole station in the station's order.
struct StationEntry {
  const core::QsoRecord* record = nullptr;
  core::ContactId id;
  uint64_t time = 0;
  int ownSlot = 0;    // its slot in the own log; 0 for another computer's contact
  bool dupe = false;  // a contact before it in the order has its station, band and period
};

// The log's stored contacts and the others' in the station's order (time stamp, station ID,
// number, incarnation), each marked when that order makes it a dupe: the same on every
// computer that knows the same contacts.
void OrderStation(const core::ContestLog& log, const OthersIndex& others,
                  std::vector<StationEntry>& order);

// The buffers of a count, kept from one count to the next.
struct StationCount {
  std::vector<StationEntry> order;
};

// Counts the log's stored contacts and the others' afresh into `tally` and `worked`, in the
// station's order, a dupe by that order for no points; the records themselves are not
// changed. `buffers.order` holds the order counted.
void CountStation(const core::ContestLog& log, const OthersIndex& others,
                  std::string_view ownDistrict, ScoreTally& tally, WorkedDistricts& worked,
                  StationCount& buffers);

}  // namespace kal::scoring
