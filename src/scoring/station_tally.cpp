#include "scoring/station_tally.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kal::scoring {

void CountStation(const core::ContestLog& log, const core::OtherStations& others,
                  std::string_view ownDistrict, ScoreTally& tally, WorkedDistricts& worked) {
  struct Timed {
    std::string time;
    core::QsoRecord record;
  };
  std::vector<Timed> all;
  const std::size_t saved = std::min<std::size_t>(log.nextIndex - 1u, log.records.size());
  all.reserve(saved + others.contacts.size());
  for (std::size_t i = 0; i < saved; ++i) {
    all.push_back({core::ContactTimeKey(log.records[i]), log.records[i]});
  }
  for (const auto& [key, contact] : others.contacts) {
    all.push_back({core::ContactTimeKey(contact.record), contact.record});
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const Timed& a, const Timed& b) { return a.time < b.time; });
  std::vector<core::QsoRecord> records;
  records.reserve(all.size());
  for (const Timed& t : all) records.push_back(t.record);
  tally = {};
  worked = {};
  CountContacts(records, ownDistrict, tally, worked);
}

}  // namespace kal::scoring
