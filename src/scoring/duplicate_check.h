#pragma once
// Duplicate detection: the earlier contacts with the same station, and whether one of them was
// on the same band and period.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/contest_log.h"
#include "core/station_contacts.h"

namespace kal::scoring {

// An earlier contact with the same station, by slot; `duplicate` when on the same band and
// period.
struct ListedContact {
  int slot = 0;
  bool duplicate = false;
  // Another station's contact: its ID and record (the station's own contacts have neither).
  std::string station;
  const core::QsoRecord* other = nullptr;
};

// The contacts the check area lists: every one with the station until the first duplicate,
// then the duplicates only.
struct DuplicateCheck {
  bool duplicate = false;
  std::vector<ListedContact> listed;
};

// The other stations' contacts as the checks scan them: each call normalised once, in time
// order, rebuilt when the contacts changed.
struct OtherCall {
  core::QsoRecord record;  // a copy, so that the checks and the totals scan one array
  std::string normalised;
  uint64_t time = 0;
  std::string_view station;
  int slot = 0;  // its number on the computer that logged it
  uint32_t incarnation = 0;
  uint32_t callId = 0;  // the normalised call's number in OthersIndex::callIds
  core::ContactId Id() const { return {std::string(station), incarnation, slot}; }
};
struct OthersIndex {
  uint64_t builtFor = UINT64_MAX;  // the OtherStations::changes it was built for
  std::vector<OtherCall> calls;    // in the station's order
  // Each normalised call numbered once, so that the whole station's count tells repeats
  // apart without hashing texts.
  std::unordered_map<std::string, uint32_t> callIds;
  // This computer's station ID and identity, by which its own contacts take their place in
  // the station's order.
  std::string station;
  core::OwnIdentity identity;
};

std::string NormaliseCall(std::string_view call);
// Rebuilds the index when the contacts changed since it was built (the contacts' map must
// outlive it).
void RefreshIndex(OthersIndex& index, const core::OtherStations& others);
// Compares the call with the contacts before the log's current one.
DuplicateCheck CheckDuplicate(const core::ContestLog& log, std::string_view call,
                              std::string_view band, int period);
// The same over the whole station: the other computers' contacts count as earlier ones too
// (for a saved contact, those before it in the station's order), and the earlier contacts are
// taken in that order. Without other stations' contacts it is the check above.
DuplicateCheck CheckDuplicate(const core::ContestLog& log, const OthersIndex& others,
                              std::string_view call, std::string_view band, int period);

}  // namespace kal::scoring
