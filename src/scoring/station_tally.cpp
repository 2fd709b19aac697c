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

namespace {

// The own stored contacts in the station's order (they mostly are in it already), their
// calls normalised once.
void OrderOwn(const core::ContestLog& log, const OthersIndex& others, StationCount& buffers) {
  const std::size_t saved = std::min<std::size_t>(log.nextIndex - 1u, log.records.size());
  buffers.ownCalls.resize(saved);
  buffers.ownCallOf.resize(saved);
  buffers.own.resize(saved);
  for (std::size_t i = 0; i < saved; ++i) {
    const core::QsoRecord& r = log.records[i];
    if (buffers.ownCallOf[i].view() != r.call.view() || buffers.ownCalls[i].empty()) {
      buffers.ownCallOf[i] = r.call;
      buffers.ownCalls[i] = NormaliseCall(r.call.view());
    }
    StationEntry& entry = buffers.own[i];
    const int slot = static_cast<int>(i + 1);
    entry.record = &r;
    entry.id = core::OwnContactId(others.identity, others.station, slot);
    entry.time = core::ContactTimeKey(r);
    entry.ownSlot = slot;
  }
  auto earlier = [](const StationEntry& a, const StationEntry& b) {
    return core::EarlierInStation(a.time, a.id, b.time, b.id);
  };
  if (!std::is_sorted(buffers.own.begin(), buffers.own.end(), earlier)) {
    std::sort(buffers.own.begin(), buffers.own.end(), earlier);
  }
}

std::string_view NormalisedOf(const StationEntry& entry, const StationCount& buffers,
                              const OtherCall* other) {
  return other != nullptr
             ? std::string_view(other->normalised)
             : std::string_view(buffers.ownCalls[static_cast<std::size_t>(entry.ownSlot - 1)]);
}

}  // namespace

void OrderStation(const core::ContestLog& log, const OthersIndex& others, StationCount& buffers) {
  OrderOwn(log, others, buffers);
  auto& order = buffers.order;
  order.clear();
  order.reserve(buffers.own.size() + others.calls.size());
  for (auto& worked : buffers.worked) worked.clear();
  std::size_t o = 0, n = 0;
  while (o < buffers.own.size() || n < others.calls.size()) {
    const OtherCall* other = n < others.calls.size() ? &others.calls[n] : nullptr;
    const bool ownFirst =
        o < buffers.own.size() &&
        (other == nullptr ||
         core::EarlierInStation(buffers.own[o].time, buffers.own[o].id, other->time, other->Id()));
    if (ownFirst) {
      order.push_back(buffers.own[o++]);
      other = nullptr;
    } else {
      order.push_back({&other->record, other->Id(), other->time, 0, false});
      ++n;
    }
    StationEntry& entry = order.back();
    const core::QsoRecord& r = *entry.record;
    entry.dupe = false;
    if (!IsContestPeriod(r.period)) continue;
    auto& worked = buffers.worked[static_cast<std::size_t>((r.period - 1) * kBands +
                                                           core::BandIndex(r.band.view()) - 1)];
    entry.dupe = !worked.insert(NormalisedOf(entry, buffers, other)).second;
  }
}

void CountStation(const core::ContestLog& log, const OthersIndex& others,
                  std::string_view ownDistrict, ScoreTally& tally, WorkedDistricts& worked,
                  StationCount& buffers) {
  OrderStation(log, others, buffers);
  tally = {};
  worked = {};
  std::array<std::bitset<1 << 16>, kPeriods * kBands> decided{};
  for (const StationEntry& entry : buffers.order) {
    // The order decides: a contact scores unless it is a dupe by the order or marked invalid,
    // whatever points the computer that logged it stored at its entry.
    core::QsoRecord counted = *entry.record;
    counted.points = entry.dupe || counted.district == core::kInvalidMark ? 0 : 2;
    CountOne(counted, ownDistrict, tally, worked, decided);
  }
}

}  // namespace kal::scoring
