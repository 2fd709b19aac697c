#pragma once
// The whole station's score: the own log and the other stations' contacts counted together
// in time order, as one log.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The buffers of a count, kept from one count to the next: the order counted, and the own
// contacts' normalised calls (each normalised again only when its call changed).
struct StationCount {
  std::vector<StationEntry> order;
  // The own contacts' calls as numbers: the others' number of the same call, or one past
  // them; each looked up again only when its call or the others' numbering changed.
  std::vector<uint32_t> ownCallIds;
  std::vector<core::CountedString<14>> ownCallOf;
  uint64_t idsFor = UINT64_MAX;  // the others' index the numbers were taken from
  std::unordered_map<std::string, uint32_t> ownOnlyIds;
  std::vector<StationEntry> own;
  std::vector<uint8_t> worked;  // by call number: a bit for each period and band
};

// The log's stored contacts and the others' in the station's order (time stamp, station ID,
// number, incarnation) into `buffers.order`, each marked when that order makes it a dupe:
// the same on every computer that knows the same contacts.
void OrderStation(const core::ContestLog& log, const OthersIndex& others, StationCount& buffers);

// Counts the log's stored contacts and the others' afresh into `tally` and `worked`, in the
// station's order: 2 points a contact, none for a dupe by that order or one marked invalid
// (whatever points were stored at its entry); the records themselves are not changed.
// `buffers.order` holds the order counted.
void CountStation(const core::ContestLog& log, const OthersIndex& others,
                  std::string_view ownDistrict, ScoreTally& tally, WorkedDistricts& worked,
                  StationCount& buffers);

}  // namespace kal::scoring
