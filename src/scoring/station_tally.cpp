#include "scoring/station_tally.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <string>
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

// The number of an own contact's call: the others' number of it, or one of the own only.
uint32_t OwnCallId(const OthersIndex& others, StationCount& buffers, std::string_view call) {
  std::string normalised = NormaliseCall(call);
  auto known = others.callIds.find(normalised);
  if (known != others.callIds.end()) return known->second;
  const auto [at, added] = buffers.ownOnlyIds.try_emplace(
      std::move(normalised),
      static_cast<uint32_t>(others.callIds.size() + buffers.ownOnlyIds.size()));
  return at->second;
}

// The own stored contacts in the station's order (they mostly are in it already), their
// calls numbered once.
void OrderOwn(const core::ContestLog& log, const OthersIndex& others, StationCount& buffers) {
  const std::size_t saved = std::min<std::size_t>(log.nextIndex - 1u, log.records.size());
  if (buffers.idsFor != others.builtFor) {
    buffers.idsFor = others.builtFor;
    buffers.ownOnlyIds.clear();
    buffers.ownCallOf.clear();
  }
  buffers.ownCallIds.resize(saved);
  buffers.ownCallOf.resize(saved, core::CountedString<14>{});
  buffers.own.resize(saved);
  for (std::size_t i = 0; i < saved; ++i) {
    const core::QsoRecord& r = log.records[i];
    if (buffers.ownCallOf[i].length != r.call.length ||
        buffers.ownCallOf[i].view() != r.call.view() || buffers.ownCallOf[i].empty()) {
      buffers.ownCallOf[i] = r.call;
      buffers.ownCallIds[i] = OwnCallId(others, buffers, r.call.view());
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

// Whether the contact repeats an earlier one of the order: its call, band and period seen.
bool Repeats(StationCount& buffers, uint32_t callId, const core::QsoRecord& r) {
  if (!IsContestPeriod(r.period)) return false;
  const auto bit =
      static_cast<uint8_t>(1u << ((r.period - 1) * kBands + core::BandIndex(r.band.view()) - 1));
  uint8_t& seen = buffers.worked[callId];
  const bool repeat = (seen & bit) != 0;
  seen = static_cast<uint8_t>(seen | bit);
  return repeat;
}

}  // namespace

void OrderStation(const core::ContestLog& log, const OthersIndex& others, StationCount& buffers) {
  OrderOwn(log, others, buffers);
  auto& order = buffers.order;
  order.clear();
  order.reserve(buffers.own.size() + others.calls.size());
  buffers.worked.assign(others.callIds.size() + buffers.ownOnlyIds.size(), 0);
  std::size_t o = 0, n = 0;
  while (o < buffers.own.size() || n < others.calls.size()) {
    const OtherCall* other = n < others.calls.size() ? &others.calls[n] : nullptr;
    const bool ownFirst =
        o < buffers.own.size() &&
        (other == nullptr ||
         core::EarlierInStation(buffers.own[o].time, buffers.own[o].id, other->time, other->Id()));
    uint32_t callId = 0;
    if (ownFirst) {
      order.push_back(buffers.own[o++]);
      callId = buffers.ownCallIds[static_cast<std::size_t>(order.back().ownSlot - 1)];
    } else {
      order.push_back({&other->record, other->Id(), other->time, 0, false});
      callId = other->callId;
      ++n;
    }
    StationEntry& entry = order.back();
    entry.dupe = Repeats(buffers, callId, *entry.record);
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
