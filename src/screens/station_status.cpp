#include "screens/station_status.h"

#include <cstddef>

#include "console/console.h"

namespace kal::screens {

void ShowStationStatus(console::Console& c,
                       const std::array<platform::Cell, 2 * kNetStatusWidth>& cells) {
  for (int i = 0; i < kNetStatusWidth; ++i) {
    console::CellAt(c, kNetStatusColumn + i, kNetStationRow) = cells[static_cast<std::size_t>(i)];
    console::CellAt(c, kNetStatusColumn + i, kNetCountRow) =
        cells[static_cast<std::size_t>(kNetStatusWidth + i)];
  }
}

}  // namespace kal::screens
