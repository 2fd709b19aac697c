#pragma once
// The duplicate check and the scoring of the run with what they show: the check area's
// listing, the MUL column, the STATISTICS window and the MULT list.
#include <string>
#include <string_view>
#include <vector>

#include "core/contest_log.h"

namespace kal {
struct App;
}

namespace kal::control {

// Lists the earlier contacts with the station and marks the entry line when one is a
// duplicate; returns whether one is.
bool CheckDuplicate(App& app, std::string_view call, std::string_view band, int period);
// After a band or period key changed the line: its band and period drawn again and its call
// checked on them, in place: the cursor and every typed character stay as they were.
void CheckLineAgainInPlace(App& app);
// The slots of the station's own contacts with this call that come after an earlier contact
// with it on the same band and period (neither marked invalid), in slot order.
std::vector<int> DuplicatesOfCall(const core::ContestLog& log, std::string_view call);
// What a correction of `slot` did to the other contacts with its call (dupesBefore: their
// duplicates before it): "QSO 12 S52BB IS NOW A DUPE", "... NO LONGER A DUPE", or empty.
std::string DuplicateChangeNotice(const core::ContestLog& log, int slot,
                                  const std::vector<int>& dupesBefore);
// What correcting the call of saved contact `slot` from oldCall did to it and to the other
// contacts with either call, told as DuplicateChangeNotice tells it (another contact before
// the corrected one); empty when the call is as it was or no duplicate changed.
std::string CallCorrectionNotice(core::ContestLog& log, int slot,
                                 const core::CountedString<14>& oldCall);
// The check area emptied (its listing and the notice line), the log window current again.
void ClearCheckArea(App& app);
// Whether the contact in `slot` opens a new multiplier; records it when it does, and shows it
// in the MUL column when it is the line being edited.
bool CheckMultiplier(App& app, int slot);
// Counts the stored contacts afresh (and `slot` with them when it is the line being stored),
// repainting the MUL column of the lines on screen whose mark changed. Returns whether the
// tally changed.
bool RecountLog(App& app, int slot = 0);
// After contact `slot` changed: a duplicate (the last check's result) loses its points, then
// the log is counted afresh.
void Rescore(App& app, int slot);
void ShowStatistics(App& app);
// Redraws the statistics when a step marked them changed (app.changed.statistics), leaving the
// window, cursor and colours as the step left them. Runs once at the end of each step: of the
// entry cycle, of a hot key, of start-up and of the tick.
void ShowChangedStatistics(App& app);
// The MULT list of the current period and band.
void ShowWorkedDistricts(App& app);

}  // namespace kal::control
