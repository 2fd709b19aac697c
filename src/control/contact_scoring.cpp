/*
 * Joins the scoring counts to the screen: a check or count updates the log's marks, the tally and
 * the worked districts held in the app, and the matching part of the screen is then painted. The
 * entry cycle keeps the duplicate check's result in app.run.lastDupe, which Rescore later reads,
 * so the check has to come first. Changes to the statistics are only flagged, and
 * ShowChangedStatistics draws them once at the end of a step or tick.
 */
#include "control/contact_scoring.h"

#include <functional>

#include "control/app.h"
#include "control/station_net.h"
#include "scoring/duplicate_check.h"
#include "scoring/score_tally.h"
#include "screens/check_window.h"
#include "screens/main_screen.h"
#include "screens/mult_list.h"
#include "screens/multiplier_column.h"
#include "screens/statistics_window.h"

namespace kal::control {

bool CheckDuplicate(App& app, std::string_view call, std::string_view band, int period) {
  const scoring::DuplicateCheck check =
      scoring::CheckDuplicate(app.log, app.net.index, call, band, period);
  screens::ShowContactListing(app.console, app.log, check);
  if (check.duplicate) screens::MarkDuplicateCall(app.console, app.log, app.view.currentRow);
  return check.duplicate;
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
    // Call this before nextIndex moves on: with nextIndex at 51, slot 51 is added as a new
    // contact, while slot 20 takes the path for a changed one.
    return (newLine ? scoring::CountNewContact : scoring::Rescore)(
        app.log, app.header.ownDistrict.view(), app.tally, app.worked, app.run.lastDupe, slot);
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
                                        .currentBand = app.run.currentBand,
                                        .currentPeriod = app.run.currentPeriod,
                                        .workedTicks = app.run.workedTicks});
}

void ShowChangedStatistics(App& app) {
  if (!app.changed.statistics) return;
  // Cleared before drawing, so further calls return at once until another step sets it.
  app.changed.statistics = false;
  const screens::WindowKept kept(app.console);
  ShowStatistics(app);
}

void InstallStatisticsTick(App& app) {
  // Copied by value, since the new handler replaces this one; reading the field inside the lambda
  // would make it call itself.
  std::function<void()> before = app.console.tickHandler;
  console::SetTickHandler(app.console, [&app, before] {
    if (before) before();
    // The earlier handlers have run by now, so a change they flagged is drawn in this same tick.
    if (app.console.popupStack.empty() && app.run.workedTimeRunning) ShowChangedStatistics(app);
  });
}

void ShowWorkedDistricts(App& app) {
  const bool wholeStation = app.net.link != nullptr;
  if (wholeStation) {
    // Refreshes stationWorked, which the call below reads.
    CountWholeStation(app);
  }
  screens::ShowWorkedDistricts(app.console, wholeStation ? app.net.stationWorked : app.worked,
                               app.run.currentPeriod, app.run.currentBand);
}

}  // namespace kal::control
