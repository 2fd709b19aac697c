// The MULT list: the districts worked on one period and band, in the check area.
#include "screens/mult_list.h"

#include "screens/main_screen.h"

namespace kal::screens {

namespace {
// The check area less its last column, white on blue.
constexpr int kMultX1 = 1, kMultY1 = 19, kMultX2 = 60, kMultY2 = 25;
constexpr int kMultBackground = console::kBlue;
}  // namespace

void ShowWorkedDistricts(console::Console& c, const scoring::WorkedDistricts& worked, int period,
                         int band) {
  console::SetBackground(c, kMultBackground);
  console::SetWindow(c, kMultX1, kMultY1, kMultX2, kMultY2);
  console::ClearWindow(c);
  console::SetTextColour(c, console::kWhite);

  int codes = 0;
  if (scoring::IsContestPeriod(period) && band >= 1 && band <= scoring::kBands) {
    const auto& list = worked.list[period][band];
    while (codes < scoring::kWorkedSlots && !list[codes].empty()) {
      console::WriteText(c, list[codes].view());
      console::WriteText(c, " ");
      ++codes;
    }
  }
  // The empty slot that ends the list shows as one more blank.
  console::WriteText(c, " ");
  console::WriteText(c, "<");
  console::WriteNumber(c, codes);
  console::WriteText(c, ">");

  screens::UseLogWindow(c);
}

}  // namespace kal::screens
