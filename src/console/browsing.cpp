// Placeholder until this module is built.
#include "console/browsing.h"
#include "app.h"

namespace kal::console {
void LineUp(App&) {}
void LineDown(App&) {}
void PageForward(App&) {}
void PageBack(App&) {}
void ScrollToEnd(App&) {}
void ScrollToStart(App&) {}
void JumpToBegin(App&) {}
void JumpToEnd(App&) {}
void JumpToNumber(App&) {}
void ChangeBand(App&, int) {}
void ChangePeriod(App&, int) {}
}  // namespace kal::console
