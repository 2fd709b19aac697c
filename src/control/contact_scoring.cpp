#include "control/contact_scoring.h"

#include <algorithm>
#include <functional>

#include "control/app.h"
#include "control/station_net.h"
#include "platform/common/concat.h"
#include "scoring/duplicate_check.h"
#include "scoring/score_tally.h"
#include "screens/check_window.h"
#include "screens/main_screen.h"
#include "screens/mult_list.h"
#include "screens/multiplier_column.h"
#include "screens/statistics_window.h"

namespace kal::control {
namespace {
constexpr std::size_t kCallCells = 14;
}  // namespace

bool CheckDuplicate(App& app, std::string_view call, std::string_view band, int period) {
  const scoring::DuplicateCheck check =
      scoring::CheckDuplicate(app.log, app.net.index, call, band, period);
  screens::ShowContactListing(app.console, app.log, check);
  app.view.listedContacts = static_cast<int>(check.listed.size());
  if (check.duplicate) screens::MarkDuplicateCall(app.console, app.log, app.view.currentRow);
  return check.duplicate;
}

void CheckLineAgainInPlace(App& app) {
  core::QsoRecord& line = app.log.Current();
  console::Console& c = app.console;
  const int row = app.view.currentRow;
  screens::WriteInRow(c, screens::kBandColumn, row, line.band.view());
  screens::WriteInRow(c, screens::kPeriodColumn, row,
                      platform::Concat("(", std::to_string(line.period), ")"));
  if (line.call.empty()) return;
  // The call as typed, without the duplicate mark of the old band or period.
  std::string call = line.call.str();
  call.resize(kCallCells, ' ');
  screens::WriteInRow(c, screens::kCallColumn, row, call);
  app.view.lastDupe = CheckDuplicate(app, line.call.view(), line.band.view(), line.period);
  screens::UseLogWindow(c);
  line.points = app.view.lastDupe || line.district == core::kInvalidMark ? 0 : 2;
  screens::ShowPoints(c, row, line.points);
}

std::vector<int> DuplicatesOfCall(const core::ContestLog& log, std::string_view call) {
  std::vector<int> dupes;
  const int last = std::min<int>(log.nextIndex - 1, static_cast<int>(log.records.size()));
  std::vector<int> earlier;
  for (int slot = 1; slot <= last; ++slot) {
    const core::QsoRecord& r = log.Slot(slot);
    if (r.call.view() != call || r.district == core::kInvalidMark) continue;
    for (int e : earlier) {
      const core::QsoRecord& before = log.Slot(e);
      if (before.band.view() == r.band.view() && before.period == r.period) {
        dupes.push_back(slot);
        break;
      }
    }
    earlier.push_back(slot);
  }
  return dupes;
}

namespace {

bool Has(const std::vector<int>& slots, int slot) {
  return std::find(slots.begin(), slots.end(), slot) != slots.end();
}

std::string DupeText(const core::ContestLog& log, int slot, bool isDupe) {
  return platform::Concat("QSO ", std::to_string(slot), " ", log.Slot(slot).call.view(),
                          isDupe ? " IS NOW A DUPE" : " NO LONGER A DUPE");
}

// Of the duplicates of one call before and after a change, leaving `except` out: the first
// contact that became one, else the first that no longer is one.
std::string DupeChangeBetween(const core::ContestLog& log, const std::vector<int>& before,
                              const std::vector<int>& after, int except) {
  for (int other : after) {
    if (other != except && !Has(before, other)) return DupeText(log, other, true);
  }
  for (int other : before) {
    if (other != except && !Has(after, other)) return DupeText(log, other, false);
  }
  return {};
}

}  // namespace

std::string DuplicateChangeNotice(const core::ContestLog& log, int slot,
                                  const std::vector<int>& dupesBefore) {
  return DupeChangeBetween(log, dupesBefore, DuplicatesOfCall(log, log.Slot(slot).call.view()),
                           slot);
}

std::string CallCorrectionNotice(core::ContestLog& log, int slot,
                                 const core::CountedString<14>& oldCall) {
  core::QsoRecord& corrected = log.Slot(slot);
  if (corrected.call == oldCall.view()) return {};
  const core::CountedString<14> newCall = corrected.call;
  const std::vector<int> oldAfter = DuplicatesOfCall(log, oldCall.view());
  const std::vector<int> newAfter = DuplicatesOfCall(log, newCall.view());
  // The log as it stood before the correction, for the moment of the count.
  corrected.call = oldCall;
  const std::vector<int> oldBefore = DuplicatesOfCall(log, oldCall.view());
  const std::vector<int> newBefore = DuplicatesOfCall(log, newCall.view());
  corrected.call = newCall;
  // Another contact first, which the operator has to mark; then the corrected one itself.
  std::string notice = DupeChangeBetween(log, newBefore, newAfter, slot);
  if (notice.empty()) notice = DupeChangeBetween(log, oldBefore, oldAfter, slot);
  if (!notice.empty()) return notice;
  const bool wasDupe = Has(oldBefore, slot), isDupe = Has(newAfter, slot);
  return wasDupe == isDupe ? std::string() : DupeText(log, slot, isDupe);
}

void ClearCheckArea(App& app) {
  screens::ShowContactListing(app.console, app.log, {});
  app.view.listedContacts = 0;
}

bool CheckMultiplier(App& app, int slot) {
  if (!scoring::CheckMultiplier(app.log, app.header.ownDistrict.view(), app.tally, app.worked,
                                slot)) {
    return false;
  }
  if (slot == app.log.currentIndex) {
    // A row of 0 skips the painting; the multiplier is recorded all the same.
    if (int row = screens::RowOfSlot(app.log, app.view.currentRow, slot)) {
      screens::PaintMultiplierColumn(app.console, row, app.log.Slot(slot).multiplier.view());
    }
  }
  return true;
}

namespace {
// Runs a count of the log's first slots (up to `slot` when it is the line being stored) and
// repaints the marks of the lines on screen that it changed; returns what the count returns.
template <typename Count>
bool CountShowingMarks(App& app, int slot, Count count) {
  const int counted = scoring::CountedSlots(app.log, slot);
  // Taken before the count runs, because the count may change the marks in the log itself;
  // afterwards there would be nothing to compare with.
  const screens::ShownMarks before = screens::MarksOnScreen(app.log, app.view.currentRow, counted);
  const bool changed = count();
  screens::RepaintChangedMarks(app.console, app.log, app.view.currentRow, counted, before);
  return changed;
}
}  // namespace

bool RecountLog(App& app, int slot) {
  return CountShowingMarks(app, slot, [&] {
    return scoring::RecountLog(app.log, app.header.ownDistrict.view(), app.tally, app.worked, slot);
  });
}

void Rescore(App& app, int slot) {
  // The tally is the count of the stored contacts: the new line is added to it.
  const bool newLine = slot == app.log.nextIndex;
  CountShowingMarks(app, slot, [&] {
    return (newLine ? scoring::CountNewContact : scoring::Rescore)(
        app.log, app.header.ownDistrict.view(), app.tally, app.worked, app.view.lastDupe, slot);
  });
}

void ShowStatistics(App& app) {
  // A station of several computers shows the whole station's totals.
  const bool wholeStation = app.net.link != nullptr;
  if (wholeStation) {
    CountWholeStation(app);
  }
  screens::ShowStatistics(app.console, {.tally = wholeStation ? app.net.stationTally : app.tally,
                                        .ownDistrict = app.header.ownDistrict.view(),
                                        .databaseSize = app.db.dbCount,
                                        .currentBand = app.slot.currentBand,
                                        .currentPeriod = app.slot.currentPeriod,
                                        .workedTicks = app.workedTime.ticks});
}

void ShowChangedStatistics(App& app) {
  // Under a pop-up or the screen saver the figures wait until the main screen shows.
  if (!app.changed.statistics || !console::ScreenUncovered(app.console)) return;
  app.changed.statistics = false;
  const screens::WindowKept kept(app.console);
  ShowStatistics(app);
}

void ShowWorkedDistricts(App& app) {
  const bool wholeStation = app.net.link != nullptr;
  if (wholeStation) {
    CountWholeStation(app);
  }
  screens::ShowWorkedDistricts(app.console, wholeStation ? app.net.stationWorked : app.worked,
                               app.slot.currentPeriod, app.slot.currentBand);
}

}  // namespace kal::control
