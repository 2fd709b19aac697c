#pragma once
// Points, multipliers and the running totals per period and band.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/contest_log.h"
#include "core/counted_string.h"
#include "core/qso_record.h"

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
  bool operator==(const ScoreTally&) const = default;
};

struct WorkedDistricts {
  std::array<std::array<std::array<core::CountedString<2>, kWorkedSlots>, 3>, 4> list{};
};

uint16_t TotalQsos(const ScoreTally& tally);
uint16_t TotalPoints(const ScoreTally& tally);
uint16_t TotalMultipliers(const ScoreTally& tally);
uint32_t Score(const ScoreTally& tally);

// Whether the contact opens a new multiplier in `worked`; records it there, in the tally and
// in the contact's multiplier mark when it does.
bool OpensMultiplier(core::QsoRecord& contact, std::string_view ownDistrict, ScoreTally& tally,
                     WorkedDistricts& worked);
// The same for a contact whose district is known not to be in its list yet (no list scan).
bool OpensUnlistedMultiplier(core::QsoRecord& contact, std::string_view ownDistrict,
                             ScoreTally& tally, WorkedDistricts& worked);
// Counts the contacts afresh, in log order: contacts, points and multipliers per period and
// band. Each contact's multiplier mark is set when it opens one and cleared when it does not.
void CountContacts(std::span<core::QsoRecord> contacts, std::string_view ownDistrict,
                   ScoreTally& tally, WorkedDistricts& worked);

// Whether the contact in `slot` opens a new multiplier; records it when it does.
bool CheckMultiplier(core::ContestLog& log, std::string_view ownDistrict, ScoreTally& tally,
                     WorkedDistricts& worked, int slot);
// The slots a count of the log takes: the stored contacts, and `slot` with them when it is
// the line being stored.
int CountedSlots(const core::ContestLog& log, int slot);
// Counts those contacts afresh; returns whether the tally changed.
bool RecountLog(core::ContestLog& log, std::string_view ownDistrict, ScoreTally& tally,
                WorkedDistricts& worked, int slot = 0);
// After contact `slot` changed: a duplicate loses its points, then the log is counted afresh.
bool Rescore(core::ContestLog& log, std::string_view ownDistrict, ScoreTally& tally,
             WorkedDistricts& worked, bool duplicate, int slot);
// The same for a contact stored after all the counted ones, when the tally is the count of
// those: the contact is added to it, without counting the others again.
bool CountNewContact(core::ContestLog& log, std::string_view ownDistrict, ScoreTally& tally,
                     WorkedDistricts& worked, bool duplicate, int slot);

}  // namespace kal::scoring
