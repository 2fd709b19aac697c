#pragma once
// The MULT list of the districts worked on one period and band, with their count.
#include "console/console.h"
#include "scoring/score_tally.h"

namespace kal::screens {

void ShowWorkedDistricts(console::Console& c, const scoring::WorkedDistricts& worked, int period,
                         int band);

}  // namespace kal::screens
