#pragma once
// The station's cells in the header box: its name and link on one row, the contacts waiting
// to go out or heard from the others on the row below.
#include <array>

#include "console/console.h"

namespace kal::screens {

inline constexpr int kNetStatusColumn = 51, kNetStationRow = 4, kNetCountRow = 5;
inline constexpr int kNetStatusWidth = 10;

// Puts the two rows of cells in place as they are, whatever the window and colours.
void ShowStationStatus(console::Console& c,
                       const std::array<platform::Cell, 2 * kNetStatusWidth>& cells);

}  // namespace kal::screens
