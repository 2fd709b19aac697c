// Points and multipliers: the running totals per period and band, and the lists of districts
// worked on each period and band.
#include "scoring/score_tally.h"

#include <algorithm>
#include <bitset>

#include "core/contest_log.h"

namespace kal::scoring {

uint16_t TotalQsos(const ScoreTally& tally) {
  unsigned sum = 0;
  for (int p = 1; p <= kPeriods; ++p) sum += tally.qsoCount[p];
  return static_cast<uint16_t>(sum);
}

uint16_t TotalPoints(const ScoreTally& tally) {
  unsigned sum = 0;
  for (int p = 1; p <= kPeriods; ++p) sum += tally.periodPoints[p];
  return static_cast<uint16_t>(sum);
}

uint16_t TotalMultipliers(const ScoreTally& tally) {
  unsigned sum = 0;
  for (int p = 1; p <= kPeriods; ++p) {
    for (int b = 1; b <= kBands; ++b) sum += tally.multCount[p][b];
  }
  return static_cast<uint16_t>(sum);
}

uint32_t Score(const ScoreTally& tally) {
  return static_cast<uint32_t>(TotalMultipliers(tally)) * static_cast<uint32_t>(TotalPoints(tally));
}

namespace {

// Whether a code not yet in a list of `listLength` codes opens a multiplier there.
bool MayOpen(std::string_view d, std::string_view ownDistrict, int listLength) {
  return !d.empty() && d != core::kInvalidMark && d != ownDistrict && listLength < kWorkedSlots;
}

// The contact opens a multiplier with its district at slot j of its list.
void Open(core::QsoRecord& contact, int p, int b, int j, ScoreTally& tally,
          WorkedDistricts& worked) {
  contact.multiplier = contact.district;
  worked.list[p][b][j] = contact.district;
  ++tally.multCount[p][b];
}

}  // namespace

bool OpensMultiplier(core::QsoRecord& contact, std::string_view ownDistrict, ScoreTally& tally,
                     WorkedDistricts& worked) {
  const int p = contact.period;
  // A period outside 1..3 (a damaged or foreign log) has no list; it never counts.
  if (!IsContestPeriod(p)) return false;
  const int b = core::BandIndex(contact.band.view());
  const std::string_view d = contact.district.view();
  const auto& list = worked.list[p][b];
  // The first empty slot ends the list.
  int j = 0;
  while (j < kWorkedSlots && !list[j].empty()) {
    if (list[j] == d) return false;
    ++j;
  }
  if (!MayOpen(d, ownDistrict, j)) return false;
  Open(contact, p, b, j, tally, worked);
  return true;
}

bool OpensUnlistedMultiplier(core::QsoRecord& contact, std::string_view ownDistrict,
                             ScoreTally& tally, WorkedDistricts& worked) {
  const int p = contact.period;
  if (!IsContestPeriod(p)) return false;
  const int b = core::BandIndex(contact.band.view());
  const int j = tally.multCount[p][b];
  if (!MayOpen(contact.district.view(), ownDistrict, j)) return false;
  Open(contact, p, b, j, tally, worked);
  return true;
}

void CountContacts(std::span<core::QsoRecord> contacts, std::string_view ownDistrict,
                   ScoreTally& tally, WorkedDistricts& worked) {
  tally = {};
  for (auto& bands : worked.list) {
    for (auto& list : bands) {
      // A list ends at its first empty slot: clearing up to there empties it.
      for (auto& code : list) {
        if (code.empty()) break;
        code = {};
      }
    }
  }
  // The two-letter codes already decided in each list (worked, or never to count there), so
  // that a count of a full log scans no list; other codes take the scan.
  std::array<std::bitset<1 << 16>, kPeriods * kBands> decided{};
  for (core::QsoRecord& r : contacts) {
    r.multiplier.clear();
    const int p = r.period;
    if (!IsContestPeriod(p)) continue;
    tally.periodPoints[p] += r.points;
    ++tally.qsoCount[p];
    const std::string_view d = r.district.view();
    if (d.size() != 2) {
      OpensMultiplier(r, ownDistrict, tally, worked);
      continue;
    }
    const int b = core::BandIndex(r.band.view());
    auto seen =
        decided[static_cast<std::size_t>((p - 1) * kBands + b - 1)][static_cast<std::size_t>(
            static_cast<uint8_t>(d[0]) << 8 | static_cast<uint8_t>(d[1]))];
    if (seen) continue;
    seen = true;
    // Lists are filled without gaps and counted with them: the count is the first empty slot.
    if (MayOpen(d, ownDistrict, tally.multCount[p][b])) {
      Open(r, p, b, tally.multCount[p][b], tally, worked);
    }
  }
}

namespace {
bool SlotExists(const core::ContestLog& log, int slot) {
  return slot >= 1 && static_cast<std::size_t>(slot) <= log.records.size();
}
}  // namespace

bool CheckMultiplier(core::ContestLog& log, std::string_view ownDistrict, ScoreTally& tally,
                     WorkedDistricts& worked, int slot) {
  if (!SlotExists(log, slot)) return false;
  return OpensMultiplier(log.Slot(slot), ownDistrict, tally, worked);
}

int CountedSlots(const core::ContestLog& log, int slot) {
  return std::min<int>(std::max<int>(log.nextIndex - 1, slot),
                       static_cast<int>(log.records.size()));
}

bool RecountLog(core::ContestLog& log, std::string_view ownDistrict, ScoreTally& tally,
                WorkedDistricts& worked, int slot) {
  const ScoreTally before = tally;
  CountContacts(std::span(log.records).first(static_cast<std::size_t>(CountedSlots(log, slot))),
                ownDistrict, tally, worked);
  return !(tally == before);
}

bool Rescore(core::ContestLog& log, std::string_view ownDistrict, ScoreTally& tally,
             WorkedDistricts& worked, bool duplicate, int slot) {
  if (duplicate && SlotExists(log, slot)) log.Slot(slot).points = 0;
  return RecountLog(log, ownDistrict, tally, worked, slot);
}

bool CountNewContact(core::ContestLog& log, std::string_view ownDistrict, ScoreTally& tally,
                     WorkedDistricts& worked, bool duplicate, int slot) {
  if (!SlotExists(log, slot)) return false;
  core::QsoRecord& r = log.Slot(slot);
  if (duplicate) r.points = 0;
  r.multiplier.clear();
  const int p = r.period;
  if (!IsContestPeriod(p)) return false;
  tally.periodPoints[p] += r.points;
  ++tally.qsoCount[p];
  OpensMultiplier(r, ownDistrict, tally, worked);
  return true;
}

}  // namespace kal::scoring
