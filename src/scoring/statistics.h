#pragma once
// The STATISTICS window and the MULT list.
#include <string_view>

#include "console/console.h"

namespace kal {
struct App;
}

namespace kal::scoring {

void ShowStatistics(App& app);
void DrawBigText(console::Console& c, int x, int y, std::string_view digits);
void ShowWorkedDistricts(App& app, int period, int band);

}  // namespace kal::scoring
