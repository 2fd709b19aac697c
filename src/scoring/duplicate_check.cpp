// Duplicate detection: one contact per station, band and period, among the contacts before
// the current one.
#include "scoring/duplicate_check.h"

#include <algorithm>

#include "core/call_sign.h"

namespace kal::scoring {
namespace {
// The call and band asked about are cut to these lengths before they are compared.
constexpr std::size_t kMaxCallLength = 14;
constexpr std::size_t kMaxBandLength = 3;
}  // namespace

std::string NormaliseCall(std::string_view call) {
  return core::StationOfCall(call);
}

// Scans the log's own slots in order, normalising each stored call as it goes. If slots 1 to 4
// hold the station and only 2 and 4 match band and period, 1, 2 and 4 are listed: slot 3 comes
// after the first duplicate and is no duplicate itself.
DuplicateCheck CheckDuplicate(const core::ContestLog& log, std::string_view call,
                              std::string_view band, int period) {
  call = call.substr(0, std::min(call.size(), kMaxCallLength));
  band = band.substr(0, std::min(band.size(), kMaxBandLength));
  DuplicateCheck check;
  const std::string station = NormaliseCall(call);
  // Only contacts before the current one count; an edited old contact is not compared with
  // the contacts logged after it.
  const std::size_t earlier =
      std::min<std::size_t>(log.currentIndex > 0 ? log.currentIndex - 1u : 0u, log.records.size());
  // Slots count from 1. A current index of 5 checks slots 1 to 4; 0 or 1 checks none.
  for (std::size_t i = 1; i <= earlier; ++i) {
    const core::QsoRecord& r = log.Slot(static_cast<int>(i));
    if (NormaliseCall(r.call.view()) != station) continue;
    if (r.period == period && r.band.view() == band) {
      check.duplicate = true;
      check.listed.push_back({static_cast<int>(i), true, "", nullptr});
    } else if (!check.duplicate) {
      check.listed.push_back({static_cast<int>(i), false, "", nullptr});
    }
  }
  return check;
}

// Leaves the index's own station and identity alone; the two-list check reads them, so the caller
// has to set them.
void RefreshIndex(OthersIndex& index, const core::OtherStations& others) {
  // The size is compared as well as the change counter, so a differing number of contacts also
  // forces a rebuild.
  if (index.builtFor == others.changes && index.calls.size() == others.contacts.size()) return;
  index.calls.clear();
  index.calls.reserve(others.contacts.size());
  index.callIds.clear();
  for (const auto& [id, contact] : others.contacts) {
    std::string normalised = NormaliseCall(contact.record.call.view());
    // A new call takes the map's size before insertion as its number, and a repeat keeps its
    // first: calls A, B, A get 0, 1, 0. The key is a copy, so the text can still be moved into the
    // entry below.
    const auto [at, added] =
        index.callIds.try_emplace(normalised, static_cast<uint32_t>(index.callIds.size()));
    index.calls.push_back({contact.record, std::move(normalised),
                           core::ContactTimeKey(contact.record), id.station, id.number,
                           id.incarnation, at->second});
  }
  std::sort(index.calls.begin(), index.calls.end(), [](const OtherCall& a, const OtherCall& b) {
    return core::EarlierInStation(a.time, a.Id(), b.time, b.Id());
  });
  index.builtFor = others.changes;
}

// Gathers the station's own and others' contacts, sorts them by time, and only then marks
// duplicates, because what is listed depends on which duplicate comes first. The `other` pointers
// in the result point into the index's calls, so they hold only until the index is rebuilt or
// destroyed.
DuplicateCheck CheckDuplicate(const core::ContestLog& log, const OthersIndex& others,
                              std::string_view call, std::string_view band, int period) {
  if (others.calls.empty()) return CheckDuplicate(log, call, band, period);
  call = call.substr(0, std::min(call.size(), kMaxCallLength));
  band = band.substr(0, std::min(band.size(), kMaxBandLength));
  const std::string station = NormaliseCall(call);
  struct Earlier {
    uint64_t time;
    ListedContact contact;
    const core::QsoRecord* record;
  };
  std::vector<Earlier> earlier;
  const std::size_t own =
      std::min<std::size_t>(log.currentIndex > 0 ? log.currentIndex - 1u : 0u, log.records.size());
  for (std::size_t i = 1; i <= own; ++i) {
    const core::QsoRecord& r = log.Slot(static_cast<int>(i));
    if (NormaliseCall(r.call.view()) == station) {
      earlier.push_back({core::ContactTimeKey(r), {static_cast<int>(i), false, "", nullptr}, &r});
    }
  }
  // A saved contact is compared with the others' contacts before it in the station's order; a
  // new one with all of them.
  const bool saved = log.currentIndex < log.nextIndex && log.currentIndex >= 1 &&
                     log.currentIndex <= log.records.size();
  // For a new contact this value is not consulted, as the test below looks at `saved` first.
  const uint64_t before = saved ? core::ContactTimeKey(log.Slot(log.currentIndex)) : UINT64_MAX;
  // Places the current contact by the same rule that sorted the index.
  const core::ContactId self =
      core::OwnContactId(others.identity, others.station, log.currentIndex);
  for (const OtherCall& other : others.calls) {
    if (other.normalised != station) continue;
    if (saved && !core::EarlierInStation(other.time, other.Id(), before, self)) continue;
    earlier.push_back({other.time,
                       {other.slot, false, std::string(other.station), &other.record},
                       &other.record});
  }
  // Own contacts were added first, and the stable sort keeps them ahead of others with an equal
  // time.
  std::stable_sort(earlier.begin(), earlier.end(),
                   [](const Earlier& a, const Earlier& b) { return a.time < b.time; });
  DuplicateCheck check;
  // With a duplicate at time 5 and a contact on another band at time 10, only the duplicate is
  // listed; with the times swapped, both are.
  for (Earlier& e : earlier) {
    if (e.record->period == period && e.record->band.view() == band) {
      check.duplicate = true;
      e.contact.duplicate = true;
      check.listed.push_back(e.contact);
    } else if (!check.duplicate) {
      check.listed.push_back(e.contact);
    }
  }
  return check;
}

}  // namespace kal::scoring
