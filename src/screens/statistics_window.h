#pragma once
// The STATISTICS window: the tally per period, the sums and the score, the current band and
// period in big digits, the own district, the database size and the time worked.
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "scoring/score_tally.h"

namespace kal::screens {

// What the window shows besides the tally.
struct StatisticsShown {
  const scoring::ScoreTally& tally;
  std::string_view ownDistrict;
  int databaseSize = 0;
  int currentBand = 1;
  int currentPeriod = 1;
  int32_t workedTicks = 0;
};

void ShowStatistics(console::Console& c, const StatisticsShown& shown);
// Up to four digits, three rows of box characters each, from (x, y) of the window.
void DrawBigText(console::Console& c, int x, int y, std::string_view digits);

}  // namespace kal::screens
