#pragma once
// Moving through the log, and the band and period keys.

namespace kal {
struct App;
}

namespace kal::control {

void LineUp(App& app);
void LineDown(App& app);
void PageForward(App& app);
void PageBack(App& app);
void ScrollToEnd(App& app);
void ScrollToStart(App& app);
void JumpToBegin(App& app);
void JumpToEnd(App& app);
void JumpToNumber(App& app);
void ChangeBand(App& app, int band);
void ChangePeriod(App& app, int period);

}  // namespace kal::control
