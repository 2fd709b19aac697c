#pragma once
// The MUL column of the log window: the multiplier marks of the lines on screen.
#include <array>

#include "console/console.h"
#include "core/contest_log.h"
#include "screens/main_screen.h"

namespace kal::screens {

// The marks of the log window's rows (the line being edited on row `currentRow`) among the
// first `counted` slots; an empty mark for a row without one.
using ShownMarks = std::array<core::CountedString<2>, screens::kLogRows>;
ShownMarks MarksOnScreen(const core::ContestLog& log, int currentRow, int counted);
// Repaints the rows whose mark differs from `before`; the log window stays current.
void RepaintChangedMarks(console::Console& c, const core::ContestLog& log, int currentRow,
                         int counted, const ShownMarks& before);
// The log window row on which a slot is shown, or 0 when it is not on screen.
int RowOfSlot(const core::ContestLog& log, int currentRow, int slot);
// The MUL column of one row of the log window, white on green; the log window stays current.
void PaintMultiplierColumn(console::Console& c, int row, std::string_view code);

}  // namespace kal::screens
