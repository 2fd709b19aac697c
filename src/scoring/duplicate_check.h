#pragma once
// Duplicate detection: the earlier contacts with the same station, and whether one of them was
// on the same band and period.
#include <string>
#include <string_view>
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

std::string NormaliseCall(std::string_view call);
// Compares the call with the contacts before the log's current one.
DuplicateCheck CheckDuplicate(const core::ContestLog& log, std::string_view call,
                              std::string_view band, int period);
// The same over the whole station: the other stations' contacts count as earlier ones too
// (for a saved contact, those stamped before it), and the earlier contacts are taken in time
// order. Without other stations' contacts it is the check above.
DuplicateCheck CheckDuplicate(const core::ContestLog& log, const core::OtherStations& others,
                              std::string_view call, std::string_view band, int period);

}  // namespace kal::scoring
