#include "scoring/station_tally.h"

#include <algorithm>
#include <array>
#include <bitset>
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

void CountStation(const core::ContestLog& log, const OthersIndex& others,
                  std::string_view ownDistrict, ScoreTally& tally, WorkedDistricts& worked,
                  StationCount& buffers) {
  // The own contacts in time order (they mostly are already), merged with the others', which
  // the index holds in time order; of the same minute the own come first.
  const std::size_t saved = std::min<std::size_t>(log.nextIndex - 1u, log.records.size());
  auto& own = buffers.own;
  own.clear();
  for (std::size_t i = 0; i < saved; ++i) {
    own.push_back({core::ContactTimeKey(log.records[i]), &log.records[i]});
  }
  auto earlier = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(own.begin(), own.end(), earlier)) {
    std::stable_sort(own.begin(), own.end(), earlier);
  }
  tally = {};
  worked = {};
  std::array<std::bitset<1 << 16>, kPeriods * kBands> decided{};
  std::size_t o = 0;
  for (const auto& [time, record] : own) {
    while (o < others.calls.size() && others.calls[o].time < time) {
      CountOne(others.calls[o++].record, ownDistrict, tally, worked, decided);
    }
    CountOne(*record, ownDistrict, tally, worked, decided);
  }
  while (o < others.calls.size()) {
    CountOne(others.calls[o++].record, ownDistrict, tally, worked, decided);
  }
}

}  // namespace kal::scoring
