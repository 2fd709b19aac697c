/*
 * Keeps the multiplier marks on screen in step with the log. A caller takes the marks before a
 * change and afterwards has only the rows that differ repainted. Both steps pair rows with slots
 * through the line being edited, so they need the same current line and row for the comparison to
 * hold.
 */
#include "screens/multiplier_column.h"

namespace kal::screens {

namespace {
// The slot shown on log window row 1.
int FirstShown(const core::ContestLog& log, int currentRow) {
  // With currentIndex 20 on row 5, row 1 shows slot 16. Near the start of the log the result can
  // be zero or negative, so callers test each slot before reading it.
  return log.currentIndex - currentRow + 1;
}
}  // namespace

ShownMarks MarksOnScreen(const core::ContestLog& log, int currentRow, int counted) {
  ShownMarks marks{};
  const int firstShown = FirstShown(log, currentRow);
  for (int row = 1; row <= screens::kLogRows; ++row) {
    const int i = firstShown + row - 1;
    if (i >= 1 && i <= counted) marks[static_cast<std::size_t>(row - 1)] = log.Slot(i).multiplier;
  }
  return marks;
}

void RepaintChangedMarks(console::Console& c, const core::ContestLog& log, int currentRow,
                         int counted, const ShownMarks& before) {
  const int firstShown = FirstShown(log, currentRow);
  for (int row = 1; row <= screens::kLogRows; ++row) {
    const int i = firstShown + row - 1;
    if (i < 1 || i > counted) continue;
    const core::CountedString<2>& now = log.Slot(i).multiplier;
    if (!(now == before[static_cast<std::size_t>(row - 1)].view())) {
      PaintMultiplierColumn(c, row, now.view());
    }
  }
}

int RowOfSlot(const core::ContestLog& log, int currentRow, int slot) {
  // The inverse of FirstShown: slot 16, with slot 20 on row 5, gives row 1.
  int row = slot - log.currentIndex + currentRow;
  return row >= 1 && row <= screens::kLogRows ? row : 0;
}

void PaintMultiplierColumn(console::Console& c, int row, std::string_view code) {
  console::SetTextColour(c, console::kWhite);
  console::SetBackground(c, console::kGreen);
  console::SetWindow(c, screens::kLogWindowX1, screens::kLogWindowY1, screens::kLogWindowX2,
                     screens::kLogWindowY2);
  console::MoveCursor(c, screens::kMultiplierColumn, row);
  // Two blanks go first, so that a shorter or empty code leaves nothing of the old mark.
  console::WriteText(c, "  ");
  console::MoveCursor(c, screens::kMultiplierColumn, row);
  console::WriteText(c, code);
}

}  // namespace kal::screens
