#pragma once
// Points, multipliers and the running totals per period and band.
#include <array>
#include <cstdint>

#include "core/counted_string.h"

namespace kal {
struct App;
}

namespace kal::scoring {

inline constexpr int kWorkedSlots = 100;
inline constexpr int kPeriods = 3;
inline constexpr int kBands = 2;

// Periods 1..3 have tallies; a stored period outside them (a damaged log) counts nowhere.
inline constexpr bool IsContestPeriod(int period) {
  return period >= 1 && period <= kPeriods;
}

// Indexed [period 1..3] and [band 1..2]; index 0 is unused. Counters are wider than a byte
// so that a period of more than 255 contacts still counts right.
struct ScoreTally {
  std::array<uint16_t, 4> qsoCount{};
  std::array<uint16_t, 4> periodPoints{};
  std::array<std::array<uint16_t, 3>, 4> multCount{};
};

struct WorkedDistricts {
  std::array<std::array<std::array<core::CountedString<2>, kWorkedSlots>, 3>, 4> list{};
};

uint16_t TotalQsos(const ScoreTally& tally);
uint16_t TotalPoints(const ScoreTally& tally);
uint16_t TotalMultipliers(const ScoreTally& tally);
uint32_t Score(const ScoreTally& tally);

// Whether the contact in `slot` opens a new multiplier; records it when it does.
bool CheckMultiplier(App& app, int slot);
// Rebuilds points and multipliers from the stored contacts after contact `slot` changed.
void Rescore(App& app, int slot);

}  // namespace kal::scoring
