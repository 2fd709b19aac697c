#pragma once
// The duplicate check and the scoring of the run with what they show: the check area's
// listing, the MUL column, the STATISTICS window and the MULT list.
#include <string_view>

namespace kal {
struct App;
}

namespace kal::control {

// Lists the earlier contacts with the station and marks the entry line when one is a
// duplicate; returns whether one is.
bool CheckDuplicate(App& app, std::string_view call, std::string_view band, int period);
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
// Ends every tick with the redraw of what it changed, on the main screen itself only (not under
// a pop-up, not over the screen saver): there the mark waits for a later tick. Installed after
// every other tick.
void InstallStatisticsTick(App& app);
// The MULT list of the current period and band.
void ShowWorkedDistricts(App& app);

}  // namespace kal::control
