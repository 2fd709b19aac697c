/*
 * Fills a pop-up from top to bottom and then column by column with the district table, and closes
 * it after one key.
 */
#include "screens/district_list.h"

#include <algorithm>

#include "platform/common/concat.h"

namespace kal::screens {

namespace {
constexpr int kX1 = 2, kY1 = 3, kX2 = 79, kY2 = 23;
constexpr console::TextAttribute kTitleAttr = 11, kFrameAttr = 11;
// Rows 3 to 23 less the frame leave 19, so a column ends on the last inner row.
constexpr int kRowsPerColumn = 19;
constexpr int kColumnStep = 18;
}  // namespace

void ShowDistrictList(console::Console& c, const core::DistrictTable& districts) {
  console::OpenPopup(c, kX1, kY1, kX2, kY2, " DISTRICT LIST ", kTitleAttr, kFrameAttr);
  console::ClearWindow(c);
  int column = 1;
  int row = 1;
  // The count is capped at the table's slots, so that the loop stays inside its arrays.
  const int count = std::min<int>(districts.districtCount, core::kDistrictSlots);
  for (int i = 1; i <= count; ++i) {
    console::MoveCursor(c, column, row);
    // The built-in list has codes but no names: its codes are shown.
    const std::size_t slot = static_cast<std::size_t>(i - 1);
    const std::string_view name = districts.districtName[slot].view();
    console::WriteText(
        c, platform::Concat(" ", name.empty() ? districts.districtCode[slot].view() : name, " "));
    ++row;
    // Entry 19 is written at column 1, row 19; entry 20 then starts at column 19, row 1.
    if (i % kRowsPerColumn == 0) {
      column += kColumnStep;
      row = 1;
    }
  }
  console::ReadRawKey(c);
  console::ClosePopup(c);
  console::FlushKeyboard(c);
  console::SetTextColour(c, console::kWhite);
}

}  // namespace kal::screens
