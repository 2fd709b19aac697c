// Points and multipliers: the running totals per period and band, and the lists of districts
// worked on each period and band.
#include "scoring/score_tally.h"

#include <algorithm>

#include "app.h"
#include "console/main_screen.h"

namespace kal::scoring {
namespace {

bool SlotExists(const App& app, int slot) {
  return slot >= 1 && static_cast<std::size_t>(slot) <= app.log.records.size();
}

// The MUL column of one row of the log window, white on green; the log window stays current.
void PaintMultiplierColumn(App& app, int row, std::string_view code) {
  console::Console& c = app.console;
  console::SetTextColour(c, console::kWhite);
  console::SetBackground(c, console::kGreen);
  console::SetWindow(c, console::kLogWindowX1, console::kLogWindowY1, console::kLogWindowX2,
                     console::kLogWindowY2);
  console::MoveCursor(c, console::kMultiplierColumn, row);
  console::WriteText(c, "  ");
  console::MoveCursor(c, console::kMultiplierColumn, row);
  console::WriteText(c, code);
}

// The log window row on which a slot is shown, or 0 when it is not on screen.
int RowOfSlot(const App& app, int slot) {
  int row = slot - app.log.currentIndex + app.run.currentRow;
  return row >= 1 && row <= console::kLogRows ? row : 0;
}

}  // namespace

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

bool CheckMultiplier(App& app, int slot) {
  if (!SlotExists(app, slot)) return false;
  core::QsoRecord& r = app.log.Slot(slot);
  const int p = r.period;
  // A period outside 1..3 (a damaged or foreign log) has no list; it never counts.
  if (!IsContestPeriod(p)) return false;
  const int b = core::BandIndex(r.band.view());
  const std::string_view d = r.district.view();
  auto& list = app.worked.list[p][b];

  // The first empty slot ends the list, so an empty district never counts.
  int j = 0;
  bool isNew = d != core::kInvalidMark;
  while (isNew && j < kWorkedSlots && !list[j].empty()) {
    if (list[j] == d) isNew = false;
    if (isNew) ++j;
  }
  if (isNew && d.empty()) isNew = false;
  // A full list cannot take another code: the district is not counted.
  if (j >= kWorkedSlots) isNew = false;
  if (d == app.header.ownDistrict.view()) isNew = false;
  if (!isNew) return false;

  r.multiplier.assign(d);
  list[j].assign(d);
  ++app.tally.multCount[p][b];
  if (slot == app.log.currentIndex) {
    if (int row = RowOfSlot(app, slot)) PaintMultiplierColumn(app, row, d);
  }
  return true;
}

void Rescore(App& app, int slot) {
  if (app.run.lastDupe && SlotExists(app, slot)) app.log.Slot(slot).points = 0;

  app.tally.periodPoints.fill(0);
  for (auto& bands : app.tally.multCount) bands.fill(0);
  for (auto& bands : app.worked.list) {
    for (auto& list : bands) {
      for (auto& code : list) code = {};
    }
  }

  const int stored = std::min<int>(app.log.nextIndex - 1, static_cast<int>(app.log.records.size()));
  for (int i = 1; i <= stored; ++i) {
    core::QsoRecord& r = app.log.Slot(i);
    // The mark is rebuilt with the lists, so a contact that no longer opens a multiplier
    // shows and prints none; its line on screen is repainted when it changed.
    const std::string before = r.multiplier.str();
    r.multiplier.clear();
    CheckMultiplier(app, i);
    if (r.multiplier.view() != before) {
      if (int row = RowOfSlot(app, i)) PaintMultiplierColumn(app, row, r.multiplier.view());
    }
    if (IsContestPeriod(r.period)) app.tally.periodPoints[r.period] += r.points;
  }
}

}  // namespace kal::scoring
