// Placeholder until this module is built.
#include "scoring/statistics.h"
#include "app.h"

namespace kal::scoring {
void ShowStatistics(App&) {}
void DrawBigText(console::Console&, int, int, std::string_view) {}
void ShowWorkedDistricts(App&, int, int) {}
}  // namespace kal::scoring
