#pragma once
// The console's own access to the cell model, shared by its source files.
#include <cstdint>

#include "console/console.h"

namespace kal::console::cells {

// Writes a cell at a window position; outside the window nothing is written.
void PutCell(Console& c, int x, int y, uint8_t ch, TextAttribute attr);

}  // namespace kal::console::cells
