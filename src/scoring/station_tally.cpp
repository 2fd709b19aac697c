#include "scoring/station_tally.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <string>
#include <unordered_set>
#include <vector>

namespace kal::scoring {

namespace {

// Counts one contact as CountContacts does, without writing to it: `decided` holds the
// two-letter codes already settled per period and band.
void CountOne(const core::QsoRecord& r, std::string_view ownDistrict, ScoreTally& tally,
              WorkedDistricts& worked,
              std::array<std::bitset<1 << 16>, kPeriods * kBands>& decided) {
  const int p = r.period;
  if (!IsContestPeriod(p)) return;
  tally.periodPoints[p] += r.points;
  ++tally.qsoCount[p];
  const std::string_view d = r.district.view();
  if (d.size() == 2) {
    const int b = core::BandIndex(r.band.view());
    auto seen =
        decided[static_cast<std::size_t>((p - 1) * kBands + b - 1)][static_cast<std::size_t>(
            static_cast<uint8_t>(d[0]) << 8 | static_cast<uint8_t>(d[1]))];
    if (seen) return;
    seen = true;
    core::QsoRecord copy = r;  // the multiplier mark it would get is not kept
    OpensUnlistedMultiplier(copy, ownDistrict, tally, worked);
    return;
  }
  core::QsoRecord copy = r;
  OpensMultiplier(copy, ownDistrict, tally, worked);
}

}  // namespace

void OrderStation(const core::ContestLog& log, const OthersIndex& others,
                  std::vector<StationEntry>& order) {
  order.clear();
  const std::size_t saved = std::min<std::size_t>(log.nextIndex - 1u, log.records.size());
  order.reserve(saved + others.calls.size());
  for (std::size_t i = 0; i < saved; ++i) {
    const int slot = static_cast<int>(i + 1);
    order.push_back({&log.records[i], core::OwnContactId(others.identity, others.station, slot),
                     core::ContactTimeKey(log.records[i]), slot, false});
  }
  for (const OtherCall& other : others.calls) {
    order.push_back({&other.record, other.Id(), other.time, 0, false});
  }
  std::sort(order.begin(), order.end(), [](const StationEntry& a, const StationEntry& b) {
    return core::EarlierInStation(a.time, a.id, b.time, b.id);
  });
  std::unordered_set<std::string> worked;
  worked.reserve(order.size());
  for (StationEntry& entry : order) {
    const core::QsoRecord& r = *entry.record;
    std::string key = NormaliseCall(r.call.view());
    key += '|';
    key += r.band.view();
    key += static_cast<char>('0' + r.period % 10);
    entry.dupe = !worked.insert(std::move(key)).second;
  }
}

void CountStation(const core::ContestLog& log, const OthersIndex& others,
                  std::string_view ownDistrict, ScoreTally& tally, WorkedDistricts& worked,
                  StationCount& buffers) {
  OrderStation(log, others, buffers.order);
  tally = {};
  worked = {};
  std::array<std::bitset<1 << 16>, kPeriods * kBands> decided{};
  for (const StationEntry& entry : buffers.order) {
    if (!entry.dupe) {
      CountOne(*entry.record, ownDistrict, tally, worked, decided);
      continue;
    }
    core::QsoRecord counted = *entry.record;
    counted.points = 0;
    CountOne(counted, ownDistrict, tally, worked, decided);
  }
}

}  // namespace kal::scoring
