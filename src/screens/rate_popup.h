#pragma once
// The " RATE " pop-up: the rate figures and a bar chart of the contacts per clock hour.
#include "console/console.h"
#include "scoring/rate.h"

namespace kal::screens {

// Shows the figures until Esc or Enter; Up, Down, PgUp and PgDn scroll the hours.
void ShowRatePopup(console::Console& c, const scoring::RateFigures& figures);
// The text of one chart row (cp437): the hour, then per band the count and a bar scaled so
// that `largest` contacts fill 26 cells (any contact at least one).
std::string HourRowText(const scoring::HourCount& hour, int largest);

}  // namespace kal::screens
